// The start-up bench's peer: a bare SDL2 + OpenGL 3.3 core program. It opens a window of the
// size given on its command line (800 x 600 without one) with the same attributes as the
// program's, clears it, presents one frame, waits for the frame to be drawn and prints the
// monotonic clock's time at that point in nanoseconds ("presented <ns>"); then it closes.
// With "textured" after the size it also draws one picture over the whole window (one shader
// pair, one texture of the window's size), the least a first frame that shows a picture does.
#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

GLuint Compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok ? shader : 0;
}

// One textured quad over the window; false when GL refuses it.
bool DrawPicture(int width, int height)
{
    const GLuint vs = Compile(GL_VERTEX_SHADER, "#version 330 core\n"
                                                "layout(location = 0) in vec2 position;\n"
                                                "out vec2 uv;\n"
                                                "void main() {\n"
                                                "  uv = position * 0.5 + 0.5;\n"
                                                "  gl_Position = vec4(position, 0.0, 1.0);\n"
                                                "}\n");
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, "#version 330 core\n"
                                                  "in vec2 uv;\n"
                                                  "uniform sampler2D picture;\n"
                                                  "out vec4 colour;\n"
                                                  "void main() { colour = texture(picture, uv); }\n");
    if (vs == 0 || fs == 0)
        return false;
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
        return false;
    glUseProgram(program);

    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = 0xFF000000u | static_cast<uint32_t>(x & 255) << 16 |
                                                         static_cast<uint32_t>(y & 255) << 8 | 0x40u;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());

    const float corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    GLuint vao = 0, buffer = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    return glGetError() == GL_NO_ERROR;
}

} // namespace

int main(int argc, char** argv)
{
    const int width = argc > 2 ? std::atoi(argv[1]) : 800;
    const int height = argc > 2 ? std::atoi(argv[2]) : 600;
    const bool textured = argc > 3 && std::strcmp(argv[3], "textured") == 0;
    if (width <= 0 || height <= 0 || SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare GL frame: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("bare GL frame", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        std::fprintf(stderr, "bare GL frame: %s\n", SDL_GetError());
        return 1;
    }
    SDL_PumpEvents();
    glViewport(0, 0, width, height);
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (textured && !DrawPicture(width, height)) {
        std::fprintf(stderr, "bare GL frame: the picture was not drawn\n");
        return 1;
    }
    SDL_GL_SwapWindow(window);
    glFinish();
    const auto presented = std::chrono::steady_clock::now().time_since_epoch();
    std::printf(
        "presented %lld\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(presented).count()));
    std::fflush(stdout);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

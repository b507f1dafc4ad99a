// The graphics device against a minimal hand-written OpenGL 3.3 loop doing the same work: lit,
// textured triangles drawn in batches (one world matrix per batch), once through the device and
// once straight through GL, in one run on one window; both take the light's direction and colour
// and the ambient level as values, as a program whose scene sets its lights must. Three cases: a
// mixed scene (200,000 triangles in 500 batches), a draw-call-bound one (20,000 batches of one
// small quad) and a vertex-bound one (1,000,000 sub-pixel triangles in 10 batches). Prints each
// case's frame times and the ratio device / hand-written. The two sides run in turns, round after
// round; the figures printed are the medians over the rounds and the median of the ratios of the
// rounds' pairs (each side's time against the other's in the same round), so neither side gains
// from a lucky round the other did not get. Then a skinned scene: ten characters of
// 60 bones, four weights a vertex, posed anew every frame; the device blends each character's
// bind pose with its bones as world matrices (as the engine's skinned meshes draw when the device
// blends), the hand-written loop blends in its vertex shader from a bone palette; at two sizes,
// with each side's growth from the smaller to the larger.
#include <SDL.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <string>

#include "bench/benchhost.h"
#include "bench/benchstats.h"
#include "engine/core/ozmmatrix.h"
#include "platform/gfx/gldevice.h"
#include "platform/system/heappolicy.h"
#include "platform/window/window.h"

using namespace gfx;

// Every heap allocation through new is counted, so that the frames can tell how many they make.
// The replaced new takes from malloc, so its delete gives back with free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
std::atomic<uint64_t> gAllocations{0};
}

void* operator new(size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](size_t size)
{
    return operator new(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}

namespace {

using bench::Median;

constexpr int kWidth = 640;
// Each side runs this many times, in turns.
constexpr int kRounds = 7;
// The skinned scene's frames are short: more rounds keep its growth figures steady.
constexpr int kSkinRounds = 11;
constexpr int kHeight = 480;

struct Case {
    const char* name;
    int batches;
    int trianglesPerBatch;
    float halfHeight; // of the strip of quads each batch draws; the strip spans x -1..1
    float width;      // of the whole strip
    int frames;
};

constexpr Case kCases[] = {
    {"mixed", 500, 400, 0.05f, 2.0f, 20},
    {"draw-call-bound", 20000, 2, 0.004f, 0.008f, 20},
    {"vertex-bound", 10, 100000, 0.05f, 2.0f, 10},
};

struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

// One batch's mesh: a strip of small quads (two triangles each) facing the camera.
void BatchMesh(const Case& c, std::vector<Vertex>& v, std::vector<uint32_t>& idx)
{
    const int quads = c.trianglesPerBatch / 2;
    const float h = c.halfHeight;
    for (int q = 0; q < quads; ++q) {
        const float w = c.width / quads;
        const float x = -0.5f * c.width + w * q;
        const auto b = static_cast<uint32_t>(v.size());
        v.push_back({x, h, 0, 0, 0, -1, 0, 0});
        v.push_back({x + w, h, 0, 0, 0, -1, 1, 0});
        v.push_back({x, -h, 0, 0, 0, -1, 0, 1});
        v.push_back({x + w, -h, 0, 0, 0, -1, 1, 1});
        for (uint32_t i : {0, 1, 2, 2, 1, 3})
            idx.push_back(b + i);
    }
}

// 16-bit indices where they fit, as a program would choose.
bool Short(const std::vector<Vertex>& v)
{
    return v.size() <= 0x10000;
}

std::vector<uint8_t> IndexBytes(const std::vector<Vertex>& v, const std::vector<uint32_t>& idx)
{
    std::vector<uint8_t> bytes;
    if (Short(v)) {
        std::vector<uint16_t> s(idx.begin(), idx.end());
        bytes.resize(s.size() * 2);
        std::memcpy(bytes.data(), s.data(), bytes.size());
    } else {
        bytes.resize(idx.size() * 4);
        std::memcpy(bytes.data(), idx.data(), bytes.size());
    }
    return bytes;
}

// The batches' world matrices, made once so that neither side pays for them in the loop.
std::vector<D3DMATRIX> BatchWorlds(const Case& c)
{
    std::vector<D3DMATRIX> worlds;
    for (int batch = 0; batch < c.batches; ++batch) {
        D3DMATRIX m = IdentityMatrix();
        const float a = batch * 0.01f;
        m.m[0][0] = std::cos(a);
        m.m[0][1] = std::sin(a);
        m.m[1][0] = -std::sin(a);
        m.m[1][1] = std::cos(a);
        m.m[3][0] = c.width < 1.0f ? -1.2f + 2.4f * static_cast<float>(batch % 150) / 150.0f : 0.0f;
        m.m[3][1] = -0.9f + 1.8f * static_cast<float>(batch % 50) / 50.0f;
        m.m[3][2] = 3.0f + 2.0f * static_cast<float>(batch) / static_cast<float>(c.batches);
        worlds.push_back(m);
    }
    return worlds;
}

// As a program would multiply its matrices: rows of b summed, in vector registers.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        float row[4] = {};
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            for (int j = 0; j < 4; ++j)
                row[j] += a.m[i][k] * b.m[k][j];
        }
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = row[j];
    }
    return r;
}

D3DMATRIX Projection()
{
    const float ys = 1.0f / std::tan(0.4f);
    D3DMATRIX m;
    m.m[0][0] = ys * kHeight / kWidth;
    m.m[1][1] = ys;
    m.m[2][2] = 100.0f / 99.0f;
    m.m[2][3] = 1;
    m.m[3][2] = -100.0f / 99.0f;
    return m;
}

std::vector<uint32_t> Checker()
{
    std::vector<uint32_t> px(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            px[static_cast<size_t>(y * 64 + x)] = ((x / 8 + y / 8) & 1) ? 0xFFF0F0F0 : 0xFFC03020;
    return px;
}

// Minor page faults of the whole process so far (the driver's threads included).
long PageFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The light, material, texture and vertex format every device case draws with.
void SetSceneStates(Device& device, Texture* tex)
{
    const D3DMATRIX proj = Projection();
    const D3DMATRIX view = IdentityMatrix();
    D3DLIGHT9 light;
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {0.3f, -0.3f, 0.9f};
    D3DMATERIAL9 mat;
    mat.Diffuse = {1, 1, 1, 1};
    mat.Ambient = {1, 1, 1, 1};
    device.SetTransform(D3DTS_PROJECTION, &proj);
    device.SetTransform(D3DTS_VIEW, &view);
    device.SetLight(0, &light);
    device.LightEnable(0, true);
    device.SetMaterial(&mat);
    device.SetRenderState(D3DRS_AMBIENT, 0xFF202020);
    device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device.SetTexture(0, tex);
    device.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device.SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
}

// What one side's timed frames cost, per frame.
struct FrameCost {
    double seconds = 0;
    double pageFaults = 0;  // minor faults of the whole process, the driver's threads included
    double allocations = 0; // heap allocations through new, Present included (device side only)
};

// The medians of one side's rounds.
FrameCost MedianCost(const std::vector<FrameCost>& rounds)
{
    std::vector<double> seconds, faults, allocations;
    for (const FrameCost& r : rounds) {
        seconds.push_back(r.seconds);
        faults.push_back(r.pageFaults);
        allocations.push_back(r.allocations);
    }
    return {Median(seconds), Median(faults), Median(allocations)};
}

FrameCost DeviceFrames(Device& device, const Case& c, const std::vector<Vertex>& vertices,
                       const std::vector<uint8_t>& indices, const std::vector<D3DMATRIX>& worlds)
{
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    Texture* tex = nullptr;
    void* p = nullptr;
    device.CreateVertexBuffer(static_cast<uint32_t>(vertices.size() * sizeof(Vertex)), D3DUSAGE_WRITEONLY,
                              D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, D3DPOOL_MANAGED, &vb);
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, vertices.data(), vertices.size() * sizeof(Vertex));
    vb->Unlock();
    device.CreateIndexBuffer(static_cast<uint32_t>(indices.size()), D3DUSAGE_WRITEONLY,
                             Short(vertices) ? D3DFMT_INDEX16 : D3DFMT_INDEX32, D3DPOOL_MANAGED, &ib);
    ib->Lock(0, 0, &p, 0);
    std::memcpy(p, indices.data(), indices.size());
    ib->Unlock();
    device.CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex);
    D3DLOCKED_RECT lr;
    tex->LockRect(0, &lr, nullptr, 0);
    const std::vector<uint32_t> checker = Checker();
    std::memcpy(lr.pBits, checker.data(), checker.size() * 4);
    tex->UnlockRect(0);

    SetSceneStates(device, tex);
    device.SetStreamSource(0, vb, 0, sizeof(Vertex));
    device.SetIndices(ib);

    double total = 0;
    uint64_t allocated = 0;
    long faults = 0;
    const auto batchVertices = static_cast<uint32_t>(c.trianglesPerBatch * 2);
    const auto triangles = static_cast<uint32_t>(c.trianglesPerBatch);
    for (int f = -2; f < c.frames; ++f) { // two frames to warm up
        const uint64_t allocatedBefore = gAllocations.load();
        const long faultsBefore = PageFaults();
        const auto start = std::chrono::steady_clock::now();
        device.BeginScene();
        device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        for (const D3DMATRIX& world : worlds) {
            device.SetTransform(D3DTS_WORLD, &world);
            device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, batchVertices, 0, triangles);
        }
        device.EndScene();
        glFinish();
        const auto end = std::chrono::steady_clock::now();
        device.Present();
        if (f >= 0) {
            total += Seconds(start, end);
            allocated += gAllocations.load() - allocatedBefore;
            faults += PageFaults() - faultsBefore;
        }
    }
    device.SetTexture(0, nullptr);
    device.SetStreamSource(0, nullptr, 0, 0);
    device.SetIndices(nullptr);
    tex->Release();
    vb->Release();
    ib->Release();
    return {total / c.frames, static_cast<double>(faults) / c.frames,
            static_cast<double>(allocated) / c.frames};
}

const char* kVertexShader = R"(#version 330 core
layout(location=0) in vec3 aPosition;
layout(location=1) in vec3 aNormal;
layout(location=4) in vec2 aTex;
uniform mat4 uWorldViewProj;
uniform mat3 uNormalMatrix;
uniform vec3 uLightDir;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
out vec4 vColour;
out vec2 vTex;
void main() {
  gl_Position = uWorldViewProj * vec4(aPosition, 1.0);
  vec3 n = uNormalMatrix * aNormal;
  vColour = vec4(clamp(uAmbient + uLightColour * max(dot(n, -uLightDir), 0.0), 0.0, 1.0), 1.0);
  vTex = aTex;
})";

const char* kFragmentShader = R"(#version 330 core
in vec4 vColour;
in vec2 vTex;
uniform sampler2D uTex;
out vec4 fragColour;
void main() { fragColour = texture(uTex, vTex) * vColour; })";

// The light of SetSceneStates, handed to the program as values: its direction, its colour and
// the ambient level (a program's shader is written before its scene's lights are known).
void SetLightUniforms(GLuint program)
{
    const float len = std::sqrt(0.3f * 0.3f * 2 + 0.81f);
    glUniform3f(glGetUniformLocation(program, "uLightDir"), 0.3f / len, -0.3f / len, 0.9f / len);
    glUniform3f(glGetUniformLocation(program, "uLightColour"), 1, 1, 1);
    const float ambient = 0x20 / 255.0f;
    glUniform3f(glGetUniformLocation(program, "uAmbient"), ambient, ambient, ambient);
}

GLuint Compile(GLenum type, const char* src)
{
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

FrameCost HandWrittenFrames(SDL_Window* window, const Case& c, const std::vector<Vertex>& vertices,
                            const std::vector<uint8_t>& indices, const std::vector<D3DMATRIX>& worlds)
{
    GLuint vao = 0, vbo = 0, ibo = 0, tex = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size()), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(24));
    for (GLuint i : {2u, 3u, 5u, 6u, 7u})
        glDisableVertexAttribArray(i);
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    const std::vector<uint32_t> checker = Checker();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, checker.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindSampler(0, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragmentShader));
    glLinkProgram(program);
    glUseProgram(program);
    const GLint wvpLoc = glGetUniformLocation(program, "uWorldViewProj");
    const GLint nLoc = glGetUniformLocation(program, "uNormalMatrix");
    glUniform1i(glGetUniformLocation(program, "uTex"), 0);
    SetLightUniforms(program);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glViewport(0, 0, kWidth, kHeight);
    const D3DMATRIX proj = Projection();

    const GLenum indexType = Short(vertices) ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const auto count = static_cast<GLsizei>(c.trianglesPerBatch * 3);
    double total = 0;
    long faults = 0;
    for (int f = -2; f < c.frames; ++f) {
        const long faultsBefore = PageFaults();
        const auto start = std::chrono::steady_clock::now();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const D3DMATRIX& world : worlds) {
            const D3DMATRIX wvp = Multiply(world, proj);
            const float n[9] = {world.m[0][0], world.m[0][1], world.m[0][2], world.m[1][0], world.m[1][1],
                                world.m[1][2], world.m[2][0], world.m[2][1], world.m[2][2]};
            glUniformMatrix4fv(wvpLoc, 1, GL_FALSE, &wvp.m[0][0]);
            glUniformMatrix3fv(nLoc, 1, GL_FALSE, n);
            glDrawElements(GL_TRIANGLES, count, indexType, nullptr);
        }
        glFinish();
        const auto end = std::chrono::steady_clock::now();
        SDL_GL_SwapWindow(window);
        if (f >= 0) {
            total += Seconds(start, end);
            faults += PageFaults() - faultsBefore;
        }
    }
    glDeleteProgram(program);
    glDeleteTextures(1, &tex);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteVertexArrays(1, &vao);
    return {total / c.frames, static_cast<double>(faults) / c.frames, 0};
}

// ---- Skinned scene

constexpr int kSkinCharacters = 10;
constexpr int kSkinBones = 60;
constexpr int kSkinWeights = 4;
constexpr int kSkinFrames = 10;

struct SkinVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    uint8_t bones[4];
    float weights[4];
};

struct SkinMesh {
    std::vector<SkinVertex> vertices;
    std::vector<uint16_t> indices;
};

// A strip of quads across the screen's width, each vertex on four of the 60 bones.
SkinMesh MakeSkinMesh(int vertexCount)
{
    SkinMesh m;
    const int quads = vertexCount / 4;
    for (int q = 0; q < quads; ++q) {
        const float w = 1.6f / static_cast<float>(quads);
        const float x = -0.8f + w * static_cast<float>(q);
        const auto b = static_cast<uint16_t>(m.vertices.size());
        const float corners[4][4] = {
            {x, 0.04f, 0, 0}, {x + w, 0.04f, 1, 0}, {x, -0.04f, 0, 1}, {x + w, -0.04f, 1, 1}};
        for (const auto& c : corners) {
            SkinVertex v{c[0], c[1], 0, 0, 0, -1, c[2], c[3], {}, {0.4f, 0.2f, 0.2f, 0.2f}};
            const int n = static_cast<int>(m.vertices.size());
            for (int k = 0; k < kSkinWeights; ++k)
                v.bones[k] = static_cast<uint8_t>((n * 7 + k * 13) % kSkinBones);
            m.vertices.push_back(v);
        }
        for (uint16_t i : {0, 1, 2, 2, 1, 3})
            m.indices.push_back(static_cast<uint16_t>(b + i));
    }
    return m;
}

// Bone b of character c at frame f: a small sway about z and a lift, row-vector convention.
void PoseBones(int f, int c, ozmMatrix* bones)
{
    for (int b = 0; b < kSkinBones; ++b) {
        const float t = 0.05f * static_cast<float>(f + b + 3 * c);
        bones[b].MakeRotationZ(0.1f * std::sin(t));
        bones[b](3, 1) = 0.05f * std::sin(1.3f * t);
    }
}

D3DMATRIX CharacterWorld(int c)
{
    D3DMATRIX m = IdentityMatrix();
    m.m[3][1] = -0.9f + 1.8f * static_cast<float>(c) / kSkinCharacters;
    m.m[3][2] = 2.5f;
    return m;
}

// The bind pose as the engine's device buffer holds it for the device to blend: position, three
// weights (the fourth is what they leave of 1), the index bytes, normal, uv.
struct BlendVertex {
    float x, y, z;
    float weights[3];
    uint8_t bones[4];
    float nx, ny, nz;
    float u, v;
};
constexpr DWORD kBlendFVF = D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1;

double DeviceSkinnedFrames(Device& device, const SkinMesh& mesh)
{
    const auto vertexCount = static_cast<int32_t>(mesh.vertices.size());
    std::vector<BlendVertex> bind;
    for (const SkinVertex& v : mesh.vertices) {
        bind.push_back({v.x,
                        v.y,
                        v.z,
                        {v.weights[0], v.weights[1], v.weights[2]},
                        {v.bones[0], v.bones[1], v.bones[2], v.bones[3]},
                        v.nx,
                        v.ny,
                        v.nz,
                        v.u,
                        v.v});
    }
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    void* p = nullptr;
    device.CreateVertexBuffer(static_cast<uint32_t>(bind.size() * sizeof(BlendVertex)), D3DUSAGE_WRITEONLY,
                              kBlendFVF, D3DPOOL_MANAGED, &vb);
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, bind.data(), bind.size() * sizeof(BlendVertex));
    vb->Unlock();
    device.CreateIndexBuffer(static_cast<uint32_t>(mesh.indices.size() * 2), D3DUSAGE_WRITEONLY,
                             D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib);
    ib->Lock(0, 0, &p, 0);
    std::memcpy(p, mesh.indices.data(), mesh.indices.size() * 2);
    ib->Unlock();
    device.SetIndices(ib);
    device.SetFVF(kBlendFVF);
    device.SetStreamSource(0, vb, 0, sizeof(BlendVertex));
    device.SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_3WEIGHTS);
    device.SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 1);

    ozmMatrix bones[kSkinBones];
    const auto triangles = static_cast<uint32_t>(mesh.indices.size() / 3);
    double total = 0;
    for (int f = -2; f < kSkinFrames; ++f) {
        const auto start = std::chrono::steady_clock::now();
        device.BeginScene();
        device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        for (int c = 0; c < kSkinCharacters; ++c) {
            PoseBones(f, c, bones);
            // The engine's bone matrices carry the character's place in the world.
            const D3DMATRIX world = CharacterWorld(c);
            for (int b = 0; b < kSkinBones; ++b) {
                D3DMATRIX bone;
                std::memcpy(&bone, bones[b].m, sizeof bone);
                const D3DMATRIX placed = Multiply(bone, world);
                device.SetTransform(D3DTS_WORLDMATRIX(static_cast<DWORD>(b)), &placed);
            }
            device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<uint32_t>(vertexCount), 0,
                                        triangles);
        }
        device.EndScene();
        glFinish();
        const auto end = std::chrono::steady_clock::now();
        device.Present();
        if (f >= 0)
            total += Seconds(start, end);
    }
    device.SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    device.SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 0);
    device.SetStreamSource(0, nullptr, 0, 0);
    device.SetIndices(nullptr);
    ib->Release();
    vb->Release();
    return total / kSkinFrames;
}

const char* kSkinVertexShader = R"(#version 330 core
layout(location=0) in vec3 aPosition;
layout(location=1) in vec3 aNormal;
layout(location=4) in vec2 aTex;
layout(location=8) in uvec4 aBones;
layout(location=9) in vec4 aWeights;
uniform mat4 uBones[60];
uniform mat4 uWorldViewProj;
uniform mat3 uNormalMatrix;
uniform vec3 uLightDir;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
out vec4 vColour;
out vec2 vTex;
void main() {
  mat4 m = uBones[aBones.x] * aWeights.x + uBones[aBones.y] * aWeights.y + uBones[aBones.z] * aWeights.z +
           uBones[aBones.w] * aWeights.w;
  gl_Position = uWorldViewProj * (m * vec4(aPosition, 1.0));
  vec3 n = uNormalMatrix * (mat3(m) * aNormal);
  vColour = vec4(clamp(uAmbient + uLightColour * max(dot(n, -uLightDir), 0.0), 0.0, 1.0), 1.0);
  vTex = aTex;
})";

double HandWrittenSkinnedFrames(SDL_Window* window, const SkinMesh& mesh)
{
    GLuint vao = 0, vbo = 0, ibo = 0, tex = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(SkinVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * 2),
                 mesh.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(SkinVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
    glEnableVertexAttribArray(8);
    glVertexAttribIPointer(8, 4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<void*>(32));
    glEnableVertexAttribArray(9);
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(36));
    for (GLuint i : {2u, 3u, 5u, 6u, 7u})
        glDisableVertexAttribArray(i);
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    const std::vector<uint32_t> checker = Checker();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, checker.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindSampler(0, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, kSkinVertexShader));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragmentShader));
    glLinkProgram(program);
    glUseProgram(program);
    const GLint wvpLoc = glGetUniformLocation(program, "uWorldViewProj");
    const GLint nLoc = glGetUniformLocation(program, "uNormalMatrix");
    const GLint bonesLoc = glGetUniformLocation(program, "uBones");
    glUniform1i(glGetUniformLocation(program, "uTex"), 0);
    SetLightUniforms(program);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glViewport(0, 0, kWidth, kHeight);
    const D3DMATRIX proj = Projection();

    ozmMatrix bones[kSkinBones];
    const auto count = static_cast<GLsizei>(mesh.indices.size());
    double total = 0;
    for (int f = -2; f < kSkinFrames; ++f) {
        const auto start = std::chrono::steady_clock::now();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int c = 0; c < kSkinCharacters; ++c) {
            PoseBones(f, c, bones);
            // Row-vector matrices read column-major are their transposes: the shader's m * v.
            glUniformMatrix4fv(bonesLoc, kSkinBones, GL_FALSE, bones[0].m);
            const D3DMATRIX world = CharacterWorld(c);
            const D3DMATRIX wvp = Multiply(world, proj);
            const float n[9] = {world.m[0][0], world.m[0][1], world.m[0][2], world.m[1][0], world.m[1][1],
                                world.m[1][2], world.m[2][0], world.m[2][1], world.m[2][2]};
            glUniformMatrix4fv(wvpLoc, 1, GL_FALSE, &wvp.m[0][0]);
            glUniformMatrix3fv(nLoc, 1, GL_FALSE, n);
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
        const auto end = std::chrono::steady_clock::now();
        SDL_GL_SwapWindow(window);
        if (f >= 0)
            total += Seconds(start, end);
    }
    glDeleteProgram(program);
    glDeleteTextures(1, &tex);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDisableVertexAttribArray(8);
    glDisableVertexAttribArray(9);
    glDeleteVertexArrays(1, &vao);
    return total / kSkinFrames;
}

// The device's fixed state for both skinned runs: the same light, material and texture as the
// other cases.
void SkinnedScene(Device& device, SDL_Window* window)
{
    const int sizes[] = {2000, 16000};
    double deviceTimes[2] = {0, 0}, handTimes[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        const SkinMesh mesh = MakeSkinMesh(sizes[s]);
        std::vector<double> deviceRounds, handRounds;
        for (int round = 0; round < kSkinRounds; ++round) {
            Texture* tex = nullptr;
            device.CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex);
            D3DLOCKED_RECT lr;
            tex->LockRect(0, &lr, nullptr, 0);
            const std::vector<uint32_t> checker = Checker();
            std::memcpy(lr.pBits, checker.data(), checker.size() * 4);
            tex->UnlockRect(0);
            SetSceneStates(device, tex);
            deviceRounds.push_back(DeviceSkinnedFrames(device, mesh));
            device.SetTexture(0, nullptr);
            tex->Release();
            handRounds.push_back(HandWrittenSkinnedFrames(window, mesh));
            device.Reset(device.GetPresentParameters());
        }
        deviceTimes[s] = Median(deviceRounds);
        handTimes[s] = Median(handRounds);
        const bench::PairedRatios ratio = bench::RatiosOfPairs(deviceRounds, handRounds);
        std::printf("skinned: %d characters x %d vertices, %d bones, %d weights a vertex, %d frames each, "
                    "medians of %d rounds in turns\n",
                    kSkinCharacters, sizes[s], kSkinBones, kSkinWeights, kSkinFrames, kSkinRounds);
        std::printf("  device, blending in its vertex program:      %8.3f ms per frame\n",
                    deviceTimes[s] * 1000);
        std::printf("  hand-written GL loop, shader skinning:       %8.3f ms per frame\n",
                    handTimes[s] * 1000);
        std::printf("  ratio (device / hand-written), median of the rounds' pairs: %.3f (%.3f to %.3f)\n",
                    ratio.median, ratio.least, ratio.greatest);
    }
    std::printf("skinned growth from %d to %d vertices: device %.2fx, hand-written %.2fx\n", sizes[0],
                sizes[1], deviceTimes[1] / deviceTimes[0], handTimes[1] / handTimes[0]);
    // The growth factor also moves with each side's fixed cost a frame; the time each added vertex
    // costs does not.
    const double added = (sizes[1] - sizes[0]) * kSkinCharacters / 1000.0;
    const double deviceSlope = (deviceTimes[1] - deviceTimes[0]) * 1e6 / added;
    const double handSlope = (handTimes[1] - handTimes[0]) * 1e6 / added;
    std::printf("  time per 1000 added skinned vertices: device %.3f us, hand-written %.3f us, ratio %.3f\n",
                deviceSlope, handSlope, deviceSlope / handSlope);
}

} // namespace

int main(int argc, char** argv)
{
    // One case by name runs that case alone (for a profiler).
    const char* only = argc > 1 ? argv[1] : nullptr;
    // The heap as the program's entry sets it, for both sides alike: the driver's per-frame
    // memory stays with the process, so neither side's frames fault it in anew by chance of what
    // lies at the top of the heap.
    platform::HoldFreedHeapMemory();
    auto window = platform::Window::Create("device bench", kWidth, kHeight);
    if (window == nullptr)
        return 1;
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = kWidth;
    pp.BackBufferHeight = kHeight;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    Device* device = nullptr;
    if (Failed(CreateGLDevice(window->Handle(), pp, &device)))
        return 1;
    std::printf("bench_device: device against a hand-written GL loop, %d x %d, %d rounds in turns, medians; "
                "%s\n",
                kWidth, kHeight, kRounds, bench::Conditions().c_str());
    for (const Case& c : kCases) {
        if (only != nullptr && std::strcmp(only, c.name) != 0)
            continue;
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
        BatchMesh(c, vertices, indices);
        const std::vector<uint8_t> indexBytes = IndexBytes(vertices, indices);
        const std::vector<D3DMATRIX> worlds = BatchWorlds(c);
        // The paths run in turns; each round's pair gives one ratio. The hand-written loop uses
        // the device's context with its own objects.
        std::vector<FrameCost> deviceRounds, handRounds;
        std::vector<double> deviceSeconds, handSeconds;
        for (int round = 0; round < kRounds; ++round) {
            deviceRounds.push_back(DeviceFrames(*device, c, vertices, indexBytes, worlds));
            handRounds.push_back(HandWrittenFrames(window->Handle(), c, vertices, indexBytes, worlds));
            device->Reset(device->GetPresentParameters()); // the device's GL state after the other loop
            deviceSeconds.push_back(deviceRounds.back().seconds);
            handSeconds.push_back(handRounds.back().seconds);
        }
        const FrameCost viaDevice = MedianCost(deviceRounds), handWritten = MedianCost(handRounds);
        const bench::PairedRatios ratio = bench::RatiosOfPairs(deviceSeconds, handSeconds);
        std::printf("%s: %d triangles in %d batches per frame, %d frames each\n", c.name,
                    c.batches * c.trianglesPerBatch, c.batches, c.frames);
        std::printf("  through the device:   %8.3f ms per frame (%.3f us per batch), %.0f page faults\n",
                    viaDevice.seconds * 1000, viaDevice.seconds * 1e6 / c.batches, viaDevice.pageFaults);
        std::printf("  hand-written GL loop: %8.3f ms per frame (%.3f us per batch), %.0f page faults\n",
                    handWritten.seconds * 1000, handWritten.seconds * 1e6 / c.batches,
                    handWritten.pageFaults);
        std::printf("  heap allocations per frame through the device: %.1f\n", viaDevice.allocations);
        std::printf("  ratio (device / hand-written), median of the rounds' pairs: %.3f (%.3f to %.3f)\n",
                    ratio.median, ratio.least, ratio.greatest);
    }
    if (only == nullptr || std::strcmp(only, "skinned") == 0)
        SkinnedScene(*device, window->Handle());
    delete device;
    return 0;
}

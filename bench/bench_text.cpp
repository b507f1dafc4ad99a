// Text bench: 2,000 short strings printed per frame with the built-in print font.
//
// Prints, per frame, the CPU time for building the glyph quads (the font's work without the
// device: the queuing cost) and for building and drawing them on the OpenGL device, averaged
// over the measured frames. Runs headless with SDL_VIDEODRIVER=offscreen.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ozmenginecore.h"
#include "engine/gui/ozmfont.h"
#include "engine/render/ozmtexturebase.h"
#include "platform/gfx/gldevice.h"
#include "platform/window/window.h"

namespace {

// Takes the batches and does nothing with them: what remains is the font's own work.
struct NullDrawer : ozmFontDrawer {
    void DrawFontBatch(const ozmFont&, const ozmFontVertex* v, int count) override { sink += v[count - 1].x; }
    float sink = 0.0f;
};

constexpr int kStrings = 2000;
constexpr int kFrames = 30;

double PrintFrame(ozmFont& font, const std::vector<std::string>& texts)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kStrings; ++i)
        font.Print((i % 8) * 100, (i / 8) % 60 * 8, texts[static_cast<size_t>(i) % texts.size()].c_str(), 255, 255,
                   255, 255, 12, 12, 0);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main()
{
    auto window = platform::Window::Create("text bench", 800, 480);
    if (!window) {
        std::fprintf(stderr, "bench_text: no display\n");
        return 1;
    }
    gfx::D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = 800;
    pp.BackBufferHeight = 480;
    gfx::Device* device = nullptr;
    if (gfx::CreateGLDevice(window->Handle(), pp, &device) != gfx::S_OK)
        return 1;
    ozmEngineCore engine;
    ozmGetTextureEnvironment().device = device;
    double queueMs = 0.0, drawMs = 0.0;
    {
        ozmFont font;
        if (!font.CreateDefault())
            return 1;
        std::vector<std::string> texts;
        for (int i = 0; i < 64; ++i)
            texts.push_back("Take " + std::to_string(i) + ": 0:" + std::to_string(10 + i));

        NullDrawer null;
        font.SetDrawer(&null);
        PrintFrame(font, texts);
        for (int f = 0; f < kFrames; ++f)
            queueMs += PrintFrame(font, texts);
        font.SetDrawer(nullptr);
        for (int f = 0; f < kFrames + 1; ++f) {
            device->Clear(0, nullptr, gfx::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
            device->BeginScene();
            const double ms = PrintFrame(font, texts);
            device->EndScene();
            device->Present();
            if (f > 0)
                drawMs += ms;
        }
    }
    std::printf("bench_text: %d strings a frame: quads %.3f ms, quads and draws %.3f ms (CPU, mean of %d frames)\n",
                kStrings, queueMs / kFrames, drawMs / kFrames, kFrames);
    ozmGetTextureEnvironment().device = nullptr;
    delete device;
    return 0;
}

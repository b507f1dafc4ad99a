// Text bench: 2,000 short strings a frame through the render queue.
//
// Per frame, the strings are queued as screen texts (what a page does during its update) and
// the queue is then flushed, which prints them with the current scene's font on the OpenGL
// device. Prints the mean CPU time per frame of the queuing and of the flush (glyph quads
// and device draws). The aim is under 1 ms for the queuing. Runs headless with
// SDL_VIDEODRIVER=offscreen.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ozmenginecore.h"
#include "engine/gui/ozmscene.h"
#include "engine/gui/ozmscreenqueue.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "engine/render/texture/ozmtexturebase.h"
#include "platform/gfx/gldevice.h"
#include "platform/window/window.h"

namespace {

constexpr int kStrings = 2000;
constexpr int kFrames = 30;

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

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
    ozmSetDevice(device);
    double queueMs = 0.0, drawMs = 0.0;
    int failures = 0;
    {
        ozmRendererDX9 queue;
        ozmGetMeshSettings().renderer = &queue;
        ozmScene scene;
        if (!scene.Enter() || scene.font.GlyphCount() == 0) {
            std::fprintf(stderr, "bench_text: no print font\n");
            return 1;
        }
        std::vector<std::string> texts;
        for (int i = 0; i < 64; ++i)
            texts.push_back("Take " + std::to_string(i) + ": 0:" + std::to_string(10 + i));

        // Frame 0 warms the caches and the device and is not counted.
        for (int f = 0; f < kFrames + 1; ++f) {
            device->Clear(0, nullptr, gfx::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
            device->BeginScene();
            auto start = Clock::now();
            for (int i = 0; i < kStrings; ++i)
                ozmQueueText(ozmText2D((i % 8) * 100, (i / 8) % 60 * 8,
                                       texts[static_cast<size_t>(i) % texts.size()].c_str(), 1.0f, 1.0f, 1.0f,
                                       1.0f, 12, 12, 0));
            const double queued = Since(start);
            start = Clock::now();
            failures += queue.Flush() ? 0 : 1;
            const double drawn = Since(start);
            device->EndScene();
            device->Present();
            if (f > 0) {
                queueMs += queued;
                drawMs += drawn;
            }
        }
        scene.Leave();
        ozmGetMeshSettings().renderer = nullptr;
    }
    std::printf(
        "bench_text: %d strings a frame: queuing %.3f ms, flush (quads and draws) %.3f ms (CPU, mean of %d "
        "frames)%s\n",
        kStrings, queueMs / kFrames, drawMs / kFrames, kFrames, failures ? ", FLUSH FAILED" : "");
    ozmSetDevice(nullptr);
    ozmGetTextureEnvironment().device = nullptr;
    delete device;
    return failures ? 1 : 0;
}

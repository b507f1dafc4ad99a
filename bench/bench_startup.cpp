// Start-up of the program: from the process's start to its first presented frame, against a
// bare SDL2 + OpenGL 3.3 program presenting one frame (bench_startup_bare, built beside this
// bench). Both are started as processes of their own inside the generated demo tree, in turns
// (ours, the bare one, ours, ...), so each run pays for loading the program and its libraries
// as a start by the user does. The clock starts just before the process is spawned; each side
// prints the monotonic time when its first frame was presented and drawn (the swap and a
// glFinish after it). Our side is this bench started again with --program: the program's own
// entry sequence on the platform's window and device, ending the process at the first present.
// Prints the medians and the per-pair ratio ours / bare against the goal of 1.3. A third side
// in the same turns, the bare program drawing one picture over its window, tells what drawing
// any picture in a first frame costs on the same driver (with a software driver, compiling the
// first shaders is most of it). Headless without a display (SDL_VIDEODRIVER=offscreen is set
// when there is none).
#include "app/makerapp.h"
#include "bench/benchhost.h"
#include "bench/benchprocess.h"
#include "bench/benchstats.h"
#include "bench/benchsupport.h"
#include "engine/shell/ozmplatformsystem.h"
#include "platform/system/heappolicy.h"

#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kGoal = 1.3;
constexpr int kRounds = 21;

// Reports the first present, after its drawing is done, on standard output.
class TimedSystem : public ozmPlatformSystem {
public:
    gfx::Result CreateDevice(uint32_t adapter, gfx::D3DDEVTYPE type, void* window, gfx::DWORD behaviour,
                             const gfx::D3DPRESENT_PARAMETERS& params,
                             std::unique_ptr<ozmGraphicsDevice>& out) override
    {
        std::unique_ptr<ozmGraphicsDevice> inner;
        const gfx::Result r =
            ozmPlatformSystem::CreateDevice(adapter, type, window, behaviour, params, inner);
        if (gfx::Succeeded(r))
            out = std::make_unique<Timed>(std::move(inner), params);
        return r;
    }

private:
    class Timed : public ozmGraphicsDevice {
    public:
        Timed(std::unique_ptr<ozmGraphicsDevice> inner, const gfx::D3DPRESENT_PARAMETERS& params)
            : inner_(std::move(inner)), width_(params.BackBufferWidth), height_(params.BackBufferHeight)
        {
        }
        gfx::Result Present() override
        {
            const gfx::Result r = inner_->Present();
            if (!presented_) {
                glFinish();
                const long long now = bench::NowNs();
                presented_ = true;
                std::printf("presented %lld\nsize %u %u\n", now, width_, height_);
                std::fflush(stdout);
                // Start-up ends here; what the program does after it is no part of it.
                std::_Exit(0);
            }
            return r;
        }
        gfx::Result Clear(gfx::DWORD f, gfx::D3DCOLOR c, float z, gfx::DWORD s) override
        {
            return inner_->Clear(f, c, z, s);
        }
        gfx::Result SetViewport(const gfx::D3DVIEWPORT9& v) override { return inner_->SetViewport(v); }
        gfx::Result Reset(const gfx::D3DPRESENT_PARAMETERS& p) override { return inner_->Reset(p); }
        gfx::Result SetPresentationInterval(gfx::DWORD i) override
        {
            return inner_->SetPresentationInterval(i);
        }
        gfx::Result GetCaps(gfx::D3DCAPS9& out) override { return inner_->GetCaps(out); }
        gfx::Device* Gfx() override { return inner_->Gfx(); }

    private:
        std::unique_ptr<ozmGraphicsDevice> inner_;
        unsigned width_, height_;
        bool presented_ = false;
    };
};

// Our side: the program as its entry runs it, ending at its first present.
int RunProgramOnce()
{
    platform::HoldFreedHeapMemory();
    TimedSystem system;
    RunProgram(&system, &system);
    return 1; // no frame was presented
}

struct Run {
    double ms = -1.0; // spawn to the first presented frame; negative when the run failed
    unsigned width = 0, height = 0;
};

// Starts the program and reads its report.
Run Time(const std::vector<std::string>& args)
{
    Run run;
    const bench::ChildRun child = bench::RunChild(args);
    const std::string& report = child.output;
    long long presented = 0;
    const size_t at = report.find("presented ");
    if (!child.ok || at == std::string::npos ||
        std::sscanf(report.c_str() + at, "presented %lld", &presented) != 1)
        return run;
    run.ms = static_cast<double>(presented - child.spawnNs) / 1e6;
    const size_t size = report.find("size ");
    if (size != std::string::npos)
        std::sscanf(report.c_str() + size, "size %u %u", &run.width, &run.height);
    return run;
}

void PrintSide(const char* name, const std::vector<double>& ms)
{
    std::printf("  %-30s median %6.1f ms  (min %6.1f, max %6.1f)\n", name, bench::Median(ms),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()));
}

int Bench()
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::string self = bench::ExecutablePath();
    const std::string folder = self.substr(0, self.rfind('/'));
    const std::vector<std::string> ours = {folder + "/bench_startup", "--program"};
    std::vector<std::string> bare = {folder + "/bench_startup_bare"};

    const std::filesystem::path tree =
        std::filesystem::temp_directory_path() / ("bench_startup_" + std::to_string(getpid()));
    if (!bench::WriteDemoTree(tree, "bench_startup"))
        return 1;
    std::filesystem::current_path(tree);
    std::printf("bench_startup: %s\n", bench::Conditions().c_str());

    // One start of each first, so that each finds its files in the page cache; ours tells the
    // window's size, which the bare program then opens too.
    const Run first = Time(ours);
    if (first.ms < 0.0 || Time(bare).ms < 0.0) {
        std::fprintf(stderr, "bench_startup: a side did not present its frame\n");
        std::filesystem::current_path("/");
        std::filesystem::remove_all(tree);
        return 1;
    }
    bare.push_back(std::to_string(first.width));
    bare.push_back(std::to_string(first.height));

    std::vector<std::string> picture = bare;
    picture.push_back("textured");

    std::vector<double> ourMs, bareMs, pictureMs, ratios, pictureRatios;
    for (int i = 0; i < kRounds; ++i) {
        const Run a = Time(ours);
        const Run b = Time(bare);
        const Run c = Time(picture);
        if (a.ms < 0.0 || b.ms < 0.0 || c.ms < 0.0)
            continue;
        ourMs.push_back(a.ms);
        bareMs.push_back(b.ms);
        pictureMs.push_back(c.ms);
        ratios.push_back(a.ms / b.ms);
        pictureRatios.push_back(c.ms / b.ms);
    }
    std::filesystem::current_path("/");
    std::filesystem::remove_all(tree);
    if (ratios.empty()) {
        std::fprintf(stderr, "bench_startup: no round presented all its frames\n");
        return 1;
    }
    const double ratio = bench::Median(ratios);
    std::printf("start-up to the first presented frame, %u x %u, demo tree, %zu rounds in turns "
                "(process spawn to the frame drawn):\n",
                first.width, first.height, ratios.size());
    PrintSide("ours (main menu)", ourMs);
    PrintSide("bare SDL2 + GL 3.3, cleared", bareMs);
    PrintSide("bare, one picture drawn", pictureMs);
    std::printf("  ratio bare with one picture / bare, median of rounds %.2f (min %.2f, max %.2f)\n",
                bench::Median(pictureRatios), *std::min_element(pictureRatios.begin(), pictureRatios.end()),
                *std::max_element(pictureRatios.begin(), pictureRatios.end()));
    std::printf("  ratio ours / bare, median of rounds %.2f (min %.2f, max %.2f)  goal <= %.1f%s\n", ratio,
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), kGoal,
                ratio <= kGoal ? "  met" : "  NOT MET");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--program") == 0)
        return RunProgramOnce();
    return Bench();
}

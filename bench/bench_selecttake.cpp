// Loading the demo project's default take: the four locations with their casts, cameras and
// lights, as the program does when a take is chosen. Prints the time of the first selection
// in a fresh process (cold: every model and texture read from disk) and of later selections
// (the models come from the loader's cache), and their ratio. Goal: under 1 s cold on 2 cores
// (run it under `taskset -c 0,1` to hold it to two).
//
// The demo data tree is generated into a temporary folder first; the take files are looked
// for in a temporary home folder, so the default take is loaded.
#include "app/project/videoproject.h"
#include "app/sound/musicplayer.h"
#include "bench/benchsupport.h"
#include "engine/shell/ozmapplication.h"
#include "engine/shell/ozmengine.h"
#include "engine/shell/ozmplatformsystem.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr int kWarmRuns = 5;

} // namespace

int main()
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "zm_bench_selecttake";
    if (!bench::WriteDemoTree(root / "data", "bench_selecttake"))
        return 1;
    std::filesystem::create_directories(root / "home");
    setenv("HOME", (root / "home").c_str(), 1);
    std::filesystem::current_path(root / "data");

    ozmPlatformSystem system;
    ozmApplication app;
    if (!bench::CreateSmallDevice(app, system, "bench_selecttake"))
        return 1;
    app.engine.SetModelFolder("art/ozm", true);

    double cold = 0.0, warm = 0.0;
    {
        VideoProject project;
        gVideoProject = &project;
        Clock::time_point start = Clock::now();
        project.SelectTake(0);
        cold = SecondsSince(start);
        int actors = 0;
        for (int i = 0; i < project.sceneCount; ++i)
            actors += project.scenes[i].ActorCount();
        std::printf("default take: %d scenes, %d actors\n", project.sceneCount, actors);
        for (int run = 0; run < kWarmRuns; ++run) {
            start = Clock::now();
            project.SelectTake(0);
            warm += SecondsSince(start);
        }
        warm /= kWarmRuns;
        int again = 0, models = 0;
        for (int i = 0; i < project.sceneCount; ++i) {
            again += project.scenes[i].ActorCount();
            models += project.scenes[i].model ? 1 : 0;
        }
        std::printf("after the cached selections: %d locations loaded, %d actors\n", models, again);
        project.ReleaseScenes();
        gVideoProject = nullptr;
    }
    std::printf("SelectTake cold:            %.3f s (goal under 1 s on 2 cores)\n", cold);
    std::printf("SelectTake from the cache:  %.3f s (mean of %d)\n", warm, kWarmRuns);
    std::printf("cold / cached: %.2f\n", warm > 0.0 ? cold / warm : 0.0);
    app.Shutdown();
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(root, ignored);
    return 0;
}

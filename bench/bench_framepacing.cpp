// The main loop's pace on the platform: the whole program, started on the demo tree, first on
// its main menu untouched, then on the play screen playing the demo take ("Play video", then
// the play button, each taking a click). For each part: the pictures drawn a second and the
// processor time the process used (every thread, the GL driver's too) as a share of one core.
//
// Run it under an X display (a virtual one will do) or SDL's offscreen driver;
// scripts/framepacing.sh runs it under both. Arguments: the seconds on the idle main menu and
// the seconds of playing (20 and 10). Exits non-zero when a part draws more than 60 pictures a
// second or the idle menu takes more than a fifth of a core.
#include "app/makerapp.h"
#include "app/pages/mainmenupage.h"
#include "app/pages/playvideopage.h"
#include "bench/benchsupport.h"
#include "engine/shell/ozmplatformsystem.h"
#include "platform/system/heappolicy.h"
#include "platform/window/messagepump.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kName = "bench_framepacing";
constexpr double kMaxRate = 60.5; // pictures a second, with room for the clock's rounding
constexpr double kMaxIdleCore = 0.20;
constexpr int kMaxStepFrames = 1000; // for the two clicks that start the take

double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Part {
    Part(const char* name, double length) : what(name), seconds(length) {}

    const char* what;
    double seconds;
    bench::Clock::time_point start;
    double processorStart = 0.0;
    int pictures = 0;
    int frames = 0;
    double rate = 0.0;
    double core = 0.0;

    void Begin()
    {
        start = bench::Clock::now();
        processorStart = ProcessorSeconds();
    }
    double Elapsed() const { return bench::Seconds(start, bench::Clock::now()); }
    void End()
    {
        const double wall = Elapsed();
        rate = pictures / wall;
        core = (ProcessorSeconds() - processorStart) / wall;
        std::printf("%-28s %5.1f s: %5d pictures (%5.1f a second) in %6d frames, %5.1f%% of a core\n", what,
                    wall, pictures, rate, frames, core * 100.0);
    }
};

// The button acts at the next frame as if clicked (its latch is read before it is drawn
// again).
void Click(ImageButton& button)
{
    button.clicked = 1;
}

} // namespace

int main(int argc, char** argv)
{
    platform::HoldFreedHeapMemory();
    Part idle{"main menu, untouched", argc > 1 ? std::atof(argv[1]) : 20.0};
    Part playing{"play screen, take playing", argc > 2 ? std::atof(argv[2]) : 10.0};

    std::error_code error;
    const std::filesystem::path tree = std::filesystem::temp_directory_path() / "zm_bench_framepacing";
    std::filesystem::remove_all(tree, error);
    if (!bench::WriteDemoTree(tree, kName))
        return 1;
    const std::filesystem::path home = tree / "home";
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    std::filesystem::current_path(tree);

    enum class Step { Idle, ToPlayScreen, StartPlaying, Playing, Done } step = Step::Idle;
    int stepFrames = 0;
    ozmPlatformSystem system;
    const int status = RunProgram(&system, &system, [&](MakerApp& app, int frame) {
        auto* menu = dynamic_cast<MainMenuPage*>(app.pages[kMainMenuPage]);
        auto* play = dynamic_cast<PlayVideoPage*>(app.pages[kPlayVideoPage]);
        if (!menu || !play) {
            std::fprintf(stderr, "%s: the program has no main menu or play screen\n", kName);
            platform::InjectCloseRequest();
            return;
        }
        Part* part = step == Step::Idle ? &idle : step == Step::Playing ? &playing : nullptr;
        if (frame == 0)
            idle.Begin();
        if (part) {
            ++part->frames;
            part->pictures += app.FrameDrawn() ? 1 : 0;
        }
        if ((step == Step::ToPlayScreen || step == Step::StartPlaying) && ++stepFrames > kMaxStepFrames) {
            std::fprintf(stderr, "%s: the clicks did not start the take\n", kName);
            platform::InjectCloseRequest();
            return;
        }
        switch (step) {
        case Step::Idle:
            if (idle.Elapsed() >= idle.seconds) {
                idle.End();
                Click(menu->pageButtons[MainMenuPage::kPlayVideo]);
                step = Step::ToPlayScreen;
            }
            break;
        case Step::ToPlayScreen:
            if (app.current == play) {
                Click(play->pageButtons[PlayVideoPage::kPlay]);
                step = Step::StartPlaying;
            }
            break;
        case Step::StartPlaying:
            if (app.music.Current() && app.music.Current()->playing) {
                playing.Begin();
                step = Step::Playing;
            }
            break;
        case Step::Playing:
            if (playing.Elapsed() >= playing.seconds) {
                playing.End();
                step = Step::Done;
                platform::InjectCloseRequest();
            }
            break;
        case Step::Done:
            break;
        }
    });
    std::filesystem::current_path(tree.parent_path(), error);
    std::filesystem::remove_all(tree, error);
    if (status != 0 || step != Step::Done) {
        std::fprintf(stderr, "%s: the program did not run both parts\n", kName);
        return 1;
    }
    const bool paced = idle.rate <= kMaxRate && playing.rate <= kMaxRate && idle.core <= kMaxIdleCore;
    std::printf("%s: at most %.0f pictures a second, at most %.0f%% of a core on the idle menu\n",
                paced ? "within the limits" : "OVER THE LIMITS", kMaxRate - 0.5, kMaxIdleCore * 100.0);
    return paced ? 0 : 1;
}

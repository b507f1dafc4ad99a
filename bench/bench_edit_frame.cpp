// Frames per second of the edit screen at 800 x 600 with the demo take playing: the whole
// program's frame (input pass, the screen's per-viewport updates, the flushes and the present)
// over the main view and five camera previews, one of which is drawn afresh every fourth frame.
// Prints the split of the frame between the update (the input pass: the screen, the project's
// scene rule and the scene's update), queueing (the screen's per-viewport updates handing
// meshes and sprites to the render queue) and drawing (the flushes, the captured previews and
// the present). The peer is the play screen on the same take (one view, no previews). The two
// screens run in turns (edit, play, edit, play, ...) for several rounds; each round prints both,
// then the medians and the per-pair ratio of the frame times are printed. Each frame is finished
// as a window's present finishes it. Goal: 60 frames per second or more on the edit screen.
//
//   bench_edit_frame [rounds]   (default 5)
//
// The demo data tree is generated into a temporary folder first; the song runs on a clock that
// moves on by the fixed frame step, so every run plays the same part of the take.
#include "app/pages/editvideopage.h"
#include "app/pages/playvideopage.h"
#include "bench/benchstats.h"
#include "bench/benchsupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using bench::Clock;
using bench::Median;
using bench::Seconds;

constexpr int kWarmFrames = 30;
constexpr int kFrames = 300;
constexpr int kDefaultRounds = 5;
constexpr double kGoalFps = 60.0;

struct Split {
    double queue = 0.0;
    double draw = 0.0;
};

// A screen that measures its queueing (per-viewport updates) and its flushes.
template <typename Page> class Timed : public Page {
public:
    explicit Timed(Split& split) : Page(32), split_(split) {}
    bool Update() override
    {
        const auto a = Clock::now();
        const bool ok = Page::Update();
        split_.queue += Seconds(a, Clock::now());
        return ok;
    }
    bool RenderViewport(const ozmViewport& viewport) override
    {
        const auto a = Clock::now();
        const bool ok = Page::RenderViewport(viewport);
        split_.draw += Seconds(a, Clock::now());
        return ok;
    }

private:
    Split& split_;
};

struct Result {
    double frame = 0.0;
    double update = 0.0;
    double queue = 0.0;
    double draw = 0.0;
    float songSeconds = 0.0f;
};

Result Run(bench::Program& program, ozmSceneBase* page, Split& split, int frames)
{
    MakerApp& app = program.app;
    program.SwitchTo(page);
    program.Tick();
    app.project.StartPlayback(0.0f);
    for (int i = 0; i < kWarmFrames; ++i)
        program.Tick();
    split = Split{};
    Result r;
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        program.clock->AdvanceMilliseconds(bench::Program::kStepMs);
        const auto a = Clock::now();
        app.Frame();
        const auto b = Clock::now();
        app.Render();
        bench::FinishFrame();
        r.update += Seconds(a, b);
    }
    const double total = Seconds(start, Clock::now());
    r.frame = total / frames;
    r.update /= frames;
    r.queue = split.queue / frames;
    // Drawing: the flushes and what the frame does besides the screen's updates (clears,
    // captures, the present, the wait until the frame is drawn).
    r.draw = r.frame - r.update - r.queue;
    float fraction = 0.0f;
    app.music.GetPosition(r.songSeconds, fraction);
    return r;
}

// The run of median frame time.
Result MedianRun(std::vector<Result> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Result& a, const Result& b) { return a.frame < b.frame; });
    return runs[runs.size() / 2];
}

void Print(const char* name, const Result& r)
{
    std::printf(
        "%-12s %7.2f ms a frame, %6.1f frames/s; update %5.2f ms (%4.1f%%), queue %5.2f ms (%4.1f%%), "
        "drawing %5.2f ms (%4.1f%%); song at %.2f s\n",
        name, r.frame * 1000.0, 1.0 / r.frame, r.update * 1000.0, 100.0 * r.update / r.frame,
        r.queue * 1000.0, 100.0 * r.queue / r.frame, r.draw * 1000.0, 100.0 * r.draw / r.frame,
        r.songSeconds);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "zm_bench_edit_frame";
    if (!bench::WriteDemoTree(root, "bench_edit_frame"))
        return 1;
    std::filesystem::current_path(root);
    // The user's folders stay out of the real home.
    const std::filesystem::path home = root / "home";
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);

    bench::Program program;
    if (!program.Start("bench_edit_frame") || !program.LoadDemoTake("bench_edit_frame"))
        return 1;

    MakerApp& app = program.app;
    Split editSplit, playSplit;
    Timed<EditVideoPage> edit(editSplit);
    Timed<PlayVideoPage> play(playSplit);
    std::printf(
        "edit screen at %d x %d: main view and five previews, demo take (%d scenes), %d frames timed; "
        "%d rounds of edit, play\n",
        app.engine.backBufferWidth, app.engine.backBufferHeight, app.project.sceneCount, kFrames, rounds);
    std::vector<Result> edits, plays;
    std::vector<double> ratios;
    for (int round = 1; round <= rounds; ++round) {
        edits.push_back(Run(program, &edit, editSplit, kFrames));
        plays.push_back(Run(program, &play, playSplit, kFrames));
        ratios.push_back(edits.back().frame / plays.back().frame);
        std::printf("round %d: edit %.2f ms, play %.2f ms a frame, ratio %.2f; song at %.2f s and %.2f s\n",
                    round, 1000.0 * edits.back().frame, 1000.0 * plays.back().frame, ratios.back(),
                    edits.back().songSeconds, plays.back().songSeconds);
    }
    std::printf("medians of %d rounds:\n", rounds);
    const Result e = MedianRun(edits);
    Print("edit screen", e);
    Print("play screen", MedianRun(plays));
    std::printf("edit screen %.1f frames/s (goal >= %.0f: %s); frame time edit / play per pair: median %.2f "
                "(%.2f to %.2f)\n",
                1.0 / e.frame, kGoalFps, 1.0 / e.frame >= kGoalFps ? "met" : "NOT MET", Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    program.Finish();
    return 0;
}

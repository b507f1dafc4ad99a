// Exporting the demo take from the export screen at 800 x 600: 30 seconds of the take (the
// longest export) as MPEG-4 in AVI and as H.263 in 3GP, each frame drawn by the whole program
// (main view, five camera previews, the screen), the main view scaled on the device to the
// video's size, read back a frame later and encoded. Goal: 4 times real time or more (seconds of
// video per second of work) on two cores.
//
// The peer is the same screen playing the same 30 seconds of the take at the video's frame step
// without exporting: the ratio of the frame times says what exporting adds. The two sides run in
// turns (AVI export, peer, 3GP export, peer) for several rounds; each round prints its figures,
// then the medians and the per-pair ratios are printed. Each frame is finished as a window's
// present finishes it, on both sides. Read-back is the time spent asking for the main view's
// picture and taking it a frame later (asking waits for the software rasteriser to finish the
// main view); encoding is the video module's time.
//
//   bench_export_take [rounds]   (default 5)
//
// The demo data tree is generated into a temporary folder first; the videos go to a videos
// folder under it.
#include "app/export/exportsettings.h"
#include "app/pages/exportvideopage.h"
#include "bench/benchstats.h"
#include "bench/benchsupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using bench::Clock;
using bench::Median;
using bench::Seconds;

constexpr int kDefaultRounds = 5;
constexpr double kGoal = 4.0;
constexpr int kFps = kFrameRates[kFrameRateIndex];

struct Side {
    double wall = 0.0;
    int frames = 0;
    double videoSeconds = 0.0;
    double readBack = 0.0;
    double encode = 0.0;
    double Frame() const { return wall / frames; }
    double RealTime() const { return videoSeconds / wall; }
};

Side Export(bench::Program& program, ExportVideoPage& page, bool threeGp)
{
    page.mpeg4Chosen = !threeGp;
    page.threeGpChosen = threeGp;
    page.start = 0.0f;
    page.end = 1.0f;
    page.SeekSongFraction(0.0f);
    program.Tick(); // the range limit cuts the end to 30 s
    page.exporting = true;
    page.showTimeline = false;
    page.StartExport();
    Side r;
    const auto start = Clock::now();
    while (page.exporting) {
        program.Tick();
        ++r.frames;
    }
    r.wall = Seconds(start, Clock::now());
    r.videoSeconds = static_cast<double>(page.session.FramesWritten()) / kFps;
    r.readBack = page.session.ReadBackSeconds();
    r.encode = page.session.EncodeSeconds();
    return r;
}

// The screen playing from the start point, one video frame's time a frame (the song's clock
// and the frame timer), as many frames as the export drew.
Side Peer(bench::Program& program, int frames)
{
    MakerApp& app = program.app;
    app.project.StartPlayback(0.0f);
    Side r;
    r.frames = frames;
    r.videoSeconds = static_cast<double>(frames) / kFps;
    int elapsedMs = 0;
    const auto start = Clock::now();
    for (int i = 1; i <= frames; ++i) {
        const int step = i * 1000 / kFps - elapsedMs;
        elapsedMs += step;
        program.clock->AdvanceMilliseconds(step);
        app.fixedStepMs = step;
        app.Frame();
        app.Render();
        bench::FinishFrame();
    }
    r.wall = Seconds(start, Clock::now());
    app.fixedStepMs = bench::Program::kStepMs;
    app.project.StopPlayback();
    return r;
}

struct Format {
    const char* name;
    bool threeGp;
    std::vector<Side> exports, peers;
};

void PrintMedians(const Format& f)
{
    std::vector<double> realTime, frame, readBack, encode, peerFrame, ratio;
    for (size_t i = 0; i < f.exports.size(); ++i) {
        const Side& e = f.exports[i];
        realTime.push_back(e.RealTime());
        frame.push_back(e.Frame());
        readBack.push_back(e.readBack / e.frames);
        encode.push_back(e.encode / e.frames);
        peerFrame.push_back(f.peers[i].Frame());
        ratio.push_back(e.Frame() / f.peers[i].Frame());
    }
    const double rt = Median(realTime), ms = 1000.0 * Median(frame);
    std::printf(
        "%s  export %5.2f x real time (goal >= %.1f: %s); %6.2f ms a frame, read-back %5.2f ms, encoding "
        "%5.2f ms\n",
        f.name, rt, kGoal, rt >= kGoal ? "met" : "NOT MET", ms, 1000.0 * Median(readBack),
        1000.0 * Median(encode));
    std::printf("%s  peer   %5.2f x real time; %6.2f ms a frame; export / peer frame time per pair: median "
                "%.2f (%.2f to %.2f)\n",
                f.name, 1.0 / (kFps * Median(peerFrame)), 1000.0 * Median(peerFrame), Median(ratio),
                *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()));
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "zm_bench_export_take";
    if (!bench::WriteDemoTree(root, "bench_export_take"))
        return 1;
    std::filesystem::current_path(root);
    const std::filesystem::path home = root / "home";
    const std::filesystem::path videos = home / "videos";
    std::filesystem::remove_all(videos);
    std::filesystem::create_directories(videos);
    std::filesystem::create_directories(home / "config");
    std::ofstream(home / "config" / "user-dirs.dirs") << "XDG_VIDEOS_DIR=\"" << videos.string() << "\"\n";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);

    bench::Program program;
    if (!program.Start("bench_export_take") || !program.LoadDemoTake("bench_export_take"))
        return 1;
    MakerApp& app = program.app;
    auto* page = dynamic_cast<ExportVideoPage*>(app.pages[kExportVideoPage]);
    program.SwitchTo(page);
    program.Tick();
    if (app.current != page) {
        std::fprintf(stderr, "bench_export_take: the export screen did not open\n");
        return 1;
    }

    std::printf(
        "export screen at %d x %d, demo take (%d scenes), song %.1f s; %d rounds of AVI export, peer, "
        "3GP export, peer\n",
        app.engine.backBufferWidth, app.engine.backBufferHeight, app.project.sceneCount,
        app.music.GetLength(1.0f), rounds);
    Format formats[] = {{"AVI", false, {}, {}}, {"3GP", true, {}, {}}};
    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d:", round);
        for (Format& f : formats) {
            // The videos of a round replace those of the last.
            for (const auto& entry : std::filesystem::directory_iterator(videos))
                if (entry.path().extension() == (f.threeGp ? ".3gp" : ".avi"))
                    std::filesystem::remove(entry.path());
            const Side e = Export(program, *page, f.threeGp);
            const Side p = Peer(program, e.frames);
            f.exports.push_back(e);
            f.peers.push_back(p);
            std::printf(
                "  %s %.1f s of video in %.2f s, %.2f x real time, %.2f ms a frame, peer %.2f ms, ratio "
                "%.2f;",
                f.name, e.videoSeconds, e.wall, e.RealTime(), 1000.0 * e.Frame(), 1000.0 * p.Frame(),
                e.Frame() / p.Frame());
        }
        std::printf("\n");
    }
    std::printf("medians of %d rounds:\n", rounds);
    for (const Format& f : formats)
        PrintMedians(f);
    for (const auto& entry : std::filesystem::directory_iterator(videos))
        std::printf("  wrote %s (%ju bytes)\n", entry.path().filename().c_str(),
                    static_cast<uintmax_t>(std::filesystem::file_size(entry.path())));
    program.Finish();
    return 0;
}

// Exporting the demo take from the export screen at 800 x 600: 30 seconds of the take (the
// longest export) as MPEG-4 in AVI and as H.263 in 3GP, each frame drawn by the whole program
// (main view, five camera previews, the screen), read back from the back buffer and encoded.
// Prints the wall time, the real-time factor (seconds of video per second of work; goal: 4 or
// more on two cores) and the shares of the frame spent reading the main view back and encoding
// (goal for the read-back: under 10 %). The read-back waits for the device to finish drawing
// the frame so far, so on a software rasteriser it carries most of the drawing; the peer, the
// same screen showing the same take without exporting, gives what exporting really adds: the
// ratio of the frame times and the difference are printed.
//
// The demo data tree is generated into a temporary folder first; the videos go to a videos
// folder under it.
#include "app/export/exportsettings.h"
#include "app/pages/exportvideopage.h"
#include "bench/benchsupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using bench::Clock;
using bench::Seconds;

constexpr int kPeerFrames = 240;

struct Result {
    double wall = 0.0;
    double videoSeconds = 0.0;
    int frames = 0;
    double readBack = 0.0;
    double encode = 0.0;
};

Result Export(bench::Program& program, ExportVideoPage& page, bool threeGp)
{
    page.mpeg4Chosen = !threeGp;
    page.threeGpChosen = threeGp;
    page.start = 0.0f;
    page.end = 1.0f;
    program.Tick(); // the range limit cuts the end to 30 s
    page.exporting = true;
    page.showTimeline = false;
    page.StartExport();
    Result r;
    const auto start = Clock::now();
    while (page.exporting) {
        program.Tick();
        ++r.frames;
    }
    r.wall = Seconds(start, Clock::now());
    r.videoSeconds = static_cast<double>(page.framesWritten) / kFrameRates[kFrameRateIndex];
    r.readBack = page.readBackSeconds;
    r.encode = page.encodeSeconds;
    return r;
}

void Print(const char* name, const Result& r)
{
    std::printf("%-4s %5.1f s of video in %6.2f s: %5.2f x real time; %6.2f ms a frame, read-back %5.2f ms "
                "(%4.1f%%), "
                "encoding %5.2f ms (%4.1f%%)\n",
                name, r.videoSeconds, r.wall, r.videoSeconds / r.wall, 1000.0 * r.wall / r.frames,
                1000.0 * r.readBack / r.frames, 100.0 * r.readBack / r.wall, 1000.0 * r.encode / r.frames,
                100.0 * r.encode / r.wall);
}

} // namespace

int main()
{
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

    std::printf("export screen at %d x %d, demo take (%d scenes), song %.1f s\n", app.engine.backBufferWidth,
                app.engine.backBufferHeight, app.project.sceneCount, app.music.GetLength(1.0f));
    const Result avi = Export(program, *page, false);
    const Result threeGp = Export(program, *page, true);

    // The peer: the same screen drawing the take without exporting.
    app.project.StartPlayback(0.0f);
    const auto start = Clock::now();
    for (int i = 0; i < kPeerFrames; ++i)
        program.Tick();
    const double peerFrame = Seconds(start, Clock::now()) / kPeerFrames;

    Print("AVI", avi);
    Print("3GP", threeGp);
    std::printf("peer (the screen without exporting): %6.2f ms a frame; frame time export / peer: AVI %.2f, "
                "3GP %.2f; "
                "added by exporting: AVI %.2f ms, 3GP %.2f ms a frame\n",
                1000.0 * peerFrame, avi.wall / avi.frames / peerFrame,
                threeGp.wall / threeGp.frames / peerFrame, 1000.0 * (avi.wall / avi.frames - peerFrame),
                1000.0 * (threeGp.wall / threeGp.frames - peerFrame));
    for (const auto& entry : std::filesystem::directory_iterator(videos))
        std::printf("  wrote %s (%ju bytes)\n", entry.path().filename().c_str(),
                    static_cast<uintmax_t>(std::filesystem::file_size(entry.path())));
    program.Finish();
    return 0;
}

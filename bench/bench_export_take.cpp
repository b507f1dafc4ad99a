// Exporting the demo take from the export screen in the window the program opens at its start:
// 30 seconds of the take (the longest export) as MPEG-4 in AVI and as H.263 in 3GP, each frame
// drawn by the whole program (main view, five camera previews, the screen), the main view scaled
// on the device to the video's size, read back a frame later and encoded. Each export is timed
// as the user waits for it: from the click on the Export button (the mouse button going up over
// the button's region; the frame that takes the click opens the song, the encoders and the file)
// to the frame in which the video file is closed. Goal: 4 times real time or more (seconds of
// video per second of work) on two cores.
//
// The program picks its window for the desktop as at every start (its large window); the desktop
// is 1280 x 1024 (the X virtual frame buffer's default screen, a common desktop), where that
// window is 1024 x 768, unless the command line names another. The output names the window's
// size, the processors the bench may use and the load average at its start and end.
//
// The peer is the same screen playing the same 30 seconds of the take at the video's frame step
// without exporting: the ratio of the frame times says what exporting adds. The two sides run in
// turns (AVI export, peer, 3GP export, peer) for several rounds; each round prints its figures,
// then the medians and the per-pair ratios are printed. Each frame is finished as a window's
// present finishes it, on both sides. Read-back is the time spent asking for the main view's
// picture and taking it a frame later (asking waits for the software rasteriser to finish the
// main view); encoding is the video module's time.
//
//   bench_export_take [rounds [WIDTHxHEIGHT]]   (default 5 rounds, a 1280x1024 desktop)
//
// The demo data tree is generated into a temporary folder first; the videos go to a videos
// folder under it.
#include "app/export/exportsettings.h"
#include "app/pages/exportvideopage.h"
#include "bench/benchhost.h"
#include "bench/benchstats.h"
#include "bench/benchsupport.h"
#include "platform/window/messagepump.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::Median;
using bench::Seconds;

constexpr int kDefaultRounds = 5;
constexpr int kDesktopWidth = 1280;
constexpr int kDesktopHeight = 1024;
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

// The centre of the screen's Export button, from the screen's own button table and layout.
bool ExportButtonCentre(const ExportVideoPage& page, int& x, int& y)
{
    for (const PageButton& button : page.ButtonTable())
        if (button.id == ExportVideoPage::kExport)
            if (const ozmLayoutRect* r = page.layout.GetRect(button.colour, button.region)) {
                x = (r->left + r->right) / 2;
                y = (r->top + r->bottom) / 2;
                return true;
            }
    return false;
}

// The mouse events' times: far enough apart that no two clicks make a double click.
uint32_t gMouseMs = 1000;

// One export as the user makes it: the format picked, the range from the start, the pointer over
// Export and its button pressed, then the clock runs from the button's release to the frame
// that closes the file. No frames when the click did not start an export.
Side Export(bench::Program& program, ExportVideoPage& page, bool threeGp)
{
    page.mpeg4Chosen = !threeGp;
    page.threeGpChosen = threeGp;
    page.start = 0.0f;
    page.end = 1.0f;
    page.SeekSongFraction(0.0f);
    program.Tick(); // the range limit cuts the end to 30 s
    Side r;
    int x = 0, y = 0;
    if (!ExportButtonCentre(page, x, y))
        return r;
    platform::InjectMouseMove(x, y);
    program.Tick();
    platform::InjectMouseButton(platform::MouseButton::Left, true, x, y, gMouseMs += 1000);
    program.Tick();

    MakerApp& app = program.app;
    const auto start = Clock::now();
    platform::InjectMouseButton(platform::MouseButton::Left, false, x, y, gMouseMs += 100);
    // A button takes its click as it is drawn, and the screen acts on it in the next frame's input.
    constexpr int kClickFrames = 4;
    bool started = false;
    auto closed = start;
    for (;;) {
        program.clock->AdvanceMilliseconds(bench::Program::kStepMs);
        app.Frame();
        started = started || page.exporting;
        closed = Clock::now(); // the file is closed in the input pass of the frame that ends the export
        app.Render();
        bench::FinishFrame();
        ++r.frames;
        if (started ? !page.exporting : r.frames >= kClickFrames)
            break;
    }
    if (!started) {
        r.frames = 0;
        return r;
    }
    r.wall = Seconds(start, closed);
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

    int desktopWidth = kDesktopWidth, desktopHeight = kDesktopHeight;
    if (argc > 2 && (std::sscanf(argv[2], "%dx%d", &desktopWidth, &desktopHeight) != 2 || desktopWidth <= 0 ||
                     desktopHeight <= 0)) {
        std::fprintf(stderr, "bench_export_take: the desktop size is WIDTHxHEIGHT, not %s\n", argv[2]);
        return 1;
    }
    const std::string conditions = bench::Conditions();

    bench::Program program;
    program.system.desktopWidth = desktopWidth;
    program.system.desktopHeight = desktopHeight;
    program.system.windowWidth = program.system.windowHeight = 0;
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

    std::printf("bench_export_take: %s at the start\n", conditions.c_str());
    std::printf(
        "export screen at %d x %d (the program's window for a %d x %d desktop), demo take (%d scenes), song "
        "%.1f s; %d rounds of AVI export, peer, 3GP export, peer; each export timed from the click on Export "
        "to the file closed\n",
        app.engine.backBufferWidth, app.engine.backBufferHeight, desktopWidth, desktopHeight,
        app.project.sceneCount, app.music.GetLength(1.0f), rounds);
    Format formats[] = {{"AVI", false, {}, {}}, {"3GP", true, {}, {}}};
    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d:", round);
        for (Format& f : formats) {
            // The videos of a round replace those of the last.
            for (const auto& entry : std::filesystem::directory_iterator(videos))
                if (entry.path().extension() == (f.threeGp ? ".3gp" : ".avi"))
                    std::filesystem::remove(entry.path());
            const Side e = Export(program, *page, f.threeGp);
            if (e.frames == 0 || e.videoSeconds <= 0.0) {
                std::fprintf(stderr, "\nbench_export_take: the click on Export wrote no %s video %s\n",
                             f.name, page->errorText.c_str());
                return 1;
            }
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
    std::printf("medians of %d rounds, %d x %d window, %s at the end:\n", rounds, app.engine.backBufferWidth,
                app.engine.backBufferHeight, bench::Conditions().c_str());
    for (const Format& f : formats)
        PrintMedians(f);
    for (const auto& entry : std::filesystem::directory_iterator(videos))
        std::printf("  wrote %s (%ju bytes)\n", entry.path().filename().c_str(),
                    static_cast<uintmax_t>(std::filesystem::file_size(entry.path())));
    program.Finish();
    return 0;
}

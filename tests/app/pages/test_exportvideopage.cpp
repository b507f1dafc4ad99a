// The export screen on the demo tree: the capture trimming, file names and range limit as
// tables; then the screen itself: names in a videos folder that already holds videos, no free
// name, two exports of one take giving the same pictures, the range limit when the end point
// is dragged, the badge's four seconds, F10 without a finished export, a song with no sound,
// and the way back to the screen that opened it.
#include "app/export/exportsettings.h"
#include "app/export/exporttestsupport.h"
#include "app/exportscreenfixture.h"
#include "app/pages/playvideopage.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/input/keyboard.h"
#include "testsupport/pictureoutput.h"
#include "tools/generatedtree.h"

#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zmtest {
namespace {

namespace fs = std::filesystem;

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kYellow{1.0f, 1.0f, 0.0f, 1.0f};
const ozmLayoutColour kRed{1.0f, 0.0f, 0.0f, 1.0f};
const ozmLayoutColour kCyan{0.5f, 1.0f, 1.0f, 1.0f};
constexpr int k3gp = 1, kStartPoint = 2, kMyVideos = 3, kExport = 4, kEndPoint = 5, kBack = 7;
constexpr int kTimeBar = 2;

TEST(ExportTables, CaptureTrimmingKeepsTheCentreAtTheCapturesShape)
{
    struct Case {
        ViewRect view;
        CaptureSize capture;
        ViewRect trimmed;
    } cases[] = {
        {{0, 0, 800, 480}, {320, 240}, {80, 0, 640, 480}},    // too wide: the sides go
        {{10, 20, 640, 480}, {320, 240}, {10, 20, 640, 480}}, // already 4:3
        {{12, 52, 424, 318}, {320, 240}, {12, 52, 424, 318}}, // the demo screen's main view
        {{0, 0, 320, 480}, {320, 240}, {0, 120, 320, 240}},   // too tall: top and bottom go
        {{0, 0, 800, 600}, {720, 480}, {0, 33, 800, 533}},    // 3:2
    };
    for (const Case& c : cases) {
        const ViewRect r = TrimToAspect(c.view, c.capture.width, c.capture.height);
        EXPECT_EQ(r.x, c.trimmed.x);
        EXPECT_EQ(r.y, c.trimmed.y);
        EXPECT_EQ(r.width, c.trimmed.width);
        EXPECT_EQ(r.height, c.trimmed.height);
    }
}

TEST(ExportTables, NamePickingTakesTheFirstFreeNumber)
{
    TempDir folder;
    const std::string base = folder.Path().string();
    EXPECT_EQ(PickVideoName(base, "avi"), base + "/zelvomaker001.avi");
    std::ofstream(folder / "zelvomaker001.avi") << "x";
    std::ofstream(folder / "zelvomaker002.avi") << "x";
    EXPECT_EQ(PickVideoName(base, "avi"), base + "/zelvomaker003.avi");
    EXPECT_EQ(PickVideoName(base, "3gp"), base + "/zelvomaker001.3gp") << "each format counts its own files";
    for (int n = 3; n <= 99; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "zelvomaker%03d.avi", n);
        std::ofstream(folder / name) << "x";
    }
    EXPECT_EQ(PickVideoName(base, "avi"), "") << "001 to 099 taken: no name";
    EXPECT_EQ(PickVideoName("", "avi"), "") << "no videos folder: no name";
}

TEST(ExportTables, RangeIsCutToThirtySeconds)
{
    struct Case {
        const char* what;
        ExportRange range;
        float songLength;
        bool endDragged;
        ExportRange limited;
    } cases[] = {
        {"200 s song, whole range", {0.0f, 1.0f}, 200.0f, false, {0.0f, 0.15f}},
        {"200 s song, end dragged: the start follows", {0.0f, 1.0f}, 200.0f, true, {0.85f, 1.0f}},
        {"from the middle", {0.5f, 1.0f}, 200.0f, false, {0.5f, 0.65f}},
        {"exactly 30 s stays", {0.25f, 0.75f}, 60.0f, false, {0.25f, 0.75f}},
        {"short song stays", {0.0f, 1.0f}, 20.0f, true, {0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExportRange r = LimitRange(c.range, c.songLength, c.endDragged);
        EXPECT_NEAR(r.start, c.limited.start, 1e-5f);
        EXPECT_NEAR(r.end, c.limited.end, 1e-5f);
    }
}

class ExportPageTest : public ExportScreenTest {
protected:
    void SetUp() override
    {
        ExportScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        Enter(kExportVideoPage);
        page = Exporter();
        ASSERT_NE(page, nullptr);
    }
    // Sets the end point at the given second and exports to it.
    void ExportUpTo(float endSeconds)
    {
        Click(kGrey, kEndPoint);
        SetPoint(endSeconds);
        ExportToTheEnd();
    }
    std::array<int, 3> RegionColour(const ozmLayoutColour& key, int n)
    {
        int width = 0, height = 0;
        const std::vector<uint8_t> bgra = ReadFrame(width, height);
        const ozmLayoutRect* r = page->layout.GetRect(key, n);
        long sum[3] = {};
        long count = 0;
        for (int y = r->top; y <= r->bottom; ++y)
            for (int x = r->left; x <= r->right; ++x, ++count)
                for (int c = 0; c < 3; ++c)
                    sum[c] += bgra[(static_cast<size_t>(y) * width + x) * 4 + 2 - c];
        return {static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count),
                static_cast<int>(sum[2] / count)};
    }

    ExportVideoPage* page = nullptr;
};

TEST_F(ExportPageTest, TheScreenWhileExportingShowsTheProgressAndOnlyBack)
{
    EXPECT_TRUE(page->mpeg4Chosen);
    EXPECT_TRUE(page->startSelected);
    EXPECT_FLOAT_EQ(page->start, 0.0f);
    EXPECT_NEAR(page->end * SongLength(), std::min(SongLength(), kMaxExportSeconds), 0.01f)
        << "the range starts as the whole song, cut to 30 s";
    int width = 0, height = 0;
    std::vector<uint8_t> frame = ReadFrame(width, height);
    WritePng(OutputPath("export_screen_idle.png"), frame.data(), width, height);

    Click(kGrey, kEndPoint);
    SetPoint(2.0f);
    Click(kGrey, kExport);
    ASSERT_TRUE(page->exporting);
    EXPECT_EQ(page->statusText, "Saving: zelvomaker001.avi");
    Step(12);
    frame = ReadFrame(width, height);
    WritePng(OutputPath("export_screen_exporting.png"), frame.data(), width, height);
    EXPECT_TRUE(page->exporting);
    {
        // The progress line, white at the top left, keeps off the window's edge by the margin of
        // the screen's other lines.
        int lit = 0, leftmost = width;
        for (int y = 16; y < 48; ++y)
            for (int x = 0; x < width / 2; ++x) {
                const uint8_t* p = &frame[(static_cast<size_t>(y) * width + x) * 4];
                if (p[0] > 200 && p[1] > 200 && p[2] > 200) {
                    ++lit;
                    leftmost = std::min(leftmost, x);
                }
            }
        EXPECT_GT(lit, 200) << "the progress line is drawn";
        EXPECT_GE(leftmost, MenuPage::kNoticeMargin);
    }
    EXPECT_FALSE(page->pageButtons[ExportVideoPage::kExport].valid &&
                 page->pageButtons[ExportVideoPage::kExport].hovered);
    // Only Back acts while exporting: the other buttons are neither drawn nor clicked.
    Click(kGrey, k3gp);
    EXPECT_TRUE(page->mpeg4Chosen);
    EXPECT_TRUE(page->exporting);
    for (int i = 0; i < 200 && page->exporting; ++i)
        Step();
    ASSERT_FALSE(page->exporting);
    EXPECT_EQ(exporttest::ProbeStream((videos / "zelvomaker001.avi").string(), "v")["nb_read_frames"], "48");
}

TEST_F(ExportPageTest, NamesFollowTheVideosAlreadyInTheFolder)
{
    std::ofstream(videos / "zelvomaker001.avi") << "an older video";
    std::ofstream(videos / "zelvomaker002.avi") << "an older video";
    ExportUpTo(0.5f);
    EXPECT_EQ(page->exportPath, (videos / "zelvomaker003.avi").string());
    EXPECT_TRUE(fs::exists(videos / "zelvomaker003.avi"));
    Click(kGrey, k3gp);
    ExportToTheEnd();
    EXPECT_EQ(page->exportPath, (videos / "zelvomaker001.3gp").string());
    EXPECT_TRUE(fs::exists(videos / "zelvomaker001.3gp"));
}

TEST_F(ExportPageTest, WithoutAFreeNameNothingIsExported)
{
    for (int n = 1; n <= 99; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "zelvomaker%03d.avi", n);
        std::ofstream(videos / name) << "an older video";
    }
    const size_t before = Videos().size();
    Click(kGrey, kEndPoint);
    SetPoint(0.5f);
    Click(kGrey, kExport);
    Step(3);
    EXPECT_FALSE(page->exporting);
    EXPECT_EQ(page->errorText, ExportVideoPage::kNoNameText);
    EXPECT_FALSE(page->BadgeShown());
    EXPECT_EQ(Videos().size(), before);
    int width = 0, height = 0;
    const std::vector<uint8_t> frame = ReadFrame(width, height);
    WritePng(OutputPath("export_screen_no_name.png"), frame.data(), width, height);
}

// An export that cannot be made says why on the screen, with the folder: no user folder (no
// HOME), a folder that cannot be written, a full disk. The last two are small file systems of
// their own, mounted where the system lets the tests mount.
TEST_F(ExportPageTest, AFailedExportNamesItsCause)
{
    Click(kGrey, kEndPoint);
    SetPoint(2.0f);
    {
        SCOPED_TRACE("no HOME");
        const std::string home = std::getenv("HOME");
        unsetenv("HOME");
        Click(kGrey, kExport);
        Step(2);
        setenv("HOME", home.c_str(), 1);
        EXPECT_FALSE(page->exporting);
        EXPECT_EQ(page->errorText, ExportVideoPage::kNoFolderText);
    }
    struct Case {
        const char* what;
        unsigned long flags;
        const char* options;
        const char* says; // then the folder
    } cases[] = {
        {"read-only folder", MS_RDONLY, "size=1m", "Export failed: cannot write in "},
        {"full disk", 0, "size=16k", "Export failed: the disk is full ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = fs::path(home->Path()) / "small disk";
        fs::create_directories(folder);
        if (mount("tmpfs", folder.c_str(), "tmpfs", c.flags, c.options) != 0)
            GTEST_SKIP() << "no file system can be mounted here: " << std::strerror(errno);
        // Unmounted however the case ends, so no mount outlives the test.
        const std::unique_ptr<const fs::path, void (*)(const fs::path*)> mounted(
            &folder, [](const fs::path* f) { umount2(f->c_str(), MNT_DETACH); });
        SetVideosFolder(folder);
        Click(kGrey, kExport);
        for (int i = 0; i < 200 && page->exporting; ++i)
            Step();
        EXPECT_FALSE(page->exporting);
        EXPECT_EQ(page->errorText.rfind(c.says + folder.string(), 0), 0u) << page->errorText;
        EXPECT_FALSE(page->BadgeShown());
        EXPECT_TRUE(fs::is_empty(folder)) << "no file was left";
        int width = 0, height = 0;
        const std::vector<uint8_t> frame = ReadFrame(width, height);
        WritePng(OutputPath(std::string("export_failed_") + (c.flags ? "readonly" : "full") + ".png"),
                 frame.data(), width, height);
        SetVideosFolder(videos);
    }
}

// A hand-off that cannot start, or whose tool ends with a failure, is named on the screen with
// the videos folder (and for mail the file); the screen never waits for the tool.
TEST_F(ExportPageTest, AFailedHandOffIsNamedOnTheScreen)
{
    ExportUpTo(0.5f);
    ASSERT_TRUE(fs::exists(videos / "zelvomaker001.avi"));
    const std::string noFileManager = "No file manager opened the videos folder " + videos.string();
    const std::string noMail =
        "No mail program took the video zelvomaker001.avi; it is in " + videos.string();
    const fs::path go = stubs / "go";
    // A tool that ends with the given status once the test lets it.
    const auto tool = [&](const std::string& name, int exitStatus) {
        std::ofstream(stubs / name) << "#!/bin/sh\nwhile [ ! -e '" << go.string()
                                    << "' ]; do sleep 0.01; done\nexit " << exitStatus << "\n";
        fs::permissions(stubs / name, fs::perms::owner_all);
    };
    // Red pixels where the notes stand: under the badge's region and right of its left edge, clear
    // of the main view, whose animated scene would make the count depend on the frame drawn.
    const ozmLayoutRect* badge = page->layout.GetRect(kRed, 0);
    ASSERT_NE(badge, nullptr);
    const auto redPixels = [&] {
        int width = 0, height = 0, red = 0;
        const std::vector<uint8_t> frame = ReadFrame(width, height);
        for (int y = std::max(badge->bottom, 0); y < height; ++y)
            for (int x = std::max(badge->left, 0); x < width; ++x) {
                const uint8_t* p = &frame[(static_cast<size_t>(y) * width + x) * 4];
                red += p[2] > 150 && p[2] > p[1] + 60 && p[2] > p[0] + 60;
            }
        return red;
    };
    const int before = redPixels();
    struct Case {
        const char* what;
        int exitStatus; // -1: the tool is not there at all
        bool mail;
        std::string shown;
    } cases[] = {
        {"file manager that finds nothing to open with", 3, false, noFileManager},
        {"file manager that opens the folder", 0, false, ""},
        {"mail program that fails", 5, true, noMail},
        {"no file manager", -1, false, noFileManager},
        {"no mail program", -1, true, noMail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = c.mail ? "xdg-email" : "xdg-open";
        fs::remove(go);
        if (c.exitStatus >= 0) {
            tool(name, c.exitStatus);
        } else {
            fs::remove(stubs / name);
            setenv("PATH", stubs.c_str(), 1);
        }
        if (c.mail)
            Key(platform::VK_F1 + 9);
        else
            Click(kGrey, kMyVideos);
        Step(2);
        if (c.exitStatus >= 0) {
            EXPECT_EQ(page->handoffText, "") << "nothing is known while the tool runs";
            std::ofstream(go) << "go";
            for (int i = 0; i < 500 && page->handoffPid >= 0; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                Step();
            }
        }
        Step();
        EXPECT_EQ(page->handoffText, c.shown);
        if (!c.shown.empty()) {
            EXPECT_GT(redPixels(), before + 100) << "the line is drawn";
            int width = 0, height = 0;
            const std::vector<uint8_t> frame = ReadFrame(width, height);
            WritePng(OutputPath(std::string("handoff_failed_") + (c.mail ? "mail" : "folder") + ".png"),
                     frame.data(), width, height);
        }
        setenv("PATH", (stubs.string() + ":" + previousPath).c_str(), 1);
    }
}

// The export screen over a data tree of its own: the generated one without some of its files,
// with what the test's WriteFiles adds.
class ExportInOwnTreeTest : public ExportScreenTest {
protected:
    explicit ExportInOwnTreeTest(std::set<std::string> without) : without_(std::move(without)) {}
    virtual void WriteFiles() {}

    void SetUp() override
    {
        linked = std::make_unique<TempDir>();
        tree = linked->Path() / "tree";
        LinkTreeWithout(GeneratedTree(), tree, without_);
        WriteFiles();
        ExportScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        Enter(kExportVideoPage);
    }
    std::unique_ptr<TempDir> linked;

private:
    std::set<std::string> without_;
};

// Without its song the export screen names the song's files, and so does an export started there.
class ExportWithoutSongTest : public ExportInOwnTreeTest {
protected:
    ExportWithoutSongTest() : ExportInOwnTreeTest({"sounds"}) {}
};

TEST_F(ExportWithoutSongTest, TheSongIsNamedMissing)
{
    const std::string names = "sounds/music04.wav, .mp3 or .snd";
    ExportVideoPage* page = Exporter();
    Step();
    EXPECT_EQ(page->missingFiles, std::vector<std::string>{names});
    Click(kGrey, kExport);
    Step(2);
    EXPECT_FALSE(page->exporting);
    EXPECT_EQ(page->errorText, "Export failed: the song " + names + " is missing");
    EXPECT_TRUE(Videos().empty());
    int width = 0, height = 0;
    const std::vector<uint8_t> frame = ReadFrame(width, height);
    WritePng(OutputPath("export_screen_no_song.png"), frame.data(), width, height);
}

// A song that is only a WAV header: the screen opens on it and plays nothing, and an export names
// the song as having no sound instead of writing a video without pictures and calling it done.
class ExportOfASoundlessSongTest : public ExportInOwnTreeTest {
protected:
    ExportOfASoundlessSongTest() : ExportInOwnTreeTest({"sounds/music04.mp3"}) {}
    void WriteFiles() override
    {
        exporttest::WriteToneWav((tree / "sounds/music04.wav").string(), 0.0, 44100, 2, 440.0);
    }
};

TEST_F(ExportOfASoundlessSongTest, TheExportSaysTheSongHasNoSoundAndLeavesNoFile)
{
    ExportVideoPage* page = Exporter();
    ASSERT_TRUE(OnExportScreen());
    Step();
    EXPECT_EQ(SongLength(), 0.0f);
    Click(kGrey, kExport);
    for (int i = 0; i < 200 && page->exporting; ++i)
        Step();
    EXPECT_FALSE(page->exporting);
    EXPECT_EQ(page->errorText, "Export failed: the song sounds/music04.wav has no sound");
    EXPECT_FALSE(page->BadgeShown()) << "the screen says the export is done";
    EXPECT_TRUE(Videos().empty());
    int width = 0, height = 0;
    const std::vector<uint8_t> frame = ReadFrame(width, height);
    WritePng(OutputPath("export_screen_soundless_song.png"), frame.data(), width, height);
}

TEST_F(ExportPageTest, TwoExportsOfTheSameTakeHaveTheSamePictures)
{
    ExportUpTo(1.0f);
    Click(kGrey, kStartPoint);
    ExportToTheEnd();
    for (const char* name : {"zelvomaker001.avi", "zelvomaker002.avi"})
        fs::copy_file(videos / name, OutputPath(std::string("same_take_") + name),
                      fs::copy_options::overwrite_existing);
    const auto first = PictureChecksums((videos / "zelvomaker001.avi").string());
    const auto second = PictureChecksums((videos / "zelvomaker002.avi").string());
    ASSERT_EQ(first.size(), 24u);
    EXPECT_EQ(first, second);
}

TEST_F(ExportPageTest, DraggingTheEndPointFarOutMovesTheStartAlong)
{
    ASSERT_GT(SongLength(), 40.0f) << "the demo song is long enough for the limit";
    SetPoint(5.0f);
    EXPECT_NEAR(page->start * SongLength(), 5.0f, 0.05f);
    Click(kGrey, kEndPoint);
    EXPECT_TRUE(page->endSelected);
    // Drag the thumb to the far right of the bar.
    int x = 0, y = 0;
    ASSERT_TRUE(Centre(kYellow, kTimeBar, x, y));
    const int thumbX = (page->timeBar.thumb.left + page->timeBar.thumb.right) / 2;
    MoveMouse(thumbX, y);
    Step();
    MouseDown(mouseX, mouseY);
    Step();
    for (int k = 1; k <= 10; ++k) {
        MoveMouse(thumbX + (page->timeBar.track.right + 40 - thumbX) * k / 10, y);
        Step();
    }
    const float length = SongLength();
    EXPECT_GT(page->end * length, 35.0f);
    EXPECT_NEAR((page->end - page->start) * length, kMaxExportSeconds, 0.05f) << "the start follows the end";
    ReleaseMouse();

    // The start point moved past the end takes the end along.
    Click(kGrey, kStartPoint);
    SetPoint(page->end * length + 2.0f);
    EXPECT_NEAR(page->end, page->start, 1e-6f);
}

// The start point moved onto the end point (or the end point back onto the start) leaves no
// time to export: the export says so and leaves no file, and no badge says it is done.
TEST_F(ExportPageTest, AnEmptyRangeIsRefusedAndLeavesNoFile)
{
    SetPoint(5.0f);
    Click(kGrey, kEndPoint);
    SetPoint(4.0f);
    ASSERT_EQ(page->end, page->start) << "an end point moved before the start stops at it";
    Click(kGrey, kExport);
    for (int i = 0; i < 200 && page->exporting; ++i)
        Step();
    EXPECT_FALSE(page->exporting);
    EXPECT_EQ(page->errorText, ExportVideoPage::kEmptyRangeText);
    EXPECT_FALSE(page->BadgeShown());
    EXPECT_TRUE(Videos().empty()) << "no file was left";
}

TEST_F(ExportPageTest, TheBadgeShowsForFourSecondsAfterACompleteExport)
{
    const std::array<int, 3> without = RegionColour(kRed, 0);
    ExportUpTo(0.5f);
    EXPECT_TRUE(page->BadgeShown());
    const std::array<int, 3> with = RegionColour(kRed, 0);
    int width = 0, height = 0;
    const std::vector<uint8_t> frame = ReadFrame(width, height);
    WritePng(OutputPath("export_screen_badge.png"), frame.data(), width, height);
    EXPECT_GT(
        std::abs(with[0] - without[0]) + std::abs(with[1] - without[1]) + std::abs(with[2] - without[2]), 20)
        << "the badge is drawn in its region";
    Step(4000 / kStepMs + 2);
    EXPECT_FALSE(page->BadgeShown());
    const std::array<int, 3> after = RegionColour(kRed, 0);
    EXPECT_EQ(after, without) << "the badge is gone after four seconds";
}

// The main loop's pause between frames, on a clock that only the pauses move: the export
// screen's frames are paced to the display until an export starts, and follow each other at
// once, with presents that do not wait for the display, while it runs.
TEST_F(ExportPageTest, AnExportsFramesAreNotPaced)
{
    double now = 0.0, paused = 0.0;
    int waits = 0;
    app->pacer.now = [&] { return now; };
    app->pacer.sleep = [&](double seconds) {
        paused += seconds;
        now += seconds;
    };
    app->pacer.waitEvent = [&](int) { ++waits; };
    gfx::Device* device = app->engine.Device() ? app->engine.Device()->Gfx() : nullptr;
    ASSERT_NE(device, nullptr);
    // The pauses after the next frames of the main loop.
    const auto pausesOver = [&](int frames) {
        paused = 0.0;
        for (int i = 0; i < frames; ++i) {
            Step();
            app->PaceFrame();
        }
        return paused;
    };
    const double slot = ozmFramePacer::kFrameSeconds;
    EXPECT_GE(pausesOver(6), 5 * slot - 1e-9) << "the screen plays its main view at the display's pace";
    EXPECT_EQ(device->GetPresentParameters().PresentationInterval, gfx::D3DPRESENT_INTERVAL_DEFAULT)
        << "its presents wait for the display";

    Click(kGrey, kEndPoint);
    SetPoint(3.0f);
    Click(kGrey, kExport);
    ASSERT_TRUE(page->exporting);
    EXPECT_EQ(pausesOver(12), 0.0) << "an export runs as fast as it can";
    EXPECT_EQ(device->GetPresentParameters().PresentationInterval, gfx::D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_TRUE(page->exporting);

    Key(platform::VK_ESCAPE);
    ASSERT_FALSE(page->exporting);
    EXPECT_GE(pausesOver(6), 5 * slot - 1e-9) << "paced again after the export";
    EXPECT_EQ(device->GetPresentParameters().PresentationInterval, gfx::D3DPRESENT_INTERVAL_DEFAULT);
    EXPECT_EQ(waits, 0) << "the screen always draws: it never waits for input";
}

TEST_F(ExportPageTest, F10MailsOnlyAFinishedExportThatStillExists)
{
    // Nothing exported: F10 starts nothing (the file-manager stub, started after it, is
    // seen first and alone).
    Key(platform::VK_F1 + 9);
    Click(kGrey, kMyVideos);
    ASSERT_FALSE(StubArguments("xdg-open").empty());
    EXPECT_FALSE(fs::exists(stubs / "xdg-email.args"));
    fs::remove(stubs / "xdg-open.args");

    ExportUpTo(0.5f);
    const fs::path video = videos / "zelvomaker001.avi";
    ASSERT_TRUE(fs::exists(video));
    fs::remove(video);
    Key(platform::VK_F1 + 9);
    Click(kGrey, kMyVideos);
    ASSERT_FALSE(StubArguments("xdg-open").empty());
    EXPECT_FALSE(fs::exists(stubs / "xdg-email.args")) << "a deleted export is not mailed";
}

TEST_F(ExportPageTest, EscapeDuringAnExportStopsItAndLeavesNoFile)
{
    Click(kGrey, kEndPoint);
    SetPoint(10.0f);
    Click(kGrey, kExport);
    Step(5);
    ASSERT_TRUE(page->exporting);
    ASSERT_TRUE(fs::exists(videos / "zelvomaker001.avi"));
    Key(platform::VK_ESCAPE);
    EXPECT_FALSE(page->exporting);
    EXPECT_FALSE(fs::exists(videos / "zelvomaker001.avi"));
    EXPECT_TRUE(OnExportScreen());
    EXPECT_FALSE(page->BadgeShown());
    // A second Escape leaves the screen.
    Key(platform::VK_ESCAPE);
    EXPECT_FALSE(OnExportScreen());
}

TEST_F(ExportPageTest, BackReturnsToTheScreenThatOpenedIt)
{
    ASSERT_TRUE(app->project.SaveTake(1));
    struct Case {
        const char* what;
        int from;
        ozmLayoutColour key;
        int region;
        int cameFrom;
    } cases[] = {
        {"load screen's export of slot 1", kLoadVideoPage, kYellow, 0, ExportVideoPage::kFromLoad},
        {"play screen's small export", kPlayVideoPage, kCyan, 1, ExportVideoPage::kFromPlay},
        {"save screen's export", kSaveVideoPage, kGrey, 7, ExportVideoPage::kFromSave},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Enter(c.from);
        Click(c.key, c.region);
        Step();
        ASSERT_TRUE(OnExportScreen());
        EXPECT_EQ(page->cameFrom, c.cameFrom);
        Click(kGrey, kBack);
        Step();
        EXPECT_EQ(app->current, app->pages[c.from]);
    }
}

} // namespace
} // namespace zmtest

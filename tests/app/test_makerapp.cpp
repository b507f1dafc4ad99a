/*
 * Checks the program's start and shutdown over fake graphics and window systems: choosing standard
 * display modes and window sizes from the desktop, reading the two tuning files into process-wide
 * globals, running frames until a close message, failing when no window or device can be had, and
 * creating the user's videos folder. RunProgram drives the whole program and calls the test's
 * lambda once per frame with the app and the frame number, so tests steer keys and close the
 * window from inside it. Tests that change the current folder, environment variables or tuning
 * globals put them back, since the whole test process shares them.
 */
#include "app/files/tuningfiles.h"
#include "app/files/userfolder.h"
#include "app/makerapp.h"
#include "engine/core/ozmanimset.h"
#include "engine/core/ozmanimtrack.h"
#include "engine/core/ozmfile.h"
#include "engine/gui/ozmstatspanels.h"
#include "engine/load/ozmloader.h"
#include "engine/load/ozmmodelwriter.h"
#include "load/modeltestsupport.h"

#include "testsupport/fakedisplay.h"
#include "testsupport/specialfiles.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The cases pin the edges: one pixel less than 2560 wide drops the index from 16 to 14, 1600x1199
// gives the same 10 as 1920x1080, and anything below 640x480, down to 0x0, gives 0.
TEST(FindStandardModeIndex, LargestStandardSizeThatFits)
{
    struct Case {
        int width, height, index;
    } cases[] = {{2560, 1600, 16}, {2559, 1600, 14}, {1920, 1080, 10}, {1727, 971, 7},
                 {1343, 755, 3},   {960, 540, 2},    {640, 480, 2},    {639, 480, 1},
                 {100, 100, 0},    {0, 0, 0},        {1600, 1199, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(FindStandardModeIndex(c.width, c.height), c.index) << c.width << "x" << c.height;
}

TEST(ConfigureDisplay, WindowSizesComeFromTheDesktop)
{
    struct Case {
        int desktopWidth, desktopHeight, small, medium, large;
    } cases[] = {
        {640, 480, 0, 0, 1},     // 320x240, 448x336, 575x431
        {1920, 1080, 2, 3, 7},   // 960x540, 1343x755, 1727x971
        {2560, 1600, 5, 10, 14}, // 1280x800, 1791x1119, 2303x1439
        {1600, 1200, 3, 5, 7},   // 0.7 x 1600 is 1119, so 1120x840 never fits
    };
    // Each expected mode is what FindStandardModeIndex gives for the window size in the case's
    // comment: on 1920x1080 the windows of 960x540, 1343x755 and 1727x971 give 2, 3 and 7, as in
    // the test above.
    for (const Case& c : cases) {
        zmtest::FakeWindowSystem windows;
        windows.desktopWidth = c.desktopWidth;
        windows.desktopHeight = c.desktopHeight;
        MakerApp app;
        app.engine.SetWindowSystem(&windows);
        ozmDisplaySettings s;
        EXPECT_TRUE(app.ConfigureDisplay(s, true));
        EXPECT_EQ(s.smallWindowMode, c.small) << c.desktopWidth;
        EXPECT_EQ(s.mediumWindowMode, c.medium) << c.desktopWidth;
        EXPECT_EQ(s.largeWindowMode, c.large) << c.desktopWidth;
        // Apart from the three window modes, every desktop must yield these same fixed settings.
        EXPECT_EQ(s.mode, -4);
        EXPECT_EQ(s.adapter, -1);
        EXPECT_EQ(s.device, -1);
        EXPECT_EQ(s.preferredModeIndex, 5);
        EXPECT_EQ(s.preferredColourBits, 32);
        EXPECT_EQ(s.minColourBits, 24);
        EXPECT_TRUE(app.engine.lockableBackBuffer);
        EXPECT_EQ(app.engine.options.depthBits, 24);
    }
}

// Runs in a fresh current folder and puts the old one back.
class TuningFilesTest : public ::testing::Test {
protected:
    // dir_ is declared before old_, so the temporary folder exists before the old current folder
    // is recorded and the process moves into it.
    TuningFilesTest() : old_(std::filesystem::current_path()) { std::filesystem::current_path(dir_.Path()); }
    // The body runs before dir_ is destroyed, so the temporary folder is left before it is
    // removed.
    ~TuningFilesTest() override { std::filesystem::current_path(old_); }

    zmtest::TempDir dir_;
    std::filesystem::path old_;
};

TEST_F(TuningFilesTest, StepAndOffsetFromTheTwoFiles)
{
    // Both files receive the same text, so each case checks both readings: 0 or -5 leaves the step
    // at 1 but sets the offset, text that is no number keeps both defaults, and blanks and a CRLF
    // around 7 are tolerated.
    struct Case {
        const char* text; // null: no file
        int step, offset;
    } cases[] = {
        {nullptr, 1, 0}, {"0", 1, 0}, {"-5", 1, -5}, {"3", 3, 3}, {"abc", 1, 0}, {"  7\r\n", 7, 7},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("AnimsSteps.txt");
        std::filesystem::remove("MusicSync.txt");
        if (c.text) {
            zmtest::WriteText("AnimsSteps.txt", c.text);
            zmtest::WriteText("MusicSync.txt", c.text);
        }
        // Reset before each read so a value left by the previous case cannot pass for the default.
        gAnimKeyStep = 1;
        gMusicSyncOffset = 0;
        ReadTuningFiles();
        EXPECT_EQ(gAnimKeyStep, c.step) << (c.text ? c.text : "(missing)");
        EXPECT_EQ(gMusicSyncOffset, c.offset) << (c.text ? c.text : "(missing)");
    }
    // Reset again because the globals outlive this test.
    gAnimKeyStep = 1;
    gMusicSyncOffset = 0;
}

// A tuning file that is a FIFO or a device is no tuning file: the start goes on at once with
// the defaults instead of waiting for a writer or reading for ever.
TEST_F(TuningFilesTest, FilesThatAreNotRegularAreLeftAlone)
{
    ASSERT_TRUE(zmtest::MakeFifo("AnimsSteps.txt"));
    // The symlink makes MusicSync.txt a device that yields zeros without end.
    std::filesystem::create_symlink("/dev/zero", "MusicSync.txt");
    gAnimKeyStep = 1;
    gMusicSyncOffset = 0;
    // Besides finishing without a writer on the FIFO, the read must leave both defaults in place.
    EXPECT_TRUE(zmtest::FinishesWithoutWriter("AnimsSteps.txt", [] { ReadTuningFiles(); }));
    EXPECT_EQ(gAnimKeyStep, 1);
    EXPECT_EQ(gMusicSyncOffset, 0);
}

// The whole program over a fake machine.
class ProgramTest : public ::testing::Test {
protected:
    // One adapter with four modes; the large window is later expected at 1280x960.
    ProgramTest() { gfxSystem.AddAdapter({{640, 480}, {800, 600}, {1024, 768}, {1280, 960}}); }

    zmtest::FakeGraphicsSystem gfxSystem;
    zmtest::FakeWindowSystem windows;
};

TEST_F(ProgramTest, RunsFramesUntilTheWindowIsClosed)
{
    int frames = 0;
    bool sawDevice = false;
    // ASSERT_LT returns only from the lambda, so the loop itself must still end through the close
    // message.
    RunProgram(&gfxSystem, &windows, [&](MakerApp& app, int frame) {
        frames = frame + 1;
        sawDevice = sawDevice || app.engine.HasDevice();
        EXPECT_EQ(gMakerApp, &app);
        EXPECT_EQ(app.maxSceneLights, 5);
        // Posted during frame 2, the close is seen by the pump of the next frame, so frames 0 to 3
        // run.
        if (frame == 2)
            windows.Post(OZM_WM_CLOSE);
        ASSERT_LT(frame, 10) << "the loop did not end";
    });
    EXPECT_EQ(frames, 4) << "three frames, then the one whose pump saw the quit message";
    EXPECT_TRUE(sawDevice);
    EXPECT_EQ(windows.title, "ZelvoMaker");
    EXPECT_TRUE(windows.iconSet);
    EXPECT_EQ(windows.windowsDestroyed, 1);
    EXPECT_EQ(gfxSystem.deviceLog.presents, 3)
        << "the still main menu is drawn before the first frame and in the first two only";
    EXPECT_EQ(windows.waits, std::vector<int>{ozmFramePacer::kIdleWaitMs})
        << "the frame that drew nothing waits for the next message";
    // Every device the fake created must have been destroyed, and gMakerApp must be cleared on the
    // way out.
    EXPECT_EQ(gfxSystem.deviceLog.destroyed, static_cast<int>(gfxSystem.creates.size()));
    EXPECT_EQ(gMakerApp, nullptr);
    // Large window of a 1920 x 1080 desktop: 1280 x 960.
    ASSERT_FALSE(gfxSystem.creates.empty());
    EXPECT_EQ(gfxSystem.creates[0].width, 1280);
    EXPECT_EQ(gfxSystem.creates[0].height, 960);
}

// The program started in a folder of its own, with its tuning files there.
class ProgramInFolderTest : public ProgramTest {
protected:
    ProgramInFolderTest() : old_(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir_.Path());
    }
    ~ProgramInFolderTest() override
    {
        std::filesystem::current_path(old_);
        // Both the loader's key step and gAnimKeyStep go back to 1, since the test below starts
        // the program with a step of 3.
        ozmSetKeyStep(1);
        gAnimKeyStep = 1;
    }

    zmtest::TempDir dir_;
    std::filesystem::path old_;
};

TEST_F(ProgramInFolderTest, KeyStepFileThinsTheModelsTheProgramLoads)
{
    // One frame with position keys at 1, 4, 6, 7, 8, 9 and 10: every key up to time 5 stays,
    // after it every third.
    ASSERT_TRUE(ozmSaveModel("walk.ozm", zmtest::MakeWalkKeysDesc(), false));
    zmtest::WriteText("AnimsSteps.txt", "3");

    std::vector<float> times;
    // Only frame 0 works: it loads the saved model through the running program's model cache,
    // collects the first track's position key times, releases the file and posts the close.
    RunProgram(&gfxSystem, &windows, [&](MakerApp& app, int frame) {
        if (frame != 0)
            return;
        ASSERT_NE(app.engine.modelCache, nullptr);
        ozmFile* file = app.engine.modelCache->Load("walk.ozm", 0);
        ASSERT_NE(file, nullptr);
        if (ozmAnimTrack* track = file->topFrame->animSet ? file->topFrame->animSet->firstTrack : nullptr)
            for (const auto& k : track->positionKeys)
                times.push_back(k.time);
        file->Release(true);
        windows.Post(OZM_WM_CLOSE);
    });
    EXPECT_EQ(times, (std::vector<float>{1, 4, 8}));
}

TEST_F(ProgramTest, WithoutGraphicsTheProgramEndsAtOnceWithAFailure)
{
    struct Case {
        const char* what;
        void (*breakIt)(zmtest::FakeGraphicsSystem&, zmtest::FakeWindowSystem&);
        const char* reason;
    } cases[] = {
        {"no graphics system", [](auto& g, auto&) { g.available = false; }, "no graphics device"},
        {"no window", [](auto&, auto& w) { w.failWindow = true; }, "no window"},
        {"every device creation fails",
         [](auto& g, auto&) { g.createResults.assign(16, gfx::D3DERR_NOTAVAILABLE); }, "no graphics device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zmtest::FakeGraphicsSystem graphics;
        graphics.AddAdapter({{640, 480}, {800, 600}});
        zmtest::FakeWindowSystem machineWindows;
        c.breakIt(graphics, machineWindows);
        int frames = 0;
        ::testing::internal::CaptureStderr();
        // Stderr is captured around the run because the reason for failing is checked only in that
        // text.
        const int status = RunProgram(&graphics, &machineWindows, [&](MakerApp&, int) { ++frames; });
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(status, 0) << "a program that cannot start ends with a failure";
        EXPECT_EQ(frames, 0);
        // A start that failed must not have given the window the program's title.
        EXPECT_NE(machineWindows.title, "ZelvoMaker");
        EXPECT_NE(errors.find(std::string("ZelvoMaker cannot start: ") + c.reason), std::string::npos)
            << errors;
    }
}

TEST(ProgramProcess, WithoutAVideoDriverExitsWithAFailureAndSaysWhy)
{
    const char* build = std::getenv("ZM_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    const char* tree = std::getenv("ZM_DEMO_TREE");
    ASSERT_NE(tree, nullptr);
    const zmtest::TempDir dir;
    // The redirections run in order: 2>&1 first points stderr at the pipe, then >/dev/null sends
    // only stdout away, so the pipe carries just the error text. The driver name exists nowhere,
    // and the program runs in an empty temporary folder.
    const std::string command = std::string("cd '") + dir.Path().string() +
                                "' && SDL_VIDEODRIVER=no_such_driver '" + build + "/zelvomaker' '" + tree +
                                "' 2>&1 >/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string errors;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        errors += buffer;
    // pclose gives the shell's wait status, hence WIFEXITED and WEXITSTATUS.
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << errors;
    EXPECT_NE(WEXITSTATUS(status), 0) << errors;
    EXPECT_NE(errors.find("ZelvoMaker cannot start: no window"), std::string::npos) << errors;
    EXPECT_NE(errors.find("no_such_driver"), std::string::npos)
        << "the video driver's own reason: " << errors;
}

TEST_F(ProgramTest, DebugKeysNeedDownHeld)
{
    // Both start at 99 so a value never read cannot pass as 0 or -1.
    float biasWithoutDown = 99.0f, biasWithDown = 99.0f;
    bool stats = false;
    RunProgram(&gfxSystem, &windows, [&](MakerApp& app, int frame) {
        // Keys set in one frame are read back in the next: F2 alone from frame 0 is checked at
        // frame 1; Down held from frame 1, with F2 and F7 added at frame 2, is checked at frame 3.
        switch (frame) {
        case 0:
            windows.keys = {113}; // F2 alone
            break;
        case 1:
            biasWithoutDown = app.engine.options.sampler.lodBias;
            windows.keys = {40}; // Down...
            break;
        case 2:
            windows.keys = {40, 113, 118}; // ...then F2 and F7 with it
            break;
        case 3:
            biasWithDown = app.engine.options.sampler.lodBias;
            stats = ozmStatisticsShown();
            windows.Post(OZM_WM_CLOSE);
            break;
        }
    });
    EXPECT_EQ(biasWithoutDown, 0.0f) << "F2 alone is a recording key only";
    EXPECT_EQ(biasWithDown, -1.0f);
    EXPECT_TRUE(stats);
}

TEST(GetUserFolderKinds, VideosIsCreatedAndUnknownKindsCreateNothing)
{
    zmtest::TempDir home;
    const std::string base = home.Path().string();
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    // HOME points at an empty temporary folder and XDG_CONFIG_HOME is unset, so the lookup can go
    // only by HOME.
    setenv("HOME", base.c_str(), 1);
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = oldConfig ? oldConfig : "";
    unsetenv("XDG_CONFIG_HOME");

    // Kind 5 gives an empty path and must leave the home folder empty; kind 2 gives HOME/Videos
    // and creates it.
    EXPECT_EQ(GetUserFolder(5), "");
    EXPECT_TRUE(std::filesystem::is_empty(home.Path()));
    EXPECT_EQ(GetUserFolder(2), base + "/Videos");
    EXPECT_TRUE(std::filesystem::is_directory(base + "/Videos"));

    // The old values go back because the environment is shared by the whole test process.
    setenv("HOME", oldHome.c_str(), 1);
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

} // namespace

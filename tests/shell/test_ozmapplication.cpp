/*
 * Drives ozmApplication, the main-loop shell, over fake graphics and window systems. The tests
 * cover window and device creation, viewports, scene registration and switching, mouse mapping,
 * window messages, redraw of still scenes, frame pacing and the fixed timer step. Scenes are
 * LoggingScene objects that append each Enter, Leave and HandleInput to the shared gLog, so tests
 * can check the exact order of scene calls. The loop as the tests run it is Frame, which pumps
 * messages and updates or switches the scene, then Render, then optionally PaceFrame. FrameDrawn
 * tells whether the last Render produced a picture, and messages are posted to the fake window
 * system for the pump to deliver.
 */
#include "engine/shell/ozmapplication.h"

#include "testsupport/fakedisplay.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Shared by every LoggingScene and cleared in the fixture constructor, so each test starts from an
// empty log.
std::vector<std::string> gLog;

class LoggingScene : public ozmSceneBase {
public:
    // enterResult is what Enter returns, which lets a test make entering a scene fail.
    explicit LoggingScene(std::string name, bool enterResult = true)
        : name_(std::move(name)), enter_(enterResult)
    {
    }
    bool Enter() override
    {
        // The base class runs first, and the log entry is written whether or not entering
        // succeeds.
        ozmSceneBase::Enter();
        gLog.push_back("enter " + name_);
        return enter_;
    }
    void Leave() override
    {
        ozmSceneBase::Leave();
        gLog.push_back("leave " + name_);
    }
    void HandleInput() override
    {
        gLog.push_back("update " + name_);
        // finishAfter counts down the HandleInput calls. When it reaches zero the scene sets
        // finished, which the application treats as the scene's end, and 0 means never finish.
        if (finishAfter > 0 && --finishAfter == 0)
            finished = 1;
    }
    bool Render() override
    {
        // Counts Render calls, so tests can tell which scene was drawn and how often.
        ++renders;
        return true;
    }
    // Still and Unpaced are read by the application to decide whether to redraw and whether to
    // pace the frame.
    bool Still() const override { return still; }
    bool Unpaced() const override { return unpaced; }

    int finishAfter = 0;
    int renders = 0;
    bool still = false;
    bool unpaced = false;

private:
    std::string name_;
    bool enter_;
};

class ApplicationTest : public ::testing::Test {
protected:
    ApplicationTest()
    {
        gLog.clear();
        app.engine.SetGraphicsSystem(&gfxSystem);
        app.engine.SetWindowSystem(&windows);
        app.engine.SetErrorHandler(new zmtest::RecordingErrorHandler);
        // The three sizes are the ones the small, medium and large windows of modes -2, -3 and -4
        // come to, as the window-size test shows.
        gfxSystem.AddAdapter({{640, 480}, {800, 600}, {1024, 768}});
    }

    // Defaults to mode -2, the 640x480 small window, and turns the dialog off.
    bool Create(int mode = -2)
    {
        ozmDisplaySettings s;
        s.showConfigDialog = false;
        s.mode = mode;
        return app.Create(s);
    }

    // Whether each of the next frames of the main loop drew its scene.
    std::vector<bool> Drawn(int frames)
    {
        // Frame and Render are expected to succeed each time, so a failure shows up as an
        // expectation failure while the vector is still filled.
        std::vector<bool> drawn;
        for (int i = 0; i < frames; ++i) {
            EXPECT_TRUE(app.Frame());
            EXPECT_TRUE(app.Render());
            drawn.push_back(app.FrameDrawn());
        }
        return drawn;
    }

    zmtest::FakeGraphicsSystem gfxSystem;
    zmtest::FakeWindowSystem windows;
    ozmApplication app;
};

TEST_F(ApplicationTest, CreateMakesWindowEngineDeviceAndViewportZero)
{
    // Mode -3 is the medium window, hence the 800-wide back buffer. Only viewport 0 is enabled and
    // covers it, and one viewport is active.
    ASSERT_TRUE(Create(-3));
    EXPECT_EQ(gApplication, &app);
    EXPECT_EQ(windows.windowsCreated, 1);
    EXPECT_EQ(windows.title, "ozm_App");
    EXPECT_EQ(app.window, app.engine.window);
    EXPECT_TRUE(app.engine.HasDevice());
    EXPECT_EQ(app.engine.backBufferWidth, 800);
    EXPECT_EQ(app.Viewports().active, 1);
    EXPECT_EQ(app.Viewports().viewports[0].enabled, 1);
    EXPECT_EQ(app.Viewports().viewports[0].width, 800);
    EXPECT_EQ(app.Viewports().viewports[1].enabled, 0);
    EXPECT_EQ(app.Viewports().cursorShown, 1) << "a window shows the cursor";
}

TEST_F(ApplicationTest, TheWindowIsMadeAtTheSizeItsDeviceWillHave)
{
    struct Case {
        const char* what;
        int mode;
        bool dialog;
        int largeIndex;
        int width, height; // asked of the window system
    } cases[] = {
        {"small window", -2, false, 5, 640, 480},
        {"medium window", -3, false, 5, 800, 600},
        {"large window", -4, false, 5, 1024, 768},
        {"large window of a size without a table entry", -4, false, 18, 640, 480},
        {"full screen", 1, false, 5, 640, 480},
        {"chosen in the dialog", -4, true, 5, 640, 480},
    };
    // Shutdown ends each case so that the next Create starts fresh. The full-screen case, the
    // dialog case and the case of a large index without a table size (18) all create a 640x480
    // window.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ozmDisplaySettings s;
        s.showConfigDialog = c.dialog;
        s.mode = c.mode;
        s.largeWindowMode = c.largeIndex;
        app.Create(s);
        EXPECT_EQ(windows.createdWidth, c.width);
        EXPECT_EQ(windows.createdHeight, c.height);
        app.Shutdown();
    }
}

TEST_F(ApplicationTest, CreateFailsWithoutWindowOrGraphics)
{
    // A failed window or an unavailable graphics system makes Create fail, and the viewports stay
    // inactive.
    windows.failWindow = true;
    EXPECT_FALSE(Create());
    windows.failWindow = false;
    gfxSystem.available = false;
    EXPECT_FALSE(Create());
    EXPECT_EQ(app.Viewports().active, 0);
}

TEST_F(ApplicationTest, SceneRegistrationKeepsTheFirstSceneCurrent)
{
    LoggingScene a("a"), b("b"), c("c");
    // The first scene added becomes current. A duplicate id is refused and leaves scenes and
    // sceneIds as they were, and sceneIds keeps ids in the order they were added.
    EXPECT_TRUE(app.AddScene(0, &a));
    EXPECT_TRUE(app.AddScene(1, &b));
    EXPECT_EQ(app.current, &a);
    EXPECT_FALSE(app.AddScene(1, &c)) << "the id is taken";
    EXPECT_EQ(app.scenes.size(), 2u);
    EXPECT_EQ(app.sceneIds, (std::vector<int>{0, 1}));
    EXPECT_EQ(app.current, &a);
}

TEST_F(ApplicationTest, AFinishedSceneSwitchesToItsNextBetweenFrames)
{
    ASSERT_TRUE(Create());
    LoggingScene a("a"), b("b");
    app.AddScene(0, &a);
    a.next = &b;
    // First frame: a updates with 1 left. Second frame: a updates, finishes, is left and b is
    // entered, all inside that Frame. The switch also resets viewport 0's camera from 5 to 0.
    a.finishAfter = 2;
    ASSERT_TRUE(app.Start());
    app.Viewports().viewports[0].camera = 5;
    EXPECT_TRUE(app.Frame());
    EXPECT_TRUE(app.Frame());
    EXPECT_EQ(app.current, &b);
    EXPECT_EQ(app.Viewports().viewports[0].camera, 0);
    EXPECT_TRUE(app.Frame());
    EXPECT_EQ(gLog, (std::vector<std::string>{"enter a", "update a", "update a", "leave a", "enter b",
                                              "update b"}));
    EXPECT_TRUE(app.Render());
    EXPECT_EQ(b.renders, 1);
}

TEST_F(ApplicationTest, NoNextSceneOrAFailedEnterEndsTheLoop)
{
    ASSERT_TRUE(Create());
    LoggingScene a("a"), b("b", false);
    app.AddScene(0, &a);
    ASSERT_TRUE(app.Start());
    a.finishAfter = 1;
    // A finished scene with no next ends the loop and leaves current null, and Render with nothing
    // current still succeeds.
    EXPECT_FALSE(app.Frame()) << "no next scene";
    EXPECT_EQ(gLog.back(), "leave a");
    EXPECT_EQ(app.current, nullptr);
    EXPECT_TRUE(app.Render()) << "nothing current: nothing to draw";

    // current is set directly so that a is reused without entering it again. b's Enter returns
    // false, so Frame fails while b stays current.
    app.current = &a;
    a.next = &b;
    a.finishAfter = 1;
    EXPECT_FALSE(app.Frame()) << "the next scene failed to enter";
    EXPECT_EQ(gLog.back(), "enter b");
    EXPECT_EQ(app.current, &b);
}

TEST_F(ApplicationTest, StartNeedsACurrentScene)
{
    ASSERT_TRUE(Create());
    // Start fails both with no scene and when the only scene's Enter fails.
    EXPECT_FALSE(app.Start());
    LoggingScene bad("bad", false);
    app.AddScene(3, &bad);
    EXPECT_FALSE(app.Start());
}

// The position is kept one pixel up and left of the back-buffer pixel shown under the pointer;
// a client area of another size shows the back buffer scaled to fit, centred between bars.
TEST_F(ApplicationTest, MousePositionMapsToTheBackBufferPixelShownUnderIt)
{
    // The back buffer is 640x480. At a client of 1280x1024 the scale is 2, the picture is 960
    // high, and the bars are (1024-960)/2 = 32. So y = 32 lands on row 0 and is kept as -1.
    ASSERT_TRUE(Create(-2)); // 640 x 480
    struct Case {
        int clientWidth, clientHeight, x, y, expectX, expectY;
    } cases[] = {
        {640, 480, 0, 0, -1, -1},          {640, 480, 100, 50, 99, 49},
        {1280, 960, 200, 100, 99, 49},     {1280, 960, 1279, 959, 638, 478}, // twice the size
        {1280, 1024, 640, 32, 319, -1},    {1280, 1024, 640, 31, 319, -2},   // bars 32 high
        {1280, 1024, 1279, 991, 638, 478},                                   // the picture's last row
        {960, 480, 160, 0, -1, -1},        {960, 480, 159, 240, -2, 239},    // bars 160 wide
        {620, 470, 310, 235, 319, 240},                                      // smaller, bars 2 high
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.clientWidth << " x " << c.clientHeight << " at " << c.x << ", " << c.y);
        gfxSystem.clientWidth = c.clientWidth;
        gfxSystem.clientHeight = c.clientHeight;
        // The message parameter packs y into the high 16 bits and x into the low 16 bits.
        app.WindowProc(app.window, OZM_WM_MOUSEMOVE, 0,
                       (static_cast<uint32_t>(c.y) << 16) | static_cast<uint32_t>(c.x));
        EXPECT_EQ(app.engine.input.mouse.x, c.expectX);
        EXPECT_EQ(app.engine.input.mouse.y, c.expectY);
    }
}

TEST_F(ApplicationTest, ClosingTheWindowShutsDownAndEndsTheLoop)
{
    ASSERT_TRUE(Create());
    LoggingScene a("a");
    app.AddScene(0, &a);
    ASSERT_TRUE(app.Start());
    EXPECT_TRUE(app.Frame());
    // Closing the window destroys it, clears the viewports, drops the device and empties the scene
    // list, all before Frame returns false.
    windows.Post(OZM_WM_CLOSE);
    EXPECT_FALSE(app.Frame()) << "the pump sees the quit message";
    EXPECT_EQ(windows.windowsDestroyed, 1);
    EXPECT_EQ(app.Viewports().active, 0);
    EXPECT_FALSE(app.engine.HasDevice());
    EXPECT_TRUE(app.scenes.empty());
    // The program's own shutdown runs once more after the loop.
    app.Shutdown();
    EXPECT_EQ(app.Viewports().active, 0);
    EXPECT_EQ(gLog.back(), "leave a");
}

TEST_F(ApplicationTest, PaintPresentsAndActivationKeepsRunning)
{
    ASSERT_TRUE(Create());
    const int presents = gfxSystem.deviceLog.presents;
    windows.Post(OZM_WM_PAINT);
    // An activation message with 0, a deactivation, keeps viewports active. The paint presents
    // exactly once in a window.
    windows.Post(OZM_WM_ACTIVATEAPP, 0);
    EXPECT_TRUE(app.PumpMessages());
    EXPECT_EQ(gfxSystem.deviceLog.presents, presents + 1);
    EXPECT_EQ(app.Viewports().active, 1) << "deactivation does not stop the program";
}

TEST_F(ApplicationTest, ButtonMessagesReachTheInputMap)
{
    ASSERT_TRUE(Create());
    app.engine.input.Init();
    windows.Post(OZM_WM_LBUTTONDOWN);
    windows.Post(OZM_WM_RBUTTONDBLCLK);
    EXPECT_TRUE(app.PumpMessages());
    // Button messages set the mouse state directly: a left button down sets leftHeld, and a right
    // double-click sets rightDoubleClick.
    EXPECT_EQ(app.engine.input.mouse.leftHeld, 1);
    EXPECT_EQ(app.engine.input.mouse.rightDoubleClick, 1);
}

TEST_F(ApplicationTest, AStillSceneIsDrawnOnlyInTheFrameOfAChangeAndTheNext)
{
    ASSERT_TRUE(Create());
    LoggingScene a("a"), b("b");
    a.still = b.still = true;
    app.AddScene(0, &a);
    ASSERT_TRUE(app.Start());
    // A still scene is drawn in the frame of a change and the one after it. The start counts as a
    // change, so frames 0 and 1 draw and later ones do not.
    EXPECT_EQ(Drawn(4), (std::vector<bool>{true, true, false, false})) << "after the start";
    EXPECT_EQ(a.renders, 2);

    constexpr int kDownKey = 40;
    constexpr int kStepMs = 10;
    // A fixed step makes the timer advance 10 ms per frame. A change set three steps ahead
    // therefore lands in the third frame of its case, and the frame after it also draws.
    app.fixedStepMs = kStepMs;
    struct Case {
        const char* what;
        std::function<void(int frame)> change; // before each frame
        std::vector<bool> drawn;
    } cases[] = {
        {"a mouse move",
         [&](int f) {
             if (f == 0)
                 windows.Post(OZM_WM_MOUSEMOVE, 0, 20 << 16 | 10);
         },
         {true, true, false, false}},
        {"a paint",
         [&](int f) {
             if (f == 0)
                 windows.Post(OZM_WM_PAINT);
         },
         {true, true, false, false}},
        {"a click over two frames",
         [&](int f) {
             // Down in frame 0 and up in frame 1 are two changes, so frames 0 to 2 draw.
             if (f < 2)
                 windows.Post(f == 0 ? OZM_WM_LBUTTONDOWN : OZM_WM_LBUTTONUP);
         },
         {true, true, true, false, false}},
        {"a key held for two frames",
         [&](int f) { windows.keys = f < 2 ? std::set<int>{kDownKey} : std::set<int>{}; },
         {true, true, true, true, false}},
        {"a display reset",
         [&](int f) {
             if (f == 0)
                 app.ResetDisplay();
         },
         {true, true, false, false}},
        {"the end of a picture shown for a while",
         [&](int f) {
             if (f == 0)
                 app.current->ChangeAt(app.engine.GetTimer().currentTime + 3 * kStepMs);
         },
         {false, false, true, true, false}},
        {"a switch of scene",
         [&](int f) {
             if (f == 0) {
                 app.current->next = app.current == &a ? &b : &a;
                 app.current->finished = 1;
             }
         },
         {true, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<bool> drawn;
        for (int f = 0; f < static_cast<int>(c.drawn.size()); ++f) {
            // The change is applied before the frame that it should make visible.
            c.change(f);
            drawn.push_back(Drawn(1)[0]);
        }
        EXPECT_EQ(drawn, c.drawn);
    }

    a.still = b.still = false;
    EXPECT_EQ(Drawn(3), (std::vector<bool>(3, true))) << "a scene that moves is drawn every frame";
}

TEST_F(ApplicationTest, PaceFramePausesAfterAPictureWaitsAfterNoneAndLetsAnUnpacedSceneRun)
{
    ASSERT_TRUE(Create());
    LoggingScene a("a");
    a.still = true;
    app.AddScene(0, &a);
    ASSERT_TRUE(app.Start());
    double now = 0.0;
    std::vector<double> pauses;
    // A fake clock replaces the pacer's clock. sleep advances it by the pause, so each slot is
    // measured exactly and every pause is recorded.
    app.pacer.now = [&] { return now; };
    app.pacer.sleep = [&](double seconds) {
        pauses.push_back(seconds);
        now += seconds;
    };
    const auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(app.Frame());
            ASSERT_TRUE(app.Render());
            app.PaceFrame();
        }
    };
    const std::vector<gfx::DWORD>& intervals = gfxSystem.deviceLog.intervals;

    run(4); // two pictures after the start, then two frames with none
    // Of the two pictures after the start, only the second pauses, for one full frame. Each of the
    // two frames without a picture waits once for a message.
    ASSERT_EQ(pauses.size(), 1u) << "the first picture sets the pace, the second waits out its slot";
    EXPECT_NEAR(pauses[0], ozmFramePacer::kFrameSeconds, 1e-9);
    EXPECT_EQ(windows.waits, std::vector<int>(2, ozmFramePacer::kIdleWaitMs))
        << "a frame without a picture waits for the next message";
    EXPECT_EQ(intervals, (std::vector<gfx::DWORD>{gfx::D3DPRESENT_INTERVAL_DEFAULT}))
        << "paced frames' presents wait for the display";

    pauses.clear();
    windows.waits.clear();
    // An unpaced scene neither pauses nor waits, and its presents switch to the immediate
    // interval.
    a.unpaced = true;
    run(3);
    EXPECT_TRUE(pauses.empty()) << "unpaced: no pause";
    EXPECT_TRUE(windows.waits.empty()) << "and no wait";
    EXPECT_EQ(intervals.back(), gfx::D3DPRESENT_INTERVAL_IMMEDIATE) << "and presents that do not wait";

    a.unpaced = false;
    a.still = false;
    run(3);
    // A moving scene draws every frame, and each picture pauses a full frame. The interval list
    // has three entries because the interval is only set when it changes.
    ASSERT_EQ(pauses.size(), 3u) << "every picture has its slot";
    for (double pause : pauses)
        EXPECT_NEAR(pause, ozmFramePacer::kFrameSeconds, 1e-9);
    EXPECT_EQ(intervals.back(), gfx::D3DPRESENT_INTERVAL_DEFAULT);
    EXPECT_EQ(intervals.size(), 3u) << "the interval is set only when it changes";
    EXPECT_TRUE(windows.waits.empty());
}

TEST_F(ApplicationTest, FixedStepAdvancesTheTimerByExactlyTheStep)
{
    ASSERT_TRUE(Create());
    app.fixedStepMs = 40;
    ozmTimer& timer = app.engine.GetTimer();
    const uint32_t before = timer.lastTime;
    // With fixedStepMs at 40, TickTimer advances lastTime by exactly 40.
    app.TickTimer(0, false);
    EXPECT_EQ(timer.lastTime, before + 40);
}

} // namespace

namespace {

TEST_F(ApplicationTest, FullScreenHidesTheCursorAndIsRestoredOnActivation)
{
    // Mode 1 is full screen, so the cursor is hidden.
    ASSERT_TRUE(Create(1));
    EXPECT_TRUE(app.engine.fullScreen);
    EXPECT_EQ(app.Viewports().cursorShown, 0);
    const size_t creates = gfxSystem.creates.size();
    // Reactivation makes the device again, and the last cursor call hides the cursor once more.
    windows.Post(OZM_WM_ACTIVATEAPP, 1);
    EXPECT_TRUE(app.PumpMessages());
    EXPECT_EQ(gfxSystem.creates.size(), creates + 1) << "the device is made again";
    ASSERT_FALSE(gfxSystem.cursorCalls.empty());
    EXPECT_FALSE(gfxSystem.cursorCalls.back());
    const int presents = gfxSystem.deviceLog.presents;
    // In full screen a paint message presents nothing.
    windows.Post(OZM_WM_PAINT);
    EXPECT_TRUE(app.PumpMessages());
    EXPECT_EQ(gfxSystem.deviceLog.presents, presents) << "full screen paints nothing";
}

} // namespace

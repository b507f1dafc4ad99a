#include "engine/shell/ozmapplication.h"

#include "testsupport/fakedisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gLog;

class LoggingScene : public ozmSceneBase {
public:
    explicit LoggingScene(std::string name, bool enterResult = true)
        : name_(std::move(name)), enter_(enterResult)
    {
    }
    bool Enter() override
    {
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
        if (finishAfter > 0 && --finishAfter == 0)
            finished = 1;
    }
    bool Render() override
    {
        ++renders;
        return true;
    }

    int finishAfter = 0;
    int renders = 0;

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
        gfxSystem.AddAdapter({{640, 480}, {800, 600}, {1024, 768}});
    }

    bool Create(int mode = -2)
    {
        ozmDisplaySettings s;
        s.showConfigDialog = false;
        s.mode = mode;
        return app.Create(s);
    }

    zmtest::FakeGraphicsSystem gfxSystem;
    zmtest::FakeWindowSystem windows;
    ozmApplication app;
};

TEST_F(ApplicationTest, CreateMakesWindowEngineDeviceAndViewportZero)
{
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
    EXPECT_FALSE(app.Frame()) << "no next scene";
    EXPECT_EQ(gLog.back(), "leave a");
    EXPECT_EQ(app.current, nullptr);
    EXPECT_TRUE(app.Render()) << "nothing current: nothing to draw";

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
    EXPECT_FALSE(app.Start());
    LoggingScene bad("bad", false);
    app.AddScene(3, &bad);
    EXPECT_FALSE(app.Start());
}

TEST_F(ApplicationTest, MousePositionMapsTheClientCornerToTheBackBuffer)
{
    ASSERT_TRUE(Create(-2)); // 640 x 480
    struct Case {
        int clientWidth, clientHeight, x, y, expectX, expectY;
    } cases[] = {{640, 480, 0, 0, -1, -1}, {640, 480, 100, 50, 99, 49}, {620, 470, 619, 469, 638, 478}};
    for (const Case& c : cases) {
        gfxSystem.clientWidth = c.clientWidth;
        gfxSystem.clientHeight = c.clientHeight;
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
    EXPECT_EQ(app.engine.input.mouse.leftHeld, 1);
    EXPECT_EQ(app.engine.input.mouse.rightDoubleClick, 1);
}

TEST_F(ApplicationTest, FixedStepAdvancesTheTimerByExactlyTheStep)
{
    ASSERT_TRUE(Create());
    app.fixedStepMs = 40;
    ozmTimer& timer = app.engine.GetTimer();
    const uint32_t before = timer.lastTime;
    app.TickTimer(0, false);
    EXPECT_EQ(timer.lastTime, before + 40);
}

} // namespace

namespace {

TEST_F(ApplicationTest, FullScreenHidesTheCursorAndIsRestoredOnActivation)
{
    ASSERT_TRUE(Create(1));
    EXPECT_TRUE(app.engine.fullScreen);
    EXPECT_EQ(app.Viewports().cursorShown, 0);
    const size_t creates = gfxSystem.creates.size();
    windows.Post(OZM_WM_ACTIVATEAPP, 1);
    EXPECT_TRUE(app.PumpMessages());
    EXPECT_EQ(gfxSystem.creates.size(), creates + 1) << "the device is made again";
    ASSERT_FALSE(gfxSystem.cursorCalls.empty());
    EXPECT_FALSE(gfxSystem.cursorCalls.back());
    const int presents = gfxSystem.deviceLog.presents;
    windows.Post(OZM_WM_PAINT);
    EXPECT_TRUE(app.PumpMessages());
    EXPECT_EQ(gfxSystem.deviceLog.presents, presents) << "full screen paints nothing";
}

} // namespace

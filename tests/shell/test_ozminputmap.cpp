/*
 * Tests the engine's input map against a fake window system that the tests drive. Init builds the
 * binding table, rewriting some bindings when a controller is present. Each Update polls held
 * keys, latched presses, buffered mouse events and the controller, then turns them into
 * per-binding pressed, released and held edges, a held time and a value. Mouse button events that
 * arrive between updates are settled at the next Update, so taps and quick re-presses keep both of
 * their edges. The fixture's 640 x 480 back buffer and 0.02 s frame time are what the held-time
 * and clamping checks below rely on.
 */
#include "engine/shell/ozmpcengine.h"

#include "testsupport/fakedisplay.h"

#include <gtest/gtest.h>

namespace {

// The input map of an engine whose frame time the test sets.
class InputMapTest : public ::testing::Test {
protected:
    InputMapTest()
    {
        // The window system has to be set before Init or Update, since both read from it; the
        // delta is the amount heldTime grows by on each Update.
        engine.SetWindowSystem(&windows);
        engine.backBufferWidth = 640;
        engine.backBufferHeight = 480;
        engine.GetTimer().delta = 0.02f;
    }

    ozmInputMap& Input() { return engine.input; }

    zmtest::FakeWindowSystem windows;
    ozmPCEngine engine;
};

TEST_F(InputMapTest, DefaultTableBindsTheKeysOfThePrograms)
{
    ASSERT_TRUE(Input().Init());
    // Each pair is a binding index and its expected code; codes 38 and 40 appear again at 28 and
    // 29, so one key can drive several bindings.
    const int expected[][2] = {{0, 27},  {1, 13},  {2, 32},   {3, 38},   {4, 40},   {5, 37},
                               {6, 39},  {14, 39}, {15, 112}, {16, 113}, {26, 123}, {27, -1},
                               {28, 38}, {29, 40}, {30, -1},  {45, -1}};
    for (const auto& e : expected)
        EXPECT_EQ(Input().bindings[e[0]].code, e[1]) << "binding " << e[0];
    EXPECT_EQ(Input().bindings[0].raw, -1);
    // onValue is the value a down key gives, which is the space.value of 1 checked in the next
    // test.
    EXPECT_FLOAT_EQ(Input().bindings[0].onValue, 1.0f);
}

TEST_F(InputMapTest, AKeyHeldOverThreeUpdates)
{
    Input().Init();
    ozmInputBinding& space = Input().bindings[2];
    windows.keys.insert(32);
    // heldTime is 0 on the update that sees the press, then grows by the 0.02 delta on each later
    // update: 0, 0.02, 0.04.
    const float expectedTime[] = {0.0f, 0.02f, 0.04f};
    for (int update = 0; update < 3; ++update) {
        Input().Update();
        EXPECT_EQ(space.pressed, update == 0 ? 1 : 0) << update;
        EXPECT_EQ(space.held, 1) << update;
        EXPECT_EQ(space.released, 0) << update;
        EXPECT_NEAR(space.heldTime, expectedTime[update], 1e-6) << update;
        EXPECT_FLOAT_EQ(space.value, 1.0f);
    }
    windows.keys.clear();
    // The update that sets released also clears held, heldTime and value.
    Input().Update();
    EXPECT_EQ(space.released, 1);
    EXPECT_EQ(space.held, 0);
    EXPECT_EQ(space.heldTime, 0.0f);
    EXPECT_FLOAT_EQ(space.value, 0.0f);
    Input().Update();
    EXPECT_EQ(space.released, 0) << "an edge lasts one update";
}

TEST_F(InputMapTest, APressBetweenTwoUpdatesCountsOnceForMouseAndKeys)
{
    Input().Init();
    // Down and up between two updates (a tap): pressed and released in the same update.
    Input().OnLeftDown();
    Input().OnLeftUp();
    // Both buffered events are settled here, so one update shows the press and the release, with
    // held ending at 0.
    Input().Update();
    EXPECT_EQ(Input().mouse.leftPressed, 1) << "the press of a tap is not cancelled by its release";
    EXPECT_EQ(Input().mouse.leftReleased, 1);
    EXPECT_EQ(Input().mouse.leftHeld, 0);
    Input().Update();
    EXPECT_EQ(Input().mouse.leftPressed, 0) << "once";
    EXPECT_EQ(Input().mouse.leftReleased, 0);

    Input().OnRightDown();
    Input().Update();
    EXPECT_EQ(Input().mouse.rightPressed, 1);
    EXPECT_EQ(Input().mouse.rightHeld, 1);
    Input().Update();
    EXPECT_EQ(Input().mouse.rightPressed, 0) << "pressed lasts one update";
    EXPECT_EQ(Input().mouse.rightHeld, 1);
    // Up and down again between two updates: the release is not lost to the new press.
    Input().OnRightUp();
    Input().OnRightDown();
    // The buffered up and down settle into both edges at once, and held stays 1 because the last
    // event was a down.
    Input().Update();
    EXPECT_EQ(Input().mouse.rightReleased, 1);
    EXPECT_EQ(Input().mouse.rightPressed, 1);
    EXPECT_EQ(Input().mouse.rightHeld, 1);
    Input().OnRightUp();
    Input().Update();
    EXPECT_EQ(Input().mouse.rightReleased, 1);
    EXPECT_EQ(Input().mouse.rightPressed, 0);

    // A key tap: nothing is down at poll time, but the window system latched the press.
    ozmInputBinding& f2 = Input().bindings[kBindF2];
    windows.presses = {113};
    // presses holds keys the window system latched since the last poll, while keys is what is down
    // at poll time; here only the latch is set.
    Input().Update();
    EXPECT_EQ(f2.pressed, 1);
    EXPECT_EQ(f2.released, 1);
    EXPECT_EQ(f2.held, 0) << "held stays the polled state";
    // presses still holds 113, yet no second press is seen, so a latch counts only once.
    Input().Update();
    EXPECT_EQ(f2.pressed, 0) << "once";
    EXPECT_EQ(f2.released, 0);

    // A press of a key that is still down at the poll, then held: one press.
    windows.presses = {113};
    windows.keys = {113};
    // A latched press of a key that is also down at the poll counts once, not twice.
    Input().Update();
    EXPECT_EQ(f2.pressed, 1);
    EXPECT_EQ(f2.held, 1);
    Input().Update();
    EXPECT_EQ(f2.pressed, 0);
    EXPECT_NEAR(f2.heldTime, 0.02f, 1e-6);
    // Released and pressed again between two updates: a new press, its held time from 0.
    windows.presses = {113};
    Input().Update();
    EXPECT_EQ(f2.pressed, 1);
    EXPECT_EQ(f2.held, 1);
    EXPECT_EQ(f2.heldTime, 0.0f);
    // Every binding of the key sees the press: the arrows are bound three times and more.
    windows.presses = {38};
    windows.keys.clear();
    // With keys cleared, only the latch of code 38 reaches these four bindings, and each one must
    // report its own press.
    Input().Update();
    for (int i : {int{kBindUp}, 7, 11, int{kBindRightClick}})
        EXPECT_EQ(Input().bindings[i].pressed, 1) << "binding " << i;
}

TEST_F(InputMapTest, MouseMovementIsSummedOverAnUpdatePeriod)
{
    Input().Init();
    Input().OnMouseMove(10, 10);
    Input().Update();
    Input().OnMouseMove(15, 12);
    Input().OnMouseMove(20, 20);
    // dx and dy sum the moves since the last Update: (15-10)+(20-15) is 10, and (12-10)+(20-12) is
    // 10.
    Input().Update();
    EXPECT_EQ(Input().mouse.dx, 10);
    EXPECT_EQ(Input().mouse.dy, 10);
    Input().Update();
    EXPECT_EQ(Input().mouse.dx, 0) << "no movement in the last period";
    // x keeps the last position while dx falls back to 0.
    EXPECT_EQ(Input().mouse.x, 20);
}

TEST_F(InputMapTest, ControllerButtonsReplaceFunctionKeys)
{
    windows.joystickPresent = true;
    windows.joystickPolled = false;
    windows.joystickButtons = 2;
    // Init reads the controller settings, so they must be set before it; two buttons take over
    // bindings 15, 16 and 28.
    ASSERT_TRUE(Input().Init());
    EXPECT_EQ(Input().bindings[15].code, 0x1800);
    EXPECT_EQ(Input().bindings[16].code, 0x2800);
    EXPECT_EQ(Input().bindings[28].code, 0x2800);
    EXPECT_EQ(Input().bindings[17].code, 114) << "F3 still works from the keyboard";

    windows.keys = {112, 114}; // F1 and F3 on the keyboard
    Input().Update();
    EXPECT_EQ(Input().bindings[15].pressed, 0) << "F1 is a controller button now";
    EXPECT_EQ(Input().bindings[17].pressed, 1);

    windows.keys.clear();
    // buttons[1] drives both 16 and 28, which share code 0x2800, and leaves 15 alone.
    windows.joystick.buttons[1] = true; // button 2
    Input().Update();
    EXPECT_EQ(Input().bindings[16].pressed, 1);
    EXPECT_EQ(Input().bindings[28].pressed, 1);
    EXPECT_EQ(Input().bindings[15].pressed, 0);
}

TEST_F(InputMapTest, ControllerAxesDriveTheArrowBindings)
{
    struct Case {
        bool polled;
        int x;
        // In each mode, x -400 sets left and x -200 does not, so the threshold lies between them;
        // only a polled controller passes x/1000 on as the axis value.
        float left, up, axis;
    } cases[] = {
        {true, -400, 1.0f, 1.0f, -0.4f},
        {true, -200, 0.0f, 1.0f, -0.2f},
        {false, -400, 1.0f, 0.0f, 0.0f},
        {false, -200, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        windows.joystickPresent = true;
        windows.joystickPolled = c.polled;
        windows.joystickButtons = 0;
        windows.joystick = {};
        windows.joystick.x = c.x;
        // Init and Shutdown run on every case, so each one starts from a fresh table and
        // controller setup.
        Input().Init();
        Input().Update();
        EXPECT_FLOAT_EQ(Input().bindings[kBindLeft].value, c.left) << c.x << (c.polled ? " polled" : "");
        EXPECT_EQ(Input().bindings[kBindLeft].held, c.left != 0.0f) << c.x;
        EXPECT_FLOAT_EQ(Input().bindings[kBindUp].value, c.up) << c.x << (c.polled ? " polled" : "");
        EXPECT_NEAR(Input().bindings[kBindAxisX].value, c.axis, 1e-6) << c.x;
        Input().Shutdown();
    }
}

TEST_F(InputMapTest, ControllerVerticalAxisDrivesTheClickBindings)
{
    windows.joystickPresent = true;
    windows.joystickPolled = true;
    Input().Init();
    windows.joystick.y = -600;
    Input().Update();
    // y -600 shows up as 0.6 on the right-click binding and not at all on left-click.
    EXPECT_NEAR(Input().bindings[kBindRightClick].value, 0.6f, 1e-6);
    EXPECT_FLOAT_EQ(Input().bindings[kBindLeftClick].value, 0.0f);
    windows.joystick.y = 150;
    Input().Update();
    EXPECT_FLOAT_EQ(Input().bindings[kBindLeftClick].value, 0.0f) << "inside the dead zone";
    windows.joystick.y = 1000;
    Input().Update();
    // y 1000 takes left-click to its full value of 1.
    EXPECT_FLOAT_EQ(Input().bindings[kBindLeftClick].value, 1.0f);
}

TEST_F(InputMapTest, ALostControllerIsAskedOncePerUpdate)
{
    windows.joystickPresent = true;
    windows.joystickButtons = 1;
    Input().Init();
    windows.joystick.buttons[0] = true;
    Input().Update();
    EXPECT_EQ(Input().bindings[15].held, 1);
    // joystickPolls counts reads of the fake; a lost controller still costs exactly one read per
    // Update, and the bindings keep their last values.
    windows.joystickLost = true;
    const int before = windows.joystickPolls;
    Input().Update();
    EXPECT_EQ(windows.joystickPolls, before + 1);
    EXPECT_EQ(Input().bindings[15].held, 1) << "its last state stands";
}

TEST_F(InputMapTest, EmulatedMouseStaysOnTheBackBuffer)
{
    Input().Init();
    // With emulation on, the arrow keys move mouse.x and y and clamp them to 0 to 639 and 0 to
    // 479.
    Input().mouse.emulated = 1;
    windows.keys = {37, 38}; // left and up
    for (int i = 0; i < 5; ++i)
        Input().Update();
    EXPECT_EQ(Input().mouse.x, 0);
    EXPECT_EQ(Input().mouse.y, 0);
    // At the edge the clamped position does not change, so dx is 0.
    EXPECT_EQ(Input().mouse.dx, 0);

    Input().mouse.x = 638;
    Input().mouse.y = 478;
    windows.keys = {39, 40}; // right and down
    for (int i = 0; i < 4; ++i)
        Input().Update();
    // Starting two pixels from the far corner, four updates of right and down stop at 639, 479.
    EXPECT_EQ(Input().mouse.x, 639);
    EXPECT_EQ(Input().mouse.y, 479);
    windows.keys.clear();
    Input().Update();
    // Two updates with no keys down let the arrows' release edges pass before the click check.
    Input().Update();

    // Down arrow also drives binding 29, the emulated left button: its press is a click, down
    // at the update after the press and up at the one after that.
    windows.keys = {40};
    Input().Update(); // binding 29 pressed
    Input().Update();
    EXPECT_EQ(Input().mouse.leftPressed, 1);
    EXPECT_EQ(Input().mouse.leftHeld, 1);
    Input().Update();
    EXPECT_EQ(Input().mouse.leftReleased, 1);
    EXPECT_EQ(Input().mouse.leftHeld, 0);
}

TEST_F(InputMapTest, ShutdownTwiceIsHarmless)
{
    windows.joystickPresent = true;
    Input().Init();
    Input().OnLeftDown();
    Input().Shutdown();
    Input().Shutdown();
    // Shutdown drops the held mouse button and the controller; a second call finds nothing left to
    // undo.
    EXPECT_EQ(Input().mouse.leftHeld, 0);
    EXPECT_FALSE(Input().HasJoystick());
}

} // namespace

/*
 * Tests the injected keyboard and the joystick. Key injection feeds a shared key table that
 * GetAsyncKeyState reads, with bit 0x8000 meaning down, and a latch of new presses that
 * TakeKeyPresses hands out and clears. The keyboard tests begin and end with ReleaseInjectedKeys,
 * so no test sees another test's keys. The joystick tests use an injected device whose axes,
 * buttons, loss and return are set by the test, and check the axis scaling and clamping and the
 * bounded reopening after a loss.
 */
#include <gtest/gtest.h>

#include "platform/input/joystick.h"
#include "platform/input/keyboard.h"

using namespace platform;

namespace {

TEST(Keyboard, InjectedKeysReadAsDownByVirtualKey)
{
    ReleaseInjectedKeys();
    const int keys[] = {VK_RETURN, VK_ESCAPE, VK_SPACE, VK_LEFT, VK_UP, VK_RIGHT,
                        VK_DOWN,   VK_F1,     0x71,     VK_F12,  'A'};
    for (int vk : keys) {
        EXPECT_EQ(GetAsyncKeyState(vk), 0) << "key " << vk << " must start up";
        InjectKey(vk, true);
        EXPECT_NE(GetAsyncKeyState(vk) & 0x8000, 0) << "key " << vk;
        // While a key is down, F12 must read up, or F1 when the injected key is F12 itself.
        EXPECT_EQ(GetAsyncKeyState(vk == VK_F12 ? VK_F1 : VK_F12), 0) << "only the injected key is down";
        InjectKey(vk, false);
        EXPECT_EQ(GetAsyncKeyState(vk), 0) << "key " << vk;
    }
    ReleaseInjectedKeys();
}

TEST(Keyboard, APressIsLatchedUntilTakenEvenWhenTheKeyIsUpAgain)
{
    ReleaseInjectedKeys();
    // A tap, down then up, happens before the poll; only the latch can still report it.
    InjectKey(VK_F1 + 1, true);
    InjectKey(VK_F1 + 1, false);
    InjectKey('A', true);
    EXPECT_EQ(GetAsyncKeyState(VK_F1 + 1), 0) << "the tapped key is up at the poll";
    KeyPresses taken = TakeKeyPresses();
    EXPECT_TRUE(taken.test(VK_F1 + 1));
    EXPECT_TRUE(taken.test('A'));
    EXPECT_EQ(taken.count(), 2u);
    EXPECT_TRUE(TakeKeyPresses().none()) << "each press is taken once";
    InjectKey('A', true);
    // 'A' is still down from before, so injecting it down again adds no press.
    EXPECT_TRUE(TakeKeyPresses().none()) << "a key held down is no new press";
    InjectKey(VK_ESCAPE, true);
    // Releasing the injected keys also drops the latched ESC press.
    ReleaseInjectedKeys();
    EXPECT_TRUE(TakeKeyPresses().none()) << "released with the injected keys";
}

TEST(Keyboard, OutOfRangeCodesAreNeverDown)
{
    // Codes outside 0 to 255 are ignored when injected and always read up, including 0x7FFFFFFF.
    InjectKey(-1, true);
    InjectKey(256, true);
    EXPECT_EQ(GetAsyncKeyState(-1), 0);
    EXPECT_EQ(GetAsyncKeyState(256), 0);
    EXPECT_EQ(GetAsyncKeyState(0x7FFFFFFF), 0);
}

TEST(Joystick, AxisScaling)
{
    // The raw range maps onto -1000 to 1000, truncated toward zero: 33 gives 1 but 32 gives 0,
    // 16384 gives 500, and both -32767 and -32768 give -1000.
    const struct {
        int16_t raw;
        int scaled;
    } cases[] = {
        {0, 0},       {32767, 1000},  {-32768, -1000}, {-32767, -1000},
        {16384, 500}, {-13107, -400}, {33, 1},         {32, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScaleJoystickAxis(c.raw), c.scaled) << "raw " << c.raw;
    }
}

TEST(Joystick, InjectedDeviceReportsAxesAndButtons)
{
    Joystick j;
    j.UseInjectedDevice(12);
    ASSERT_TRUE(j.Open());
    EXPECT_EQ(j.ButtonCount(), 12);
    EXPECT_TRUE(j.MustBePolled());
    j.InjectAxes(-400, 1500);
    // Buttons are injected by numbers from 1 but read from buttons[] by index from 0, so button 1
    // is buttons[0] and button 12 is buttons[11].
    j.InjectButton(1, true);
    j.InjectButton(12, true);
    j.InjectButton(13, true); // beyond the device's buttons: ignored
    JoystickState s;
    ASSERT_TRUE(j.Poll(s));
    EXPECT_EQ(s.x, -400);
    EXPECT_EQ(s.y, 1000) << "axes are clamped to the range";
    EXPECT_TRUE(s.buttons[0]);
    EXPECT_FALSE(s.buttons[1]);
    EXPECT_TRUE(s.buttons[11]);
    EXPECT_FALSE(s.buttons[12]);
}

TEST(Joystick, LostDeviceIsReopenedAtTheNextInterval)
{
    Joystick j;
    j.UseInjectedDevice(2);
    ASSERT_TRUE(j.Open());
    j.InjectLoss();
    JoystickState s;
    EXPECT_FALSE(j.Poll(s));
    EXPECT_FALSE(j.IsOpen());
    j.InjectReturn();
    // Counts the failed polls after the return. Together with the poll that found the loss,
    // kReopenInterval polls fail before the next one reopens.
    int polls = 0;
    while (!j.Poll(s) && polls < 1000)
        ++polls;
    EXPECT_EQ(polls, Joystick::kReopenInterval - 1) << "reopened at the first interval";
    EXPECT_TRUE(j.IsOpen());
}

TEST(Joystick, ReopeningStopsAfterItsBound)
{
    Joystick j;
    j.UseInjectedDevice(2);
    ASSERT_TRUE(j.Open());
    j.InjectLoss();
    JoystickState s;
    // These polls run through every reopen attempt while the device is still gone.
    for (int i = 0; i < Joystick::kReopenInterval * (Joystick::kMaxReopenAttempts + 1); ++i) {
        EXPECT_FALSE(j.Poll(s));
    }
    j.InjectReturn();
    for (int i = 0; i < Joystick::kReopenInterval * 3; ++i) {
        EXPECT_FALSE(j.Poll(s)) << "no more attempts after the bound";
    }
    // Only the polls stop trying; a direct Open still succeeds.
    EXPECT_TRUE(j.Open()) << "an explicit open still finds the device";
}

TEST(Joystick, NoDeviceMeansNoState)
{
    Joystick j;
    j.UseInjectedDevice(0);
    j.InjectLoss();
    EXPECT_FALSE(j.Open());
    JoystickState s;
    // s.x is set beforehand so the test can see that a failed Poll resets the state it was given.
    s.x = 5;
    EXPECT_FALSE(j.Poll(s));
    EXPECT_EQ(s.x, 0);
}

} // namespace

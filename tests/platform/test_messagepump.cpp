/*
 * Checks the pump's message queue: each injected mouse press, release or move, each window event
 * and each posted quit comes out of PeekWindowMessage as one WindowMessage, in the order it went
 * in. The fixture resets the pump around every test, and Drain empties the queue into a vector.
 * The click cases check that a second press of the same button within 500 ms and 2 pixels of the
 * first becomes a double-click message.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/window/messagepump.h"

using namespace platform;

namespace {

class MessagePumpTest : public ::testing::Test {
protected:
    // The pump's queue and its record of earlier presses outlive a test, so each test starts and
    // ends from a reset.
    void SetUp() override { ResetMessagePump(); }
    void TearDown() override { ResetMessagePump(); }

    // Pops until PeekWindowMessage reports nothing, so the queue is empty afterwards, as the last
    // test checks.
    std::vector<WindowMessage> Drain()
    {
        std::vector<WindowMessage> out;
        WindowMessage m;
        while (PeekWindowMessage(m))
            out.push_back(m);
        return out;
    }
};

struct Press {
    MouseButton button;
    int x, y;
    uint32_t timeMs;
};

struct ClickCase {
    const char* name;
    std::vector<Press> presses;
    // One entry per press. The release message is not listed, because the loop derives it from the
    // button.
    std::vector<uint32_t> downMessages; // the message each press produced
};

TEST_F(MessagePumpTest, SecondPressWithinTimeAndDistanceIsADoubleClick)
{
    // The cases mark the limits: 500 ms apart is still a pair and 501 is not; 3 pixels in x breaks
    // a pair while 2 in x and 2 in y does not; the third press starts over; another button between
    // two presses breaks the pair.
    const std::vector<ClickCase> cases = {
        {"quick pair",
         {{MouseButton::Left, 10, 10, 1000}, {MouseButton::Left, 10, 10, 1200}},
         {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
        {"pair at the time limit",
         {{MouseButton::Left, 5, 5, 0}, {MouseButton::Left, 5, 5, 500}},
         {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
        {"too slow",
         {{MouseButton::Left, 5, 5, 0}, {MouseButton::Left, 5, 5, 501}},
         {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
        {"moved too far",
         {{MouseButton::Left, 5, 5, 0}, {MouseButton::Left, 8, 5, 100}},
         {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
        {"small move",
         {{MouseButton::Left, 5, 5, 0}, {MouseButton::Left, 7, 3, 100}},
         {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
        {"third press is a down",
         {{MouseButton::Left, 1, 1, 0}, {MouseButton::Left, 1, 1, 100}, {MouseButton::Left, 1, 1, 200}},
         {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}},
        {"other button breaks the pair",
         {{MouseButton::Left, 1, 1, 0}, {MouseButton::Right, 1, 1, 100}, {MouseButton::Left, 1, 1, 150}},
         {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDOWN}},
        {"right pair",
         {{MouseButton::Right, 3, 4, 0}, {MouseButton::Right, 3, 4, 100}},
         {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK}},
    };
    for (const ClickCase& c : cases) {
        // Without this, the last press of one case could pair with the first press of the next,
        // since every case starts at a small time.
        ResetMessagePump();
        for (const Press& p : c.presses) {
            InjectMouseButton(p.button, true, p.x, p.y, p.timeMs);
            // Each release comes 10 ms after its press. In the quick pair the presses themselves
            // are 200 ms apart (1000 and 1200), well inside the limit.
            InjectMouseButton(p.button, false, p.x, p.y, p.timeMs + 10);
        }
        std::vector<WindowMessage> got = Drain();
        // Every press must give exactly two messages, down then up, so the down for press i is at
        // 2*i and its up at 2*i+1.
        ASSERT_EQ(got.size(), c.presses.size() * 2) << c.name;
        for (size_t i = 0; i < c.presses.size(); ++i) {
            EXPECT_EQ(got[2 * i].message, c.downMessages[i]) << c.name << " press " << i;
            const uint32_t up = c.presses[i].button == MouseButton::Left ? WM_LBUTTONUP : WM_RBUTTONUP;
            EXPECT_EQ(got[2 * i + 1].message, up) << c.name << " release " << i;
            EXPECT_EQ(got[2 * i].X(), c.presses[i].x) << c.name;
            EXPECT_EQ(got[2 * i].Y(), c.presses[i].y) << c.name;
        }
    }
}

TEST_F(MessagePumpTest, MouseMoveCarriesClientPixelsAndHeldButtons)
{
    // The coordinates pass through unchanged, and wParam holds the buttons held down: 0 before the
    // press, MK_LBUTTON from the press on, still set on the later move because no release was
    // injected.
    InjectMouseMove(639, 479);
    InjectMouseButton(MouseButton::Left, true, 639, 479, 0);
    InjectMouseMove(12, 34);
    std::vector<WindowMessage> got = Drain();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(got[0].X(), 639);
    EXPECT_EQ(got[0].Y(), 479);
    EXPECT_EQ(got[0].wParam, 0u);
    EXPECT_EQ(got[1].wParam, MK_LBUTTON);
    EXPECT_EQ(got[2].X(), 12);
    EXPECT_EQ(got[2].Y(), 34);
    EXPECT_EQ(got[2].wParam, MK_LBUTTON);
}

TEST_F(MessagePumpTest, WindowEventsArriveInOrderWithPostedMessages)
{
    InjectActivation(true);
    InjectPaint();
    InjectCloseRequest();
    InjectActivation(false);
    // The quit goes into the same queue after the injected events, with its code 3 in wParam.
    PostQuitMessage(3);
    std::vector<WindowMessage> got = Drain();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].message, WM_ACTIVATEAPP);
    EXPECT_EQ(got[0].wParam, 1u);
    EXPECT_EQ(got[1].message, WM_PAINT);
    EXPECT_EQ(got[2].message, WM_CLOSE);
    EXPECT_EQ(got[3].message, WM_ACTIVATEAPP);
    EXPECT_EQ(got[3].wParam, 0u);
    EXPECT_EQ(got[4].message, WM_QUIT);
    EXPECT_EQ(got[4].wParam, 3u);
    WindowMessage m;
    EXPECT_FALSE(PeekWindowMessage(m)) << "the queue must be empty after draining";
}

} // namespace

/*
 * Checks ozmTimer against a clock that the test drives by hand. Reset sets the start time and
 * rate. Tick reads the clock, or takes a given time, and caps each frame's time at maxDelta. It
 * keeps the frame times in a ring of historyLength entries, whose mean becomes delta and whose
 * reciprocal becomes rate. Fixed mode returns delta and leaves every other field untouched.
 */
#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmtimer.h"
#include "platform/system/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

class ManualClock : public platform::Clock {
public:
    // The timer sees exactly the value the test sets, and the clock advances only through Frame.
    uint32_t now = 0;
    uint32_t Milliseconds() override { return now; }
};

// A timer on a hand-driven clock, reset at a chosen start time.
class TimerTest : public ::testing::Test {
protected:
    ManualClock clock;
    // The timer holds a pointer to clock; declaring clock first means it is constructed before the
    // timer and destroyed after it.
    ozmTimer timer{&clock};

    void Start(uint32_t at)
    {
        clock.now = at;
        // With the given-time flag false, Reset reads the clock and returns the time it read as
        // the start.
        EXPECT_EQ(timer.Reset(30.0f, 0, false), at);
    }
    float Frame(uint32_t ms)
    {
        clock.now += ms;
        return timer.Tick(0, false);
    }
};

TEST_F(TimerTest, ConstructionAndReset)
{
    ozmTimer fresh(&clock);
    EXPECT_EQ(fresh.historyLength, 120);
    EXPECT_EQ(fresh.maxDelta, 1.0f);
    EXPECT_EQ(fresh.delta, 0.0f);
    EXPECT_EQ(fresh.rate, 0.0f);
    EXPECT_FALSE(fresh.fixedMode);

    EXPECT_EQ(fresh.Reset(30.0f, 777, true), 777u);
    EXPECT_EQ(fresh.rate, 30.0f);
    EXPECT_EQ(fresh.lastTime, 777u);
    EXPECT_EQ(fresh.currentTime, 777u);
    EXPECT_EQ(fresh.frameCount, 0);
}

TEST_F(TimerTest, SmoothsTheFrameTimes)
{
    Start(1000);
    // Trace: 10 ms alone averages 0.010; 10 and 20 average 0.015; 10, 20 and 30 average 0.020.
    EXPECT_FLOAT_EQ(Frame(10), 0.010f); // the first tick gives that frame's raw time
    EXPECT_FLOAT_EQ(Frame(20), 0.015f);
    EXPECT_FLOAT_EQ(Frame(30), 0.020f);
    EXPECT_FLOAT_EQ(timer.delta, 0.020f);
    EXPECT_FLOAT_EQ(timer.rate, 50.0f);
    EXPECT_EQ(timer.frameCount, 3);
    EXPECT_EQ(timer.currentTime, 1060u);
    // Running mean of 100, 50 and 33.3 frames per second.
    EXPECT_NEAR(timer.meanRate, (100.0f + 50.0f + 1000.0f / 30.0f) / 3.0f, 1e-3f);
}

TEST_F(TimerTest, LongFramesCountAsOneSecond)
{
    Start(0);
    // 5000 ms is capped at 1.0 s; the 1000 ms frame then averages with it to 1.0.
    EXPECT_FLOAT_EQ(Frame(5000), 1.0f);
    EXPECT_FLOAT_EQ(Frame(1000), 1.0f);
}

TEST_F(TimerTest, RingDropsTheOldestFrameOnceFull)
{
    timer.historyLength = 20;
    Start(0);
    // With a ring of 20, the first 20 frames average (0.1 + 0.19) / 20 and the index wraps to 0.
    // The 21st frame then overwrites the 0.1, leaving twenty frames of 0.01.
    Frame(100); // the frame the 21st tick drops
    for (int i = 0; i < 19; ++i)
        Frame(10);
    EXPECT_NEAR(timer.delta, (0.1f + 19 * 0.01f) / 20.0f, 1e-6f);
    EXPECT_EQ(timer.historyIndex, 0);
    EXPECT_NEAR(Frame(10), 0.010f, 1e-6f);
    EXPECT_EQ(timer.historyIndex, 1);
    // Keeps going round.
    for (int i = 0; i < 45; ++i)
        Frame(40);
    EXPECT_NEAR(timer.delta, 0.040f, 1e-6f);
}

TEST_F(TimerTest, HistoryLengthIsKeptWithinTheRing)
{
    struct Case {
        int32_t length;
        int32_t used;
    } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {120, 120}, {121, 120}, {100000, 120}};
    for (const Case& c : cases) {
        timer.historyLength = c.length;
        Start(0);
        float last = 0.0f;
        for (int i = 0; i < 2 * c.used + 3; ++i)
            last = Frame(static_cast<uint32_t>(10 + i % 7));
        EXPECT_EQ(timer.historyLength, c.used) << c.length;
        EXPECT_GE(timer.historyIndex, 0);
        EXPECT_LT(timer.historyIndex, c.used) << c.length;
        EXPECT_TRUE(std::isfinite(last) && last > 0.0f) << c.length;
    }
    // A length shrunk below the write position mid-run wraps instead of walking past it.
    timer.historyLength = 120;
    Start(0);
    for (int i = 0; i < 50; ++i)
        Frame(10);
    // The write position is 50 here, beyond the new length of 20.
    timer.historyLength = 20;
    Frame(10);
    EXPECT_LT(timer.historyIndex, 20);
}

TEST_F(TimerTest, WrapOfTheMillisecondClockGivesTheShortDifference)
{
    // 0xFFFFFFF0 plus 0x20 wraps to 0x10 in 32 bits, and the unsigned difference is still 32 ms.
    Start(0xFFFFFFF0u);
    EXPECT_FLOAT_EQ(Frame(0x20), 0.032f);
    EXPECT_EQ(timer.currentTime, 0x10u);
}

TEST_F(TimerTest, FixedModeLeavesEverythingToItsOwner)
{
    Start(0);
    Frame(20);
    Frame(30);
    timer.fixedMode = true;
    timer.delta = 1.0f / 24.0f; // one video frame
    const ozmTimer before = timer;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Frame(123), 1.0f / 24.0f);
    EXPECT_EQ(timer.frameCount, before.frameCount);
    EXPECT_EQ(timer.currentTime, before.currentTime);
    EXPECT_EQ(timer.lastTime, before.lastTime);
    EXPECT_EQ(timer.historySum, before.historySum);
    EXPECT_EQ(timer.rate, before.rate);
    EXPECT_EQ(timer.meanRate, before.meanRate);
}

TEST_F(TimerTest, GivenTimesStepTheClockExactly)
{
    // The window's fixed step: each tick is given currentTime + step.
    Start(500);
    for (int i = 0; i < 4; ++i)
        timer.Tick(timer.currentTime + 40, true);
    EXPECT_EQ(timer.currentTime, 660u);
    EXPECT_FLOAT_EQ(timer.delta, 0.040f);
    EXPECT_EQ(clock.now, 500u); // the clock was not read for the given times
}

TEST(Timer, EngineOwnsOneOnTheSystemClock)
{
    ozmEngineCore engine;
    ozmTimer& timer = engine.GetTimer();
    uint32_t start = timer.Reset(30.0f, 0, false);
    EXPECT_EQ(timer.rate, 30.0f);
    timer.Tick(0, false);
    // An unsigned difference, so a clock at or after start gives a small value.
    EXPECT_LT(timer.currentTime - start, 60000u); // the same clock, read moments apart
    EXPECT_LE(timer.delta, 1.0f);
}

} // namespace

// The main loop's pace on a clock the test moves: the frames' own work moves it, and so do the
// pacer's pauses; waits for a message are counted.
#include "engine/shell/ozmframepacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Frame = ozmFramePacer::Frame;
constexpr double kSlot = ozmFramePacer::kFrameSeconds;

class FramePacerTest : public ::testing::Test {
protected:
    FramePacerTest()
    {
        pacer.now = [this] { return now; };
        pacer.sleep = [this](double seconds) {
            pauses.push_back(seconds);
            now += seconds;
        };
        pacer.waitEvent = [this](int timeoutMs) { waits.push_back(timeoutMs); };
    }
    // A frame that takes workSeconds to make, then the pacer.
    void Run(double workSeconds, Frame frame)
    {
        now += workSeconds;
        pacer.After(frame);
    }

    ozmFramePacer pacer;
    double now = 100.0;
    std::vector<double> pauses;
    std::vector<int> waits;
};

TEST_F(FramePacerTest, DrawnFramesAreKeptToSixtyASecond)
{
    struct Case {
        const char* what;
        double work;
        double pause; // after each frame but the first, which starts the pace
    } cases[] = {
        {"quick frames wait out their slot", 0.005, kSlot - 0.005},
        {"empty frames wait whole slots", 0.0, kSlot},
        {"frames slower than the slot never wait", 0.030, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pacer = ozmFramePacer();
        pacer.now = [this] { return now; };
        pacer.sleep = [this](double seconds) {
            pauses.push_back(seconds);
            now += seconds;
        };
        pauses.clear();
        Run(c.work, Frame::Drawn);
        const double paceStart = now;
        constexpr int kFrames = 60;
        for (int i = 0; i < kFrames; ++i)
            Run(c.work, Frame::Drawn);
        ASSERT_EQ(pauses.size(), static_cast<size_t>(c.pause > 0.0 ? kFrames : 0));
        for (size_t i = 0; i < pauses.size(); ++i)
            EXPECT_NEAR(pauses[i], c.pause, 1e-9) << "frame " << i + 1;
        EXPECT_GE(now - paceStart, 1.0 - 1e-9) << "60 frames take at least a second";
    }
}

TEST_F(FramePacerTest, ALateFrameStartsTheNextSlotWhenItEnds)
{
    Run(0.001, Frame::Drawn);
    Run(0.001, Frame::Drawn); // on time: waits out its slot
    Run(0.020, Frame::Drawn); // late
    Run(0.001, Frame::Drawn);
    Run(0.100, Frame::Drawn); // far behind
    Run(0.001, Frame::Drawn);
    ASSERT_EQ(pauses.size(), 3u);
    for (double pause : pauses)
        EXPECT_NEAR(pause, kSlot - 0.001, 1e-9) << "a whole slot, never made up for";
}

TEST_F(FramePacerTest, AnUndrawnFrameWaitsForAMessageAndAnUnpacedOneForNothing)
{
    Run(0.001, Frame::Drawn);
    Run(0.001, Frame::Undrawn);
    Run(0.001, Frame::Undrawn);
    EXPECT_TRUE(pauses.empty()) << "no pause without a picture";
    EXPECT_EQ(waits, (std::vector<int>{ozmFramePacer::kIdleWaitMs, ozmFramePacer::kIdleWaitMs}));
    // The picture that follows the wait starts its slot when the wait ended.
    Run(0.002, Frame::Drawn);
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_NEAR(pauses[0], kSlot - 0.002, 1e-9);

    pauses.clear();
    waits.clear();
    for (int i = 0; i < 10; ++i)
        Run(0.001, Frame::Unpaced);
    EXPECT_TRUE(pauses.empty()) << "unpaced frames follow each other at once";
    EXPECT_TRUE(waits.empty());
}

} // namespace

// The main loop's pace between two frames.
//
// A frame that drew a picture is followed by a pause until its slot of 1/60 s has passed; a
// frame that overran its slot starts the next one when it ends, so no two pictures are ever
// closer than a slot (a present that already waited for the display leaves little or nothing
// to wait for). A frame
// that drew nothing is followed by a wait for the next window message, at most kIdleWaitMs. A
// frame that must be followed at once (an export writes every one) is followed by nothing.
//
// The clock, the pause and the wait are functions, so that tests can drive them by hand; the
// defaults are the steady clock and the thread's sleep, and a wait that returns at once.
// Main thread only.
#pragma once

#include <functional>

class ozmFramePacer {
public:
    enum class Frame { Drawn, Undrawn, Unpaced };

    static constexpr double kFrameSeconds = 1.0 / 60.0;
    static constexpr int kIdleWaitMs = 100;

    ozmFramePacer();

    // Pauses or waits as the frame just ended asks.
    void After(Frame frame);

    std::function<double()> now;                  // seconds
    std::function<void(double seconds)> sleep;    // pauses this long
    std::function<void(int timeoutMs)> waitEvent; // returns at the next message or the timeout

private:
    double slotStart_ = 0.0;
    bool started_ = false;
};

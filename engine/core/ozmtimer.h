// Frame timer: measures the time between frames for the whole engine.
//
// The engine object owns one; the window's per-frame step ticks it once a frame and every
// animated part reads `delta`, the smoothed frame time in seconds. Time comes from a 32-bit
// millisecond clock through GetTime, so a clock that wraps round still gives the right short
// differences, and tests can drive the clock themselves (a platform::Clock of their own, or an
// override of GetTime).
//
// Smoothing: the latest raw frame times (at most 120, `historyLength` of them) are kept in a
// ring and `delta` is their mean. With `fixedMode` set a tick leaves everything alone and
// returns `delta` as its owner wrote it (the video export steps time by exactly one video
// frame that way).
#pragma once

#include "platform/system/clock.h"

#include <cstdint>

class ozmTimerBase {
public:
    virtual ~ozmTimerBase() = default;
    virtual uint32_t GetTime() = 0;
};

class ozmTimer : public ozmTimerBase {
public:
    static constexpr int kMaxHistory = 120;

    // Reads the given clock, or the system clock when none is given. The clock must outlive
    // the timer.
    explicit ozmTimer(platform::Clock* clock = nullptr);

    uint32_t GetTime() override;

    // Starts counting frames afresh at the given time (or the clock's); returns that time.
    // The ring's old values and `meanRate` are kept.
    uint32_t Reset(float initialRate, uint32_t time, bool useGivenTime);
    // Measures one frame ending now (or at the given time); returns the new `delta`.
    float Tick(uint32_t time, bool useGivenTime);

    float delta = 0.0f;     // smoothed frame time of the last tick, seconds
    int32_t frameCount = 0; // ticks since the last reset
    float history[kMaxHistory] = {};
    int32_t historyLength = kMaxHistory; // ring entries in use; kept within 1..120
    float historySum = 0.0f;
    int32_t historyIndex = 0; // next ring slot to write
    float smoothedDelta = 0.0f;
    float rate = 0.0f;     // frames per second, 1 / smoothedDelta
    float meanRate = 0.0f; // running mean of 1 / raw frame time since construction
    float maxDelta = 1.0f; // longest raw frame time accepted, seconds
    uint32_t lastTime = 0;
    uint32_t currentTime = 0;
    bool fixedMode = false;

private:
    platform::Clock* clock_;
};

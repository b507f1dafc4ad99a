/*
 * Measures each frame's time from a millisecond clock and averages it over a ring of recent raw
 * times. Tick keeps historySum equal to the sum of the live entries: it divides by frameCount
 * while the ring fills, then by historyLength, replacing the oldest entry. Example: with
 * historyLength 3 and raw times 0.01, 0.02, 0.03 and 0.06, delta goes 0.01, 0.015, 0.02, then
 * (0.02 + 0.03 + 0.06) / 3 ≈ 0.0367.
 */
#include "engine/core/ozmtimer.h"

#include <algorithm>

ozmTimer::ozmTimer(platform::Clock* clock) : clock_(clock ? clock : &platform::GetSystemClock()) {}

uint32_t ozmTimer::GetTime()
{
    return clock_->Milliseconds();
}

uint32_t ozmTimer::Reset(float initialRate, uint32_t time, bool useGivenTime)
{
    uint32_t start = useGivenTime ? time : GetTime();
    frameCount = 0;
    historyIndex = 0;
    smoothedDelta = 0.0f;
    historySum = 0.0f;
    delta = 0.0f;
    rate = initialRate;
    lastTime = start;
    currentTime = start;
    return start;
}

float ozmTimer::Tick(uint32_t time, bool useGivenTime)
{
    if (fixedMode)
        return delta;

    uint32_t now = useGivenTime ? time : GetTime();
    currentTime = now;
    // Unsigned difference: right across a wrap of the 32-bit clock.
    float raw = static_cast<float>(now - lastTime) * 0.001f;
    lastTime = now;
    // A pause longer than maxDelta counts as maxDelta, so a single long gap cannot dominate the
    // average.
    raw = std::min(raw, maxDelta);

    // The length is a public field; keep the ring inside its storage whatever was written.
    historyLength = std::clamp(historyLength, 1, kMaxHistory);
    if (historyIndex < 0 || historyIndex >= historyLength)
        historyIndex = 0;

    ++frameCount;
    float divisor;
    if (frameCount <= historyLength) {
        historySum += raw;
        history[historyIndex] = raw;
        divisor = static_cast<float>(frameCount);
    } else {
        historySum -= history[historyIndex];
        historySum += raw;
        history[historyIndex] = raw;
        divisor = static_cast<float>(historyLength);
    }
    if (++historyIndex >= historyLength)
        historyIndex = 0;

    smoothedDelta = historySum / divisor;
    if (smoothedDelta != 0.0f)
        rate = 1.0f / smoothedDelta;
    // A zero raw time, such as two ticks in the same millisecond, is left out of the mean instead
    // of dividing by zero.
    if (raw != 0.0f)
        meanRate =
            (static_cast<float>(frameCount - 1) * meanRate + 1.0f / raw) / static_cast<float>(frameCount);
    delta = smoothedDelta;
    return delta;
}

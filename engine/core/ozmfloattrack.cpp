/*
 * Holds a track of float keys, each time with the value stored at the same index. AddKey appends
 * keys, Clear empties them and resets the cached index, and Evaluate scans forward from the cached
 * key, so evaluating at rising times stays cheap.
 */
#include "engine/core/ozmfloattrack.h"

#include <algorithm>

void ozmFloatTrack::AddKey(float time, float value)
{
    times.push_back(time);
    values.push_back(value);
}

void ozmFloatTrack::Clear()
{
    times.clear();
    values.clear();
    cachedIndex = 0;
}

bool ozmFloatTrack::Evaluate(float t, float* out)
{
    int n = static_cast<int>(std::min(times.size(), values.size()));
    if (n == 0)
        return false;
    // The scan resumes at the cached key unless that key lies after t. For times 0, 1, 2 and t =
    // 1.5 it stops at i = 2, and f = 1 - (2 - 1.5) / 1 = 0.5 blends values 1 and 2 equally.
    int i = cachedIndex;
    if (i < 0 || i >= n || times[static_cast<size_t>(i)] > t)
        i = 0;
    while (i < n && !(times[static_cast<size_t>(i)] >= t))
        ++i;
    if (i == n) {
        cachedIndex = n - 1;
        *out = values[static_cast<size_t>(n - 1)];
        return true;
    }
    if (i == 0) {
        cachedIndex = 0;
        *out = values[0];
        return true;
    }
    size_t hi = static_cast<size_t>(i), lo = hi - 1;
    float span = times[hi] - times[lo];
    float f = span != 0.0f ? 1.0f - (times[hi] - t) / span : 0.0f;
    cachedIndex = i - 1;
    *out = (1.0f - f) * values[lo] + f * values[hi];
    return true;
}

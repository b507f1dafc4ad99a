// A small key track of float values (camera field-of-view angles, material colours).
//
// Keys are (time, value) pairs in ascending time; between two keys the value is linear,
// before the first key it is the first value and after the last key the last value. A cached
// index makes evaluating at advancing times cheap.
#pragma once

#include <cstdint>
#include <vector>

class ozmFloatTrack {
public:
    virtual ~ozmFloatTrack() = default;

    // False when the track has no keys (out is left alone); otherwise out = the value at t.
    virtual bool Evaluate(float t, float* out);

    // Adds a key at the end; the caller adds them in time order.
    void AddKey(float time, float value);
    void Clear();
    int KeyCount() const { return static_cast<int>(times.size()); }

    std::vector<float> times;
    std::vector<float> values;
    int32_t cachedIndex = 0;
};

#include "engine/core/ozmfloattrack.h"

#include <gtest/gtest.h>

namespace {

TEST(FloatTrack, LinearBetweenKeysAndHeldOutside)
{
    ozmFloatTrack track;
    float out = -7.0f;
    EXPECT_FALSE(track.Evaluate(1.0f, &out));
    EXPECT_EQ(out, -7.0f); // left untouched

    track.AddKey(0.0f, 1.0f);
    track.AddKey(10.0f, 3.0f);
    track.AddKey(20.0f, -1.0f);
    struct Case {
        float t, value;
        int cached;
    } cases[] = {
        {-5, 1, 0},      {0, 1, 0},   {5, 2, 0},     {10, 3, 0},
        {15, 1, 1},      {25, -1, 2}, {12.5f, 2, 1}, // backwards from the cache: the search starts over
        {2.5f, 1.5f, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(track.Evaluate(c.t, &out));
        EXPECT_NEAR(out, c.value, 1e-6f) << c.t;
        EXPECT_EQ(track.cachedIndex, c.cached) << c.t;
    }

    // Two keys at one time: the later one's value, no division by zero.
    ozmFloatTrack step;
    step.AddKey(0.0f, 0.0f);
    step.AddKey(5.0f, 1.0f);
    step.AddKey(5.0f, 2.0f);
    ASSERT_TRUE(step.Evaluate(5.0f, &out));
    EXPECT_EQ(out, 1.0f);
    ASSERT_TRUE(step.Evaluate(6.0f, &out));
    EXPECT_EQ(out, 2.0f);

    step.Clear();
    EXPECT_FALSE(step.Evaluate(1.0f, &out));
}

} // namespace

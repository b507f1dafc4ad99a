/*
 * Checks ozmArray's growth: storage is allocated on the first Add, capacity rises by the step
 * given at construction (one slot at a time when the step is zero or negative), elements keep
 * their values across growth, and Free returns the array to empty and reusable.
 */
#include "engine/core/ozmarray.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Array, GrowsByItsStepAndKeepsValues)
{
    ozmArray<int> array(5);
    EXPECT_EQ(array.Data(), nullptr);
    for (int i = 0; i < 5; ++i)
        array.Add(i * 10);
    EXPECT_EQ(array.count, 5);
    EXPECT_EQ(array.capacity, 5);
    // The sixth Add overflows capacity 5, and one more step gives 10.
    array.Add(50);
    EXPECT_EQ(array.count, 6);
    EXPECT_EQ(array.capacity, 10);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(array[i], i * 10) << "element " << i;
}

TEST(Array, AStepOfZeroOrBelowStillGrows)
{
    for (int step : {0, -3}) {
        ozmArray<float> array(step);
        array.Add(1.5f);
        array.Add(2.5f);
        EXPECT_EQ(array.count, 2) << "step " << step;
        EXPECT_EQ(array.capacity, 2) << "step " << step;
        EXPECT_EQ(array[1], 2.5f);
    }
}

TEST(Array, HoldsRecordsAndFrees)
{
    ozmArray<std::string> names(2);
    names.Add("Bip01");
    names.Add("Bip01 Head");
    names.Add("Bip01 Spine");
    EXPECT_EQ(names.capacity, 4);
    std::string joined;
    for (const auto& n : names)
        joined += n + ";";
    EXPECT_EQ(joined, "Bip01;Bip01 Head;Bip01 Spine;");
    names.Free();
    EXPECT_EQ(names.count, 0);
    EXPECT_EQ(names.capacity, 0);
    EXPECT_EQ(names.Data(), nullptr);
    names.Add("again");
    EXPECT_EQ(names[0], "again");
}

} // namespace

/*
 * Checks ozmViewportSet built with no device: its starting state, the index limits of SetViewport,
 * Layer and SetLayerCallback, and the draw order Sort derives from each viewport's order key.
 */
#include "engine/shell/ozmadapter.h"
#include "engine/shell/ozmviewport.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewportSet, StartsWithViewportZeroOnlyAndIdentityOrder)
{
    ozmViewportSet set(nullptr);
    EXPECT_EQ(set.cursorShown, 1);
    EXPECT_EQ(set.active, 0);
    for (int i = 0; i < kViewportCount; ++i) {
        EXPECT_EQ(set.viewports[i].camera, i);
        // Every viewport starts with key 10, so any smaller key sorts ahead of the untouched ones.
        EXPECT_EQ(set.viewports[i].order, 10);
        EXPECT_EQ(set.order[i], i);
        EXPECT_EQ(set.viewports[i].enabled, 0) << "no device: nothing enabled yet";
    }
    for (const ozmViewport& layer : set.layers)
        EXPECT_EQ(layer.camera, 0);
}

TEST(ViewportSet, SetViewportAcceptsOnlyTheTable)
{
    ozmViewportSet set(nullptr);
    ozmViewport v;
    v.x = 5;
    EXPECT_TRUE(set.SetViewport(23, v, false));
    EXPECT_EQ(set.viewports[23].x, 5);
    // Index 23 is the last one accepted; 24 and -1 are refused.
    EXPECT_FALSE(set.SetViewport(24, v, false));
    EXPECT_FALSE(set.SetViewport(-1, v, false));
    EXPECT_EQ(set.Layer(8), nullptr);
    EXPECT_EQ(set.Layer(-1), nullptr);
    EXPECT_NE(set.Layer(7), nullptr);
    EXPECT_FALSE(set.SetLayerCallback(-1, nullptr));
}

TEST(ViewportSet, SortByKeyWithTheExchangeSortsOrderForEqualKeys)
{
    ozmViewportSet set(nullptr);
    // Keys 2, 2, 1 for the first three viewports (the rest stay at 10).
    set.viewports[0].order = 2;
    set.viewports[1].order = 2;
    set.viewports[2].order = 1;
    set.Sort();
    // Traced: index 2 (key 1) comes first, then the two key-2 viewports with index 1 before index
    // 0.
    EXPECT_EQ(set.order[0], 2);
    EXPECT_EQ(set.order[1], 1);
    EXPECT_EQ(set.order[2], 0);

    ozmViewportSet other(nullptr);
    other.viewports[17].order = 5;
    other.Sort();
    EXPECT_EQ(other.order[0], 17) << "a smaller key is drawn first whatever its index";
}

} // namespace

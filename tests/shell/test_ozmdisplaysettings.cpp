/*
 * Checks the two-way mapping between display sizes and mode-table indexes. ozmGetModeIndex finds
 * the index of a size: 17 stands for the settings' own width and height, and 18 for a size found
 * nowhere. ozmGetModeSize gives the size of an index, or returns false and leaves its outputs
 * untouched when the index has none.
 */
#include "engine/shell/ozmdisplaysettings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DisplayModeTable, IndexOfASize)
{
    struct Case {
        int width, height, settingsWidth, settingsHeight, index;
    } cases[] = {
        {1024, 640, 640, 480, 4},  {640, 480, 640, 480, 2},    {700, 500, 640, 480, 18},
        {700, 500, 700, 500, 17},  {320, 240, 640, 480, 0},    {2560, 1600, 640, 480, 16},
        {1600, 1050, 640, 480, 9}, {1920, 1080, 640, 480, 18},
    };
    for (const Case& c : cases) {
        ozmDisplaySettings s;
        s.width = c.settingsWidth;
        s.height = c.settingsHeight;
        EXPECT_EQ(ozmGetModeIndex(s, c.width, c.height), c.index) << c.width << "x" << c.height;
    }
}

TEST(DisplayModeTable, SizeOfAnIndex)
{
    ozmDisplaySettings s;
    s.width = 700;
    s.height = 500;
    struct Case {
        int index, width, height;
    } cases[] = {{0, 320, 240},    {1, 512, 384},    {3, 800, 600},    {5, 1024, 768},
                 {12, 1920, 1200}, {15, 2048, 1536}, {16, 2560, 1600}, {17, 700, 500}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        ASSERT_TRUE(ozmGetModeSize(s, c.index, w, h)) << c.index;
        EXPECT_EQ(w, c.width) << c.index;
        EXPECT_EQ(h, c.height) << c.index;
        // Every size read back maps to the same index, including 17, the settings' own 700x500.
        EXPECT_EQ(ozmGetModeIndex(s, w, h), c.index);
    }
    for (int bad : {18, -1, 19}) {
        int w = 7, h = 9;
        EXPECT_FALSE(ozmGetModeSize(s, bad, w, h)) << bad;
        EXPECT_EQ(w, 7);
        EXPECT_EQ(h, 9);
    }
}

} // namespace

/*
 * Tests how layout bitmaps are traced into coloured rectangles: scaling to a target size, entry
 * order, refusal of broken outlines, colour matching, viewport and rectangle queries, and loading
 * from a folder. Each test draws its bitmap in code, traces it, then looks rectangles up by colour
 * key and index within that colour.
 */
#include <gtest/gtest.h>

#include "engine/gui/layouttable.h"
#include "engine/load/ozmbmpwriter.h"
#include "layoutpicture.h"
#include "testsupport/testsupport.h"

namespace {

using zmtest::BlackLayout;
using zmtest::Outline;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kYellow = 0xFFFF00;
constexpr uint32_t kGrey = 0x808080;
// Keys give channels as fractions from 0 to 1; grey 0x80 is 128/255, about 0.502, which still
// matches 0.5 under the two-decimal rule tested below.
const ozmLayoutColour kWhiteKey{1, 1, 1, 1};
const ozmLayoutColour kYellowKey{1, 1, 0, 1};
const ozmLayoutColour kGreyKey{0.5f, 0.5f, 0.5f, 1};

TEST(LayoutTrace, ScalesToTheTarget)
{
    auto picture = BlackLayout(640, 480);
    Outline(*picture, 10, 20, 109, 69, kWhite);
    LayoutTable table;
    ASSERT_TRUE(table.Trace(*picture, 0, 0, 800, 600));
    const ozmLayoutRect* r = table.GetRect(kWhiteKey, 0);
    ASSERT_NE(r, nullptr);
    // A 640x480 bitmap traced to 800x600 scales by 1.25 and cuts off fractions: left 10 gives 12
    // and top 20 gives 25, while right 109 gives (109+1)*1.25-1 = 136.5, so 136.
    EXPECT_EQ(r->left, 12);
    EXPECT_EQ(r->right, 136);
    EXPECT_EQ(r->top, 25);
    EXPECT_EQ(r->bottom, 86);
    EXPECT_EQ(table.GetRect(kWhiteKey, 1), nullptr);

    // A reference size other than the bitmap's.
    picture = BlackLayout(640, 480);
    Outline(*picture, 10, 20, 109, 69, kWhite);
    // With 320x240 scaled to 640x480 the factor is 2: left 10 gives 20 and top 20 gives 40. Right
    // and bottom come out as (109+1)*2-1 = 219 and (69+1)*2-1 = 139, the last pixel of the doubled
    // span.
    ASSERT_TRUE(table.Trace(*picture, 320, 240, 640, 480));
    r = table.GetRect(kWhiteKey, 0);
    EXPECT_EQ(r->left, 20);
    EXPECT_EQ(r->right, 219);
    EXPECT_EQ(r->top, 40);
    EXPECT_EQ(r->bottom, 139);
}

TEST(LayoutTrace, OrderByTopLeftCornerAndColourFirstMet)
{
    auto picture = BlackLayout(100, 60);
    Outline(*picture, 5, 30, 20, 40, kWhite);  // lower row, left
    Outline(*picture, 40, 30, 60, 40, kWhite); // lower row, right
    Outline(*picture, 70, 10, 90, 20, kWhite); // higher row, far right: first
    Outline(*picture, 2, 2, 8, 6, kYellow);    // the first colour met
    // A grey outline nested inside a white one is an outline of its own.
    Outline(*picture, 8, 33, 15, 38, kGrey);
    LayoutTable table;
    ASSERT_TRUE(table.Trace(*picture, 0, 0, 100, 60));
    // One entry per colour, in the order colours are met: yellow, then white, then grey, each
    // holding every rectangle of its colour.
    ASSERT_EQ(table.entries.size(), 3u);
    EXPECT_FLOAT_EQ(table.entries[0].colour.r, 1.0f);
    EXPECT_FLOAT_EQ(table.entries[0].colour.b, 0.0f);
    EXPECT_FLOAT_EQ(table.entries[0].colour.a, 1.0f);
    EXPECT_FLOAT_EQ(table.entries[1].colour.b, 1.0f);
    // Within a colour, rectangles go by their top-left corner row first. The outline at row 10
    // comes first, then the two at row 30 from left to right.
    EXPECT_EQ(table.GetRect(kWhiteKey, 0)->left, 70);
    EXPECT_EQ(table.GetRect(kWhiteKey, 1)->left, 5);
    EXPECT_EQ(table.GetRect(kWhiteKey, 2)->left, 40);
    EXPECT_EQ(table.GetRect(kWhiteKey, 3), nullptr);
    // An index that is negative or past the last rectangle gives null rather than a read.
    EXPECT_EQ(table.GetRect(kWhiteKey, -1), nullptr);
    const ozmLayoutRect* grey = table.GetRect(kGreyKey, 0);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->left, 8);
    EXPECT_EQ(grey->bottom, 38);
}

TEST(LayoutTrace, BrokenOutlinesAreRefused)
{
    struct Case {
        const char* what;
        void (*draw)(ozmImage&);
        bool ok;
    } cases[] = {
        {"gap in the bottom edge",
         [](ozmImage& p) {
             Outline(p, 2, 2, 12, 10, kWhite);
             // Blacking out one edge pixel leaves an outline that does not close, and the whole
             // trace fails.
             zmtest::PutLayoutPixel(p, 6, 10, 0);
         },
         false},
        {"gap in the left edge",
         [](ozmImage& p) {
             Outline(p, 2, 2, 12, 10, kWhite);
             zmtest::PutLayoutPixel(p, 2, 6, 0);
         },
         false},
        {"a single-row line", [](ozmImage& p) { Outline(p, 2, 2, 12, 2, kWhite); }, false},
        {"touching outlines of one colour",
         [](ozmImage& p) {
             Outline(p, 2, 2, 8, 8, kWhite);
             // The two squares share column 8, so their white edges run together.
             Outline(p, 8, 2, 14, 12, kWhite);
         },
         false},
        {"an outline of another colour inside the edge",
         [](ozmImage& p) {
             Outline(p, 2, 2, 12, 10, kWhite);
             // The outline's corner pixel is recoloured, so the white edge is broken by yellow.
             zmtest::PutLayoutPixel(p, 12, 10, kYellow);
         },
         false},
        {"one pixel wide and two tall", [](ozmImage& p) { Outline(p, 3, 3, 3, 4, kWhite); }, true},
        {"one pixel wide and three tall", [](ozmImage& p) { Outline(p, 3, 3, 3, 5, kWhite); }, false},
        {"touching outlines of two colours",
         [](ozmImage& p) {
             Outline(p, 2, 2, 8, 8, kWhite);
             // These outlines lie in neighbouring columns 8 and 9 but differ in colour, and are
             // accepted.
             Outline(p, 9, 2, 14, 8, kYellow);
         },
         true},
    };
    for (const Case& c : cases) {
        auto picture = BlackLayout(20, 16);
        c.draw(*picture);
        LayoutTable table;
        EXPECT_EQ(table.Trace(*picture, 0, 0, 20, 16), c.ok) << c.what;
    }
}

TEST(LayoutColours, MatchToTwoDecimals)
{
    struct Case {
        float a, b;
        bool match;
    } cases[] = {{0.505f, 0.509f, true},      {0.499f, 0.501f, false}, {128 / 255.0f, 0.5f, true},
                 {127 / 255.0f, 0.5f, false}, {1.0f, 1.0f, true},      {254 / 255.0f, 1.0f, false},
                 {0.0f, 0.009f, true}};
    // The cases fit cutting each channel to hundredths: 0.505 and 0.509 both give 0.50, while
    // 127/255 (about 0.498) gives 0.49 against 0.50.
    for (const Case& c : cases)
        EXPECT_EQ(ozmLayoutChannelsMatch(c.a, c.b), c.match) << c.a << " " << c.b;

    auto picture = BlackLayout(20, 10);
    // Red 0x80 is about 0.502, green 0xFF is 1 and blue 0x7F is about 0.498, so blue 0.5 or green
    // 0.99 miss.
    Outline(*picture, 1, 1, 5, 5, 0x80FF7F);
    LayoutTable table;
    ASSERT_TRUE(table.Trace(*picture, 0, 0, 20, 10));
    EXPECT_NE(table.FindEntry(0.5f, 1.0f, 0.498f, 0.0f), nullptr) << "alpha is never compared";
    EXPECT_EQ(table.FindEntry(0.5f, 1.0f, 0.5f, 1.0f), nullptr);
    EXPECT_EQ(table.FindEntry(0.5f, 0.99f, 0.49f, 1.0f), nullptr);
}

TEST(LayoutQueries, ViewportsAndRectanglesWithOffsets)
{
    auto picture = BlackLayout(64, 48);
    Outline(*picture, 4, 6, 23, 15, kWhite);
    LayoutTable table;
    ASSERT_TRUE(table.Trace(*picture, 0, 0, 64, 48));

    ozmViewport v;
    v.once = 1;
    // Offsets add to the left and top (4+100, 6+200). The size counts both edge pixels: 23-4+1 =
    // 20 and 15-6+1 = 10.
    ASSERT_TRUE(table.BuildViewport(v, 3, kWhiteKey, 0, 100, 200));
    EXPECT_EQ(v.x, 104);
    EXPECT_EQ(v.y, 206);
    EXPECT_EQ(v.width, 20);
    EXPECT_EQ(v.height, 10);
    EXPECT_EQ(v.camera, 3);
    EXPECT_EQ(v.enabled, 1);
    EXPECT_EQ(v.once, 0);
    EXPECT_EQ(v.order, 10);
    EXPECT_FALSE(table.BuildViewport(v, 3, kWhiteKey, 1, 0, 0));
    EXPECT_FALSE(table.BuildViewport(v, 3, kYellowKey, 0, 0, 0));
    // A colour with no entry fails both for a viewport and for a layer.
    EXPECT_FALSE(table.SetupLayer(1, 0, kYellowKey, 0, 0, 0));

    int x = 0, y = 0, w = 0, h = 0;
    // Offsets -4 and 1 move the rectangle's corner from (4,6) to (0,7) and leave the size as it
    // is.
    ASSERT_TRUE(table.GetRectXYWH(x, y, w, h, kWhiteKey, 0, -4, 1));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 7);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 10);
    EXPECT_FALSE(table.GetRectXYWH(x, y, w, h, kWhiteKey, 5, 0, 0));
}

TEST(LayoutLoad, ReadsABitmapFromTheLayoutFolder)
{
    zmtest::TempDir dir;
    auto picture = BlackLayout(32, 24);
    Outline(*picture, 2, 3, 11, 9, kWhite);
    Outline(*picture, 14, 3, 20, 9, kYellow);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ozmWriteBmp(*picture, ozmBmpWriteOptions{}, bytes));
    zmtest::WriteBytes(dir / "page.bmp", bytes.data(), bytes.size());

    LayoutTable table;
    table.layoutFolder = dir / "";
    ASSERT_TRUE(table.Load("page.bmp", 0, 0));
    ASSERT_NE(table.GetRect(kWhiteKey, 0), nullptr);
    EXPECT_EQ(table.GetRect(kWhiteKey, 0)->top, 3);
    EXPECT_EQ(table.GetRect(kYellowKey, 0)->right, 20);

    // A failed load still clears the rectangles of the earlier load.
    EXPECT_FALSE(table.Load("missing.bmp", 0, 0));
    EXPECT_TRUE(table.entries.empty()) << "each load starts from an empty table";
}

} // namespace

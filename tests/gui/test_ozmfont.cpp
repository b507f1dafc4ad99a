/*
 * Tests a bitmap font that cuts glyph cells out of a picture using coloured marker pixels, maps
 * characters to glyphs through an order string, measures text by a size rule and hands six-vertex
 * quads to a drawer in batches. Marker pictures are painted in memory with Put and BlackPicture.
 * The DefaultFont fixture builds the built-in font, and its engine member is declared before the
 * font, so the engine is constructed first and destroyed last. The final test prints through a
 * headless device and checks the lit pixels against the measured width.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmresource.h"
#include "engine/gui/ozmfont.h"
#include "testsupport/enginedevice.h"

namespace {

// Colours as ARGB: red pixels mark row tops, green ones mark row bottoms and cell separators, and
// grey is the ink a glyph is measured from.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kInk = 0xFFC0C0C0u;

// Writes one 32-bit pixel as raw bytes: rows lie pitch[0] bytes apart and each pixel takes four,
// so x and y must lie inside the image.
void Put(ozmImage* image, int x, int y, uint32_t argb)
{
    std::memcpy(image->pixels + static_cast<size_t>(y) * image->pitch[0] + x * 4, &argb, 4);
}

// Returns a new opaque black w by h picture at 32 bits per pixel; the callers hand it to
// SetPicture and never delete it themselves.
ozmImage* BlackPicture(int w, int h)
{
    auto* image = new ozmImage;
    EXPECT_TRUE(image->Create(w, h, 32, 1.0f, false));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Put(image, x, y, 0xFF000000u);
    return image;
}

// Two text rows. Row one (top marker 0, bottom marker 9, separators on line 8 at 6, 12, 18):
// a box of ink at x 2..3, y 3..6; an empty cell; one ink pixel at (13, 1). Row two (top
// marker 10, bottom marker 19, separator at 4): ink at x 2..3, y 12..14.
ozmImage* MarkerPicture(bool secondTopMarker = true)
{
    // Each separator closes a cell, so row one (y 0 to 9) has three cells ending at x 6, 12 and
    // 18, and row two (y 10 to 19) has one ending at x 4.
    ozmImage* p = BlackPicture(40, 20);
    Put(p, 0, 0, kRed);
    Put(p, 0, 9, kGreen);
    for (int s : {6, 12, 18})
        Put(p, s, 8, kGreen);
    for (int y = 3; y <= 6; ++y)
        for (int x = 2; x <= 3; ++x)
            Put(p, x, y, kInk);
    Put(p, 13, 1, kInk);
    // Without this red pixel there are two bottom markers but only one top marker, which
    // BuildGlyphs refuses.
    if (secondTopMarker)
        Put(p, 0, 10, kRed);
    Put(p, 0, 19, kGreen);
    Put(p, 4, 18, kGreen);
    for (int y = 12; y <= 14; ++y)
        for (int x = 2; x <= 3; ++x)
            Put(p, x, y, kInk);
    return p;
}

TEST(FontCut, CellsOfAMarkerPicture)
{
    ozmFont font;
    font.SetPicture(MarkerPicture());
    // Five characters for four cells: row one's cells take a, b and c in turn, row two's cell
    // takes d, and e is left over.
    font.SetGlyphOrder("abcde");
    ASSERT_TRUE(font.BuildGlyphs(10));
    ASSERT_EQ(font.GlyphCount(), 5);

    const ozmGlyph* a = font.FindGlyph('a');
    ASSERT_NE(a, nullptr);
    // uLeft is the ink's left column 2 over the picture width 40; yOffset 3 is the ink's top row 3
    // less the top marker's row 0.
    EXPECT_FLOAT_EQ(a->uLeft, 2.0f / 40);
    EXPECT_FLOAT_EQ(a->uRight, 5.0f / 40);
    EXPECT_FLOAT_EQ(a->vTop, 3.0f / 20);
    EXPECT_FLOAT_EQ(a->vBottom, 8.0f / 20);
    EXPECT_FLOAT_EQ(a->width, 4.0f);
    EXPECT_FLOAT_EQ(a->height, 6.0f);
    EXPECT_FLOAT_EQ(a->yOffset, 3.0f);
    EXPECT_EQ(a->character, 'a');

    // An empty cell has zero width; the next cell still goes to the next character.
    EXPECT_FLOAT_EQ(font.FindGlyph('b')->width, 0.0f);
    // Cell c runs from separator 12 to 18, and its single ink pixel at (13, 1) sets uLeft to 13 /
    // 40 and yOffset to 1.
    EXPECT_FLOAT_EQ(font.FindGlyph('c')->uLeft, 13.0f / 40);
    EXPECT_FLOAT_EQ(font.FindGlyph('c')->width, 3.0f);
    EXPECT_FLOAT_EQ(font.FindGlyph('c')->yOffset, 1.0f);

    // The second row is measured from its own top marker.
    const ozmGlyph* d = font.FindGlyph('d');
    // Row two's ink starts at y 12, so vTop is 12 / 20, and yOffset is 12 less that row's top
    // marker at 10, giving 2.
    EXPECT_FLOAT_EQ(d->vTop, 12.0f / 20);
    EXPECT_FLOAT_EQ(d->yOffset, 2.0f);
    EXPECT_FLOAT_EQ(d->height, 5.0f);

    // More characters than cells: the rest are glyphs of zero size.
    const ozmGlyph* e = font.FindGlyph('e');
    EXPECT_FLOAT_EQ(e->width, 0.0f);
    EXPECT_FLOAT_EQ(e->height, 0.0f);
}

TEST(FontCut, PicturesWithoutUsableMarkersAreRefused)
{
    ozmFont font;
    font.SetGlyphOrder("abcd");
    EXPECT_FALSE(font.BuildGlyphs(10)) << "no picture";

    font.SetPicture(MarkerPicture(false));
    EXPECT_FALSE(font.BuildGlyphs(10)) << "fewer top markers than bottom markers";
    // After a refused build the font measures nothing and prints nothing.
    EXPECT_EQ(font.GetTextWidth("abcd", 10), 0);
    EXPECT_FALSE(font.PrintString(0, 0, "abcd", 255, 255, 255, 255, 10, 0));

    font.SetPicture(BlackPicture(8, 8));
    EXPECT_FALSE(font.BuildGlyphs(10)) << "no markers at all";
}

TEST(FontOrder, IndexOfFirstOccurrenceAndTheLengthAtZero)
{
    ozmFont font;
    font.SetGlyphOrder("xyx\xE9");
    EXPECT_EQ(font.GlyphIndex(0), 4);
    // Duplicates resolve to their first occurrence, so the second x at index 2 is never returned.
    EXPECT_EQ(font.GlyphIndex('x'), 0);
    EXPECT_EQ(font.GlyphIndex('y'), 1);
    EXPECT_EQ(font.GlyphIndex(0xE9), 3);
    EXPECT_EQ(font.GlyphIndex('z'), -1);
    EXPECT_EQ(font.GlyphIndex(255), -1);
    // A null order leaves an order of 92 characters in which R is the last.
    font.SetGlyphOrder(nullptr);
    EXPECT_EQ(font.GlyphIndex(0), 92);
    EXPECT_EQ(font.GlyphIndex('R'), 91);
    EXPECT_EQ(font.GlyphIndex('"'), 76);
}

class DefaultFont : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(font.CreateDefault()); }
    ozmEngineCore engine;
    // Expected advance of one glyph: its width scaled by size over the base size 18, truncated,
    // plus one pixel. A width of 7 gives 8 at size 18 and int(3.5) + 1 = 4 at size 9.
    int GlyphAdvance(char c, int size)
    {
        const ozmGlyph* g = font.FindGlyph(static_cast<unsigned char>(c));
        return static_cast<int>(static_cast<float>(size) / 18.0f * g->width) + 1;
    }
    ozmFont font;
};

TEST_F(DefaultFont, BuiltInPictureHoldsEveryGlyph)
{
    EXPECT_NE(ozmFindResource("TEXTURE", ozmFont::kDefaultName), nullptr);
    ASSERT_NE(font.GetPicture(), nullptr);
    EXPECT_EQ(font.GetPicture()->width[0], 256);
    EXPECT_EQ(font.GetPicture()->height[0], 256);
    EXPECT_TRUE(font.GetPicture()->hasAlpha);
    EXPECT_EQ(font.GetFontSize(), 18);
    ASSERT_EQ(font.GlyphCount(), 92);
    for (char c : font.GetOrder()) {
        const ozmGlyph* g = font.FindGlyph(static_cast<unsigned char>(c));
        ASSERT_NE(g, nullptr) << c;
        EXPECT_GE(g->width, 3.0f) << c;
        EXPECT_LE(g->width, 20.0f) << c;
        EXPECT_GE(g->height, 3.0f) << c;
        EXPECT_LE(g->height, 24.0f) << c;
        EXPECT_GE(g->yOffset, 0.0f) << c;
        EXPECT_EQ(g->character, static_cast<unsigned char>(c));
    }
    // Capitals stand taller than small letters; descenders reach lower.
    EXPECT_GT(font.FindGlyph('H')->height, font.FindGlyph('x')->height);
    // yOffset counts down from the row top, so a taller capital starts higher and has the smaller
    // offset.
    EXPECT_LT(font.FindGlyph('H')->yOffset, font.FindGlyph('x')->yOffset);
    EXPECT_GT(font.FindGlyph('p')->yOffset + font.FindGlyph('p')->height,
              font.FindGlyph('x')->yOffset + font.FindGlyph('x')->height);
}

TEST_F(DefaultFont, MeasuresBySizeRule)
{
    const int a = GlyphAdvance('a', 18);
    EXPECT_EQ(font.GetTextWidth("aa", 18), 2 * a);
    EXPECT_EQ(font.GetTextWidth("a a", 18), 2 * a + 9);
    EXPECT_EQ(font.TextWidth("aa", 18), 2 * a);

    struct Case {
        int size;
        int effective;
    } cases[] = {{1, 18}, {0, 9}, {5, 9}, {9, 9}, {10, 10}, {18, 18}, {30, 30}};
    for (const Case& c : cases) {
        EXPECT_EQ(font.EffectiveSize(c.size), c.effective) << c.size;
        // A space adds half the effective size instead of a glyph advance, for example 9 / 2 = 4
        // pixels at size 0.
        EXPECT_EQ(font.GetTextWidth("Hg 1", c.size), GlyphAdvance('H', c.effective) +
                                                         GlyphAdvance('g', c.effective) + c.effective / 2 +
                                                         GlyphAdvance('1', c.effective))
            << c.size;
    }
    // Characters outside the order add nothing.
    EXPECT_EQ(font.GetTextWidth("~", 18), 0);
    // Bytes outside the order, here two high bytes and a tilde, are skipped without adding width.
    EXPECT_EQ(font.GetTextWidth("a\xC8\x80~a", 18), 2 * a);
    EXPECT_EQ(font.GetTextWidth(nullptr, 18), 0);
}

// Copies each batch's vertices into its own vector so they can be checked after printing returns.
struct RecordingDrawer : ozmFontDrawer {
    void DrawFontBatch(const ozmFont&, const ozmFontVertex* v, int count) override
    {
        batches.emplace_back(v, v + count);
    }
    std::vector<std::vector<ozmFontVertex>> batches;
};

TEST_F(DefaultFont, LongTextIsDrawnInBatches)
{
    RecordingDrawer drawer;
    font.SetDrawer(&drawer);
    const std::string text(200, 'a');
    ASSERT_TRUE(font.PrintString(0, 0, text.c_str(), 255, 255, 255, 255, 18, 0));
    // 200 glyphs at six vertices each make 1200 vertices, split 768 (128 glyphs) and 432 (72
    // glyphs).
    ASSERT_EQ(drawer.batches.size(), 2u);
    EXPECT_EQ(drawer.batches[0].size(), 768u);
    EXPECT_EQ(drawer.batches[1].size(), 432u);
    // The second batch carries on where the first stopped.
    const float advance = static_cast<float>(GlyphAdvance('a', 18));
    // The pen starts at x 0, so the 129th glyph's first vertex sits 128 advances along.
    EXPECT_FLOAT_EQ(drawer.batches[1][0].x, 128 * advance);
}

TEST_F(DefaultFont, QuadsCarryPositionColourAndSlant)
{
    RecordingDrawer drawer;
    font.SetDrawer(&drawer);
    ASSERT_TRUE(font.Print(10, 20, "H", 0x10, 0x20, 0x30, 0x80, 18, 40, OZM_FONT_BOLD | OZM_FONT_SLANT));
    ASSERT_EQ(drawer.batches.size(), 2u);
    const ozmGlyph* h = font.FindGlyph('H');
    const auto& first = drawer.batches[0];
    ASSERT_EQ(first.size(), 6u);
    const float top = 20 + 30 + h->yOffset; // the line height moves the pen 0.75 x 40
    // Vertex 0 is the bottom-left corner, vertex 1 the top-left and vertex 3 the top-right; the
    // slant moves only the top edge, by size / 3 = 6.
    EXPECT_FLOAT_EQ(first[0].x, 10);
    EXPECT_FLOAT_EQ(first[0].y, top + h->height);
    EXPECT_FLOAT_EQ(first[1].x, 10 + 6); // slanted by 18 / 3
    EXPECT_FLOAT_EQ(first[1].y, top);
    EXPECT_FLOAT_EQ(first[3].x, 10 + h->width + 6);
    EXPECT_EQ(first[0].colour, 0x80102030u);
    // The vertices are already in screen space, with a fixed depth of 0.5 and a reciprocal w of 1.
    EXPECT_FLOAT_EQ(first[0].z, 0.5f);
    EXPECT_FLOAT_EQ(first[0].rhw, 1.0f);
    EXPECT_FLOAT_EQ(first[1].u, h->uLeft);
    EXPECT_FLOAT_EQ(first[1].v, h->vTop);
    // The bold pass: upright, one pixel right and down.
    const auto& second = drawer.batches[1];
    EXPECT_FLOAT_EQ(second[0].x, 11);
    EXPECT_FLOAT_EQ(second[1].x, 11);
    EXPECT_FLOAT_EQ(second[1].y, top + 1);
}

TEST(DefaultFontEngine, NeedsAnEngine)
{
    // This test has no fixture engine; the assertion checks that no earlier test left a global one
    // alive.
    ASSERT_EQ(gEngine, nullptr);
    ozmFont font;
    EXPECT_FALSE(font.CreateDefault());
}

TEST_F(DefaultFont, ReleaseEmptiesTheFont)
{
    font.Release();
    EXPECT_EQ(font.GlyphCount(), 0);
    EXPECT_EQ(font.GetPicture(), nullptr);
    EXPECT_FALSE(font.PrintString(0, 0, "a", 255, 255, 255, 255, 18, 0));
    ASSERT_TRUE(font.CreateDefault());
    EXPECT_EQ(font.GlyphCount(), 92);
}

TEST(FontPixels, PrintedTextIsWhereItWasPrinted)
{
    zmtest::EngineDevice gd;
    ASSERT_TRUE(gd.Open(320, 96));
    ozmFont font;
    ASSERT_TRUE(font.CreateDefault());
    ASSERT_NE(font.GetTexture(), nullptr);
    EXPECT_TRUE(font.GetTexture()->HasDeviceTexture());

    gd.Clear(0xFF000020u);
    ASSERT_EQ(gd.device()->BeginScene(), gfx::S_OK);
    const char* line = "Hello, World! 0123 \"pq\" @#$";
    ASSERT_TRUE(font.PrintString(4, 4, line, 255, 255, 255, 255, 18, 0));
    ASSERT_TRUE(
        font.PrintString(4, 36, "Slanted bold", 255, 64, 64, 255, 18, OZM_FONT_SLANT | OZM_FONT_BOLD));
    ASSERT_TRUE(font.PrintString(4, 68, "small size twelve", 64, 255, 64, 255, 12, 0));
    ASSERT_EQ(gd.device()->EndScene(), gfx::S_OK);
    gd.SavePng("font_print");

    const std::vector<uint8_t> px = gd.ReadAll();
    const int width = font.GetTextWidth(line, 18);
    EXPECT_GT(gd.CountLit(px, 4, 4, 4 + width, 30), 200);
    // Two pixels of margin past the measured width must stay dark, so the measure is not shorter
    // than the drawing.
    EXPECT_EQ(gd.CountLit(px, 4 + width + 2, 0, 320, 30), 0) << "nothing beyond the measured width";
    EXPECT_EQ(gd.CountLit(px, 0, 0, 320, 3), 0) << "nothing above the pen";
    // The red line is red, the green one green.
    int red = 0, green = 0;
    for (int y = 36; y < 64; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t* p = px.data() + (static_cast<size_t>(y) * 320 + x) * 4;
            // The read-back is in BGRA order: p[2] is red and p[1] green, and a pixel counts as
            // red when red is high and green low.
            red += p[2] > 128 && p[1] < 100;
        }
    for (int y = 68; y < 96; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t* p = px.data() + (static_cast<size_t>(y) * 320 + x) * 4;
            green += p[1] > 128 && p[2] < 100;
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(green, 50);
}

} // namespace

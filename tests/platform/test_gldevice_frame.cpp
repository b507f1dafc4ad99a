// Pixel tests of the frame basics: clears, viewports with y down, read-back order, image writes
// and the exact coverage of pre-transformed quads.
#include "testsupport/headlessdevice.h"

using namespace gfx;
using namespace zmtest;

namespace {

using FrameTest = HeadlessDeviceTest;

TEST_F(FrameTest, ClearFillsTheWholeBackBufferWithTheColour)
{
    const struct {
        D3DCOLOR colour;
        Bgra want;
    } cases[] = {
        {0xFFFF0000, {0, 0, 255, 255}},
        {0xFF00FF00, {0, 255, 0, 255}},
        {0x800000FF, {255, 0, 0, 128}},
        {0xFF102030, {0x30, 0x20, 0x10, 255}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, c.colour, 1.0f, 0), S_OK);
        EXPECT_TRUE(Near(Pixel(0, 0), c.want, 0)) << std::hex << c.colour;
        EXPECT_TRUE(Near(Pixel(kWidth - 1, kHeight - 1), c.want, 0)) << std::hex << c.colour;
    }
}

TEST_F(FrameTest, ViewportIsPlacedFromTheTopAndClearsOnlyItsRectangle)
{
    // The fields are X 10, Y 5, width 20 and height 12, so the cleared rectangle covers columns
    // 10..29 and rows 5..16, with rows counted from the top of the back buffer.
    D3DVIEWPORT9 vp{10, 5, 20, 12, 0.0f, 1.0f};
    ASSERT_EQ(device_->SetViewport(&vp), S_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), S_OK);
    SavePng("viewport_clear");
    const Bgra green{0, 255, 0, 255}, black{0, 0, 0, 255};
    // Each pair of checks holds one pixel just inside an edge and its neighbour just outside, so
    // an offset or flip of one row or column fails.
    EXPECT_TRUE(Near(Pixel(10, 5), green, 0)) << "top-left corner of the viewport";
    EXPECT_TRUE(Near(Pixel(29, 16), green, 0)) << "bottom-right corner";
    EXPECT_TRUE(Near(Pixel(9, 5), black, 0));
    EXPECT_TRUE(Near(Pixel(10, 4), black, 0)) << "the row above the viewport";
    EXPECT_TRUE(Near(Pixel(30, 16), black, 0));
    EXPECT_TRUE(Near(Pixel(29, 17), black, 0)) << "the row below the viewport";
}

TEST_F(FrameTest, ClearRectanglesAreClippedToTheViewport)
{
    // The rectangle (left 20, top 20, right 60, bottom 40) reaches past the 32 x 24 viewport, so
    // only columns 20..31 and rows 20..23 turn white; (25, 30) lies in the rectangle but below the
    // viewport.
    D3DVIEWPORT9 vp{0, 0, 32, 24, 0.0f, 1.0f};
    ASSERT_EQ(device_->SetViewport(&vp), S_OK);
    const RECT rects[1] = {{20, 20, 60, 40}};
    ASSERT_EQ(device_->Clear(1, rects, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), S_OK);
    EXPECT_TRUE(Near(Pixel(25, 22), {255, 255, 255, 255}, 0));
    EXPECT_TRUE(Near(Pixel(40, 22), {0, 0, 0, 255}, 0)) << "outside the viewport";
    EXPECT_TRUE(Near(Pixel(25, 30), {0, 0, 0, 255}, 0));
}

// Bytes run blue, green, red, alpha per pixel, with 12 bytes per row (3 pixels of 4 bytes).
TEST_F(FrameTest, WrittenImageReadsBackTopRowFirst)
{
    // 3 x 2 image: top row red, green, blue; bottom row white, grey, yellow.
    const uint8_t image[] = {
        0,   0,   255, 255, 0,   255, 0,   255, 255, 0,   0,   255,
        255, 255, 255, 255, 128, 128, 128, 255, 0,   255, 255, 255,
    };
    ASSERT_EQ(device_->WritePixels(7, 3, 3, 2, image, 12), S_OK);
    uint8_t back[24] = {};
    // Right and bottom are exclusive: 10 - 7 = 3 columns and 5 - 3 = 2 rows, the same block the
    // image was written to.
    RECT r{7, 3, 10, 5};
    ASSERT_EQ(device_->ReadPixels(r, back, 12), S_OK);
    // A byte-for-byte match means read-back returns the top row first and keeps the channel order;
    // a bottom-up read would swap the two rows.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(back[i], image[i]) << "byte " << i;
    EXPECT_TRUE(Near(Pixel(7, 3), {0, 0, 255, 255}, 0)) << "the image's top-left pixel is at (7, 3)";
    EXPECT_TRUE(Near(Pixel(6, 3), {0, 0, 0, 255}, 0));
}

TEST_F(FrameTest, PreTransformedQuadCoversExactlyItsPixels)
{
    UseVertexColour();
    // Pixel centres lie at integer coordinates: a quad from 10 to 20 covers pixels 10..19, and
    // one shifted by -0.5 (the usual sprite offset) covers the same pixels.
    const struct {
        float x0, y0, x1, y1;
        int firstCol, lastCol, firstRow, lastRow;
    } cases[] = {
        {10, 10, 20, 20, 10, 19, 10, 19},
        {9.5f, 9.5f, 19.5f, 19.5f, 10, 19, 10, 19},
        {30, 4, 31, 5, 30, 30, 4, 4},
        {40.25f, 30.75f, 50.5f, 40.5f, 41, 50, 31, 40},
    };
    for (const auto& c : cases) {
        // Each case clears first, so pixels left by the previous quad are not counted as covered.
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), S_OK);
        DrawScreenQuad(c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFF);
        // Column edges are probed along the quad's first row and row edges along its first column,
        // so each probe sits beside exactly one edge.
        const int y = c.firstRow;
        const int x = c.firstCol;
        EXPECT_EQ(Pixel(c.firstCol, y).r, 255) << "first column of quad at " << c.x0;
        EXPECT_EQ(Pixel(c.lastCol, y).r, 255) << "last column of quad at " << c.x0;
        EXPECT_EQ(Pixel(c.firstCol - 1, y).r, 0) << "column left of quad at " << c.x0;
        EXPECT_EQ(Pixel(c.lastCol + 1, y).r, 0) << "column right of quad at " << c.x0;
        EXPECT_EQ(Pixel(x, c.firstRow).r, 255) << "first row of quad at " << c.y0;
        EXPECT_EQ(Pixel(x, c.lastRow).r, 255) << "last row of quad at " << c.y0;
        EXPECT_EQ(Pixel(x, c.firstRow - 1).r, 0) << "row above quad at " << c.y0;
        EXPECT_EQ(Pixel(x, c.lastRow + 1).r, 0) << "row below quad at " << c.y0;
    }
    SavePng("pretransformed_pixel");
}

TEST_F(FrameTest, PreTransformedInterpolationIsPerspectiveCorrect)
{
    ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, 0), S_OK);
    // A 2 x 1 texture: left half black, right half white. A quad whose right edge is far away
    // (small rhw) shows the boundary left of the screen middle when interpolation is correct.
    Texture* t = MakeTexture(2, 1, {0xFF000000, 0xFFFFFFFF});
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(device_->SetTexture(0, t), S_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), S_OK);
    // Texture coordinates are interpolated through rhw: u = 0.25 s / (1 - 0.75 s) at screen
    // fraction s = x / 64. At x 45 that gives about 0.37, which is still black, where plain linear
    // interpolation would give 0.70, which is white. At x 56 it gives about 0.64, which is white.
    const ScreenVertex v[4] = {
        {0, 0, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0},
        {64, 0, 0.5f, 0.25f, 0xFFFFFFFF, 1, 0},
        {0, 48, 0.5f, 1.0f, 0xFFFFFFFF, 0, 1},
        {64, 48, 0.5f, 0.25f, 0xFFFFFFFF, 1, 1},
    };
    ASSERT_EQ(device_->SetFVF(kScreenFVF), S_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), S_OK);
    SavePng("pretransformed_perspective");
    // u = 0.5 where x / 64 * 0.25 / ((1 - x/64) + x/64 * 0.25) ... solves to x = 64 * 0.8 = 51.2.
    EXPECT_EQ(Pixel(45, 24).r, 0) << "still the black half at x 45";
    EXPECT_EQ(Pixel(56, 24).r, 255) << "the white half at x 56";
    // The texture is unbound from stage 0 before it is released, so the stage holds no binding to
    // it.
    device_->SetTexture(0, nullptr);
    t->Release();
}

} // namespace

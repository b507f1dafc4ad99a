// Pixel tests of the render states: depth with a Direct3D projection, culling (also in a render
// target), flat shading, alpha test and blend, wrapping stencil.
#include <cmath>

#include "testsupport/headlessdevice.h"

using namespace gfx;
using namespace zmtest;

namespace {

// Position then one packed ARGB diffuse, in the order kColourFVF names; with no rhw these vertices
// go through the projection.
struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};
constexpr DWORD kColourFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// Every test draws with the vertex colour and takes alpha from the vertex diffuse, so the alpha
// bytes of the quad colours reach the alpha test and blend.
class StateTest : public HeadlessDeviceTest {
protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        UseVertexColour();
        ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE), S_OK);
    }

    // A square in the plane z at world depth z, seen by the camera at the origin looking along +z.
    void DrawSquareAtDepth(float z, uint32_t colour, float half = 1.0f)
    {
        // Strip order top-left, top-right, bottom-left, bottom-right makes two triangles covering
        // the square 2*half wide.
        const ColourVertex v[4] = {
            {-half, half, z, colour},
            {half, half, z, colour},
            {-half, -half, z, colour},
            {half, -half, z, colour},
        };
        ASSERT_EQ(device_->SetFVF(kColourFVF), S_OK);
        // Four strip vertices give two triangles.
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColourVertex)), S_OK);
    }

    void UseProjection()
    {
        // Near 1 and far 100 are the planes the depth arithmetic below uses; float(kWidth) keeps
        // the aspect from being an integer division.
        const D3DMATRIX proj = PerspectiveFovLH(1.0f, float(kWidth) / kHeight, 1.0f, 100.0f);
        ASSERT_EQ(device_->SetTransform(D3DTS_PROJECTION, &proj), S_OK);
    }
};

TEST_F(StateTest, NearerSurfaceWinsWhicheverIsDrawnFirst)
{
    UseProjection();
    // Both orders are drawn, so the result comes from the depth test and not from which square was
    // drawn last.
    for (bool nearFirst : {false, true}) {
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), S_OK);
        if (nearFirst) {
            DrawSquareAtDepth(3.0f, 0xFFFF0000);
            // The blue square, 20 wide at depth 6, covers the screen's edges around the red one, 2
            // wide at depth 3.
            DrawSquareAtDepth(6.0f, 0xFF0000FF, 10.0f);
        } else {
            DrawSquareAtDepth(6.0f, 0xFF0000FF, 10.0f);
            DrawSquareAtDepth(3.0f, 0xFFFF0000);
        }
        // Bgra lists blue first, so {0, 0, 255, 255} is red and {255, 0, 0, 255} below is blue.
        EXPECT_TRUE(Near(Pixel(32, 24), {0, 0, 255, 255}))
            << "the red square at depth 3 is in front, near first " << nearFirst;
        EXPECT_TRUE(Near(Pixel(2, 2), {255, 0, 0, 255})) << "the big blue square shows around it";
    }
    SavePng("depth_test");
    // With the depth test off the last drawn wins.
    ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), S_OK);
    DrawSquareAtDepth(6.0f, 0xFF00FF00, 10.0f);
    EXPECT_TRUE(Near(Pixel(32, 24), {0, 255, 0, 255}));
}

TEST_F(StateTest, DepthOfAProjectedPointUsesTheZeroToOneRange)
{
    // A square exactly at the far plane is kept by LESSEQUAL against a depth cleared to 1, and a
    // depth cleared to 0.5 hides a square beyond the middle of the depth range.
    UseProjection();
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), S_OK);
    // At depth 99 the projected depth is (99 - 1) * 100 / 99 / 99 = 0.9999, just under the cleared
    // 1, and half 200 fills the screen.
    DrawSquareAtDepth(99.0f, 0xFFFFFFFF, 200.0f);
    EXPECT_EQ(Pixel(32, 24).r, 255);
    // z/w for depth 1.5 with near 1 and far 100 is (1.5 - 1) * 100 / 99 / 1.5 = 0.3367.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 0.34f, 0), S_OK);
    // (1.52 - 1) * 100 / 99 / 1.52 = 0.3456, more than the cleared 0.34, so the square is hidden.
    DrawSquareAtDepth(1.52f, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(32, 24).r, 0) << "behind the cleared depth";
    // (1.48 - 1) * 100 / 99 / 1.48 = 0.3276, less than 0.34, so the square is drawn.
    DrawSquareAtDepth(1.48f, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(32, 24).r, 255) << "in front of the cleared depth";
}

// For each cull mode, whether the clockwise and the counter-clockwise triangle of DrawBoth are
// expected to be drawn.
struct CullCase {
    DWORD mode;
    bool clockwiseDrawn;
    bool counterClockwiseDrawn;
};

class CullTest : public StateTest {
protected:
    // One clockwise (on screen) triangle on the left, one counter-clockwise on the right.
    void DrawBoth()
    {
        // 4,4 to 28,4 to 4,40 runs right then down-left with y downward: clockwise on screen.
        const ScreenVertex cw[3] = {{4, 4, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                    {28, 4, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                    {4, 40, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
        // 36,4 to 36,40 to 60,4 runs down then up-right: counter-clockwise on screen.
        const ScreenVertex ccw[3] = {{36, 4, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                     {36, 40, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                     {60, 4, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
        ASSERT_EQ(device_->SetFVF(kScreenFVF), S_OK);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof(ScreenVertex)), S_OK);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(ScreenVertex)), S_OK);
    }
};

TEST_F(CullTest, CullModesInTheBackBufferAndInARenderTarget)
{
    // D3DCULL_CCW removes counter-clockwise triangles and keeps the clockwise one; D3DCULL_CW does
    // the reverse.
    const CullCase cases[] = {
        {D3DCULL_NONE, true, true},
        {D3DCULL_CCW, true, false},
        {D3DCULL_CW, false, true},
    };
    Texture* rt = nullptr;
    // The same size as the back buffer, so the triangles and the probe points fit either target
    // unchanged.
    ASSERT_EQ(device_->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                     D3DPOOL_DEFAULT, &rt),
              S_OK);
    Surface* rtSurface = nullptr;
    ASSERT_EQ(rt->GetSurfaceLevel(0, &rtSurface), S_OK);
    Surface* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), S_OK);
    for (bool inTarget : {false, true}) {
        ASSERT_EQ(device_->SetRenderTarget(0, inTarget ? rtSurface : back), S_OK);
        for (const CullCase& c : cases) {
            ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0),
                      S_OK);
            ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, c.mode), S_OK);
            DrawBoth();
            // At row 12 the clockwise triangle spans x 4 to about 22.7, so 10 is inside; the other
            // triangle spans about 36 to 54.7, so 42 is inside it.
            EXPECT_EQ(Pixel(10, 12).r, c.clockwiseDrawn ? 255 : 0)
                << "mode " << c.mode << " target " << inTarget;
            EXPECT_EQ(Pixel(42, 12).r, c.counterClockwiseDrawn ? 255 : 0)
                << "mode " << c.mode << " target " << inTarget;
            if (c.mode == D3DCULL_CCW)
                SavePng(inTarget ? "cull_ccw_target" : "cull_ccw_backbuffer");
        }
    }
    // The back buffer is restored before the texture's surface is released, so the device is not
    // left drawing into a released target.
    ASSERT_EQ(device_->SetRenderTarget(0, back), S_OK);
    back->Release();
    rtSurface->Release();
    rt->Release();
}

TEST_F(StateTest, FlatShadingTakesTheFirstVertexColour)
{
    // Red, green and blue corners; the first vertex is red.
    const ScreenVertex v[3] = {{4, 4, 0.5f, 1, 0xFFFF0000, 0, 0},
                               {60, 4, 0.5f, 1, 0xFF00FF00, 0, 0},
                               {4, 44, 0.5f, 1, 0xFF0000FF, 0, 0}};
    ASSERT_EQ(device_->SetFVF(kScreenFVF), S_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(ScreenVertex)), S_OK);
    const Bgra gouraud = Pixel(20, 16);
    // The first draw uses the default shading, which must mix green and blue into an inner pixel.
    EXPECT_GT(gouraud.g, 20) << "Gouraud shading blends the corners";
    EXPECT_GT(gouraud.b, 20);
    ASSERT_EQ(device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT), S_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(ScreenVertex)), S_OK);
    SavePng("flat_shading");
    // Every probe, including those by the green and blue corners, must be exactly red under flat
    // shading.
    for (auto [x, y] : {std::pair{6, 6}, std::pair{50, 6}, std::pair{6, 36}, std::pair{20, 16}}) {
        EXPECT_TRUE(Near(Pixel(x, y), {0, 0, 255, 255}, 0)) << "pixel " << x << ", " << y;
    }
}

TEST_F(StateTest, AlphaTestKeepsOnlyPassingPixels)
{
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHATESTENABLE, 1), S_OK);
    // The three quads' alphas 0x7F, 0x80 and 0x81 sit one below, at and one above this reference.
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAREF, 0x80), S_OK);
    const struct {
        DWORD func;
        bool low, equal, high;
    } cases[] = {
        {D3DCMP_GREATER, false, false, true}, {D3DCMP_GREATEREQUAL, false, true, true},
        {D3DCMP_LESS, true, false, false},    {D3DCMP_EQUAL, false, true, false},
        {D3DCMP_ALWAYS, true, true, true},    {D3DCMP_NEVER, false, false, false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAFUNC, c.func), S_OK);
        // Only the colour is cleared; the alpha test decides alone which quads reach it.
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), S_OK);
        DrawScreenQuad(0, 0, 20, 48, 0x7FFFFFFF);
        DrawScreenQuad(20, 0, 40, 48, 0x80FFFFFF);
        DrawScreenQuad(40, 0, 64, 48, 0x81FFFFFF);
        EXPECT_EQ(Pixel(10, 24).r, c.low ? 255 : 0) << "alpha 0x7F, function " << c.func;
        EXPECT_EQ(Pixel(30, 24).r, c.equal ? 255 : 0) << "alpha 0x80, function " << c.func;
        EXPECT_EQ(Pixel(50, 24).r, c.high ? 255 : 0) << "alpha 0x81, function " << c.func;
    }
}

TEST_F(StateTest, AlphaBlendMixesWithTheBackBuffer)
{
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), S_OK);
    // Alpha 0x40 is 64/255: red 255 * 64 / 255 = 64 and blue 255 * 191 / 255 = 191, the values
    // checked below.
    DrawScreenQuad(0, 0, 32, 48, 0x40FF0000); // a quarter red over blue
    ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE), S_OK);
    // ONE and ONE add green to the cleared blue, giving blue 255 and green 255.
    DrawScreenQuad(32, 0, 64, 48, 0xFF00FF00); // additive green
    SavePng("alpha_blend");
    const Bgra left = Pixel(10, 10);
    EXPECT_NEAR(left.r, 64, 2);
    EXPECT_NEAR(left.b, 191, 2);
    EXPECT_TRUE(Near(Pixel(50, 10), {255, 255, 0, 255}));
}

TEST_F(StateTest, StencilIncrementAndDecrementWrap)
{
    ASSERT_EQ(device_->SetRenderState(D3DRS_STENCILENABLE, 1), S_OK);
    // Colour writes are off, so the two quads change only the stencil.
    ASSERT_EQ(device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS), S_OK);
    // Left half: 0 - 1 wraps to 255. Right half: cleared to 255, + 1 wraps to 0.
    ASSERT_EQ(device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_DECR), S_OK);
    DrawScreenQuad(0, 0, 32, 48, 0xFFFFFFFF);
    const RECT right{32, 0, 64, 48};
    // Clears only the stencil, and only on the right half, to 255 before the increment.
    ASSERT_EQ(device_->Clear(1, &right, D3DCLEAR_STENCIL, 0, 1.0f, 255), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR), S_OK);
    DrawScreenQuad(32, 0, 64, 48, 0xFFFFFFFF);
    ASSERT_EQ(device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP), S_OK);
    // From here the stencil picks the colour: with reference 255 red lands only on the left half,
    // with reference 0 green only on the right.
    ASSERT_EQ(device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_STENCILREF, 255), S_OK);
    DrawScreenQuad(0, 0, 64, 48, 0xFFFF0000);
    ASSERT_EQ(device_->SetRenderState(D3DRS_STENCILREF, 0), S_OK);
    DrawScreenQuad(0, 0, 64, 48, 0xFF00FF00);
    SavePng("stencil_wrap");
    EXPECT_TRUE(Near(Pixel(10, 24), {0, 0, 255, 255}, 0)) << "0 decremented wraps to 255";
    EXPECT_TRUE(Near(Pixel(50, 24), {0, 255, 0, 255}, 0)) << "255 incremented wraps to 0";
}

TEST_F(StateTest, TheSpecularColourReachesAStageThatReadsItAndIsAddedWhenEnabled)
{
    // Red diffuse, green specular; unlit, so both come from the vertices.
    struct SpecularVertex {
        float x, y, z;
        uint32_t diffuse, specular;
    };
    // Diffuse then specular after the position, in the order the FVF below names; the square at
    // depth 3 covers the centre pixel.
    const SpecularVertex v[4] = {
        {-1, 1, 3, 0xFFFF0000, 0xFF00FF00},
        {1, 1, 3, 0xFFFF0000, 0xFF00FF00},
        {-1, -1, 3, 0xFFFF0000, 0xFF00FF00},
        {1, -1, 3, 0xFFFF0000, 0xFF00FF00},
    };
    UseProjection();
    ASSERT_EQ(device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR), S_OK);
    struct Case {
        DWORD arg;
        DWORD specularEnable;
        Bgra expected;
    };
    // Red alone, green alone, and red plus green giving yellow (Bgra blue first).
    const Case cases[] = {
        {D3DTA_DIFFUSE, 0, {0, 0, 255, 255}},   // the specular colour is not read
        {D3DTA_SPECULAR, 0, {0, 255, 0, 255}},  // a stage reads it with the sum off
        {D3DTA_DIFFUSE, 1, {0, 255, 255, 255}}, // added after the stages
    };
    for (const Case& c : cases) {
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), S_OK);
        // Only the first colour argument and the specular sum change between cases; the rest of
        // stage 0 stays as the fixture set it.
        ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg), S_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_SPECULARENABLE, c.specularEnable), S_OK);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(SpecularVertex)), S_OK);
        EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), c.expected))
            << "argument " << c.arg << ", specular sum " << c.specularEnable;
    }
    SavePng("specular_colour");
}

} // namespace

// Pixel tests of texturing: the texture-stage operations and their cascade, texture orientation in
// the back buffer and in a render target, DXT1 upload, and the pixel formats.
#include <cstring>

#include "testsupport/headlessdevice.h"

using namespace gfx;
using namespace zmtest;

namespace {

// Fixture for every test here: each test draws through the headless device and reads pixels back
// as Bgra, listed blue, green, red, alpha, so the texel 0xFF804020 reads back as {32, 64, 128,
// 255}.
class TextureTest : public HeadlessDeviceTest {
protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        // Lighting is turned off before each test; the expected pixels below are worked out from
        // the vertex colours as given.
        ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, 0), S_OK);
    }
    // Sets only the colour operation of one stage and its two arguments; arg2 defaults to the
    // previous stage's output. A failing ASSERT here returns from this helper only, so the calling
    // test runs on.
    void Stage(DWORD stage, DWORD op, DWORD arg1, DWORD arg2 = D3DTA_CURRENT)
    {
        ASSERT_EQ(device_->SetTextureStageState(stage, D3DTSS_COLOROP, op), S_OK);
        ASSERT_EQ(device_->SetTextureStageState(stage, D3DTSS_COLORARG1, arg1), S_OK);
        ASSERT_EQ(device_->SetTextureStageState(stage, D3DTSS_COLORARG2, arg2), S_OK);
    }
};

TEST_F(TextureTest, StageOperationsCombineTextureAndDiffuse)
{
    Texture* t = MakeTexture(1, 1, {0xFF804020}); // r 128, g 64, b 32
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(device_->SetTexture(0, t), S_OK);
    const uint32_t diffuse = 0xFF606060; // 96 in each channel
    // Each case passes the texel through one stage-0 operation against the diffuse 96. MODULATE
    // gives 32*96/255≈12, 64*96/255≈24 and 128*96/255≈48. MODULATE2X doubles these to 24, 48 and
    // 96. ADD gives 32+96, 64+96 and 128+96. DISABLE on stage 0 leaves the diffuse colour.
    const struct {
        const char* name;
        DWORD op;
        Bgra want;
    } cases[] = {
        {"SELECTARG1", D3DTOP_SELECTARG1, {32, 64, 128, 255}},
        {"SELECTARG2", D3DTOP_SELECTARG2, {96, 96, 96, 255}},
        {"MODULATE", D3DTOP_MODULATE, {12, 24, 48, 255}},
        {"MODULATE2X", D3DTOP_MODULATE2X, {24, 48, 96, 255}},
        {"ADD", D3DTOP_ADD, {128, 160, 224, 255}},
        {"DISABLE", D3DTOP_DISABLE, {96, 96, 96, 255}},
    };
    for (const auto& c : cases) {
        // The one stage is rewritten on each pass and the quad covers the whole 64 x 48 area, so
        // the centre pixel shows only the current case.
        Stage(0, c.op, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        DrawScreenQuad(0, 0, 64, 48, diffuse);
        EXPECT_TRUE(Near(Pixel(32, 24), c.want)) << c.name;
    }
    // Unbinds the texture before the test's own reference is released.
    device_->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(TextureTest, ADisabledStageEndsTheCascade)
{
    Texture* t = MakeTexture(1, 1, {0xFF804020});
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(device_->SetTexture(0, t), S_OK);
    // Stages 1 and 2 use this factor of 128 per channel. For the first check, stage 0 gives 32, 64
    // and 128. Stage 1 multiplies by 128/255, giving about 16, 32 and 64. Stage 2 adds 128, giving
    // 144, 160 and 192, within 3.
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF808080), S_OK);
    Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    Stage(1, D3DTOP_MODULATE, D3DTA_TFACTOR);
    Stage(2, D3DTOP_ADD, D3DTA_TFACTOR);
    DrawScreenQuad(0, 0, 64, 48, 0xFFFFFFFF);
    EXPECT_TRUE(Near(Pixel(32, 24), {144, 160, 192, 255}, 3))
        << "texture, halved by stage 1, plus half by stage 2";
    // Stage 2 is still set to ADD, so the plain texel shows only if a disabled stage 1 ends the
    // chain there.
    Stage(1, D3DTOP_DISABLE, D3DTA_TFACTOR);
    DrawScreenQuad(0, 0, 64, 48, 0xFFFFFFFF);
    EXPECT_TRUE(Near(Pixel(32, 24), {32, 64, 128, 255})) << "stage 2 must not run after a disabled stage 1";
    device_->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(TextureTest, DisabledAlphaOperationKeepsTheCurrentAlpha)
{
    // The texel alpha is 0x20 and the quad's diffuse alpha 0x40, so the alpha read back shows
    // which of the two a stage passed on.
    Texture* t = MakeTexture(1, 1, {0x20FFFFFF});
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(device_->SetTexture(0, t), S_OK);
    Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    // Stage 0 takes its colour from the texture but its alpha from the diffuse, giving 0x40.
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), S_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE), S_OK);
    Stage(1, D3DTOP_SELECTARG1, D3DTA_CURRENT);
    // Stage 1 copies the current colour with its alpha operation disabled, which must leave stage
    // 0's alpha as it is.
    ASSERT_EQ(device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE), S_OK);
    DrawScreenQuad(0, 0, 64, 48, 0x40FFFFFF);
    EXPECT_EQ(Pixel(32, 24).a, 0x40) << "alpha of stage 0 (the diffuse alpha) survives stage 1";
    ASSERT_EQ(device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), S_OK);
    ASSERT_EQ(device_->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE), S_OK);
    // Stage 1's texture argument samples the texture bound to stage 1, so the same texture is
    // bound there before its alpha 0x20 can be selected.
    ASSERT_EQ(device_->SetTexture(1, t), S_OK);
    DrawScreenQuad(0, 0, 64, 48, 0x40FFFFFF);
    EXPECT_EQ(Pixel(32, 24).a, 0x20) << "stage 1 selecting the texture alpha";
    device_->SetTexture(0, nullptr);
    device_->SetTexture(1, nullptr);
    t->Release();
}

// Top row red, green; bottom row blue, white.
const std::vector<uint32_t> kCorners = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

TEST_F(TextureTest, TextureTopRowIsAtVZeroInTheBackBufferAndInARenderTarget)
{
    // The 2 x 2 texture is stretched over the whole quad, so each texel covers a 32 x 24 quarter.
    // Pixels (8, 8), (56, 8), (8, 40) and (56, 40) fall in the four quarters, and tolerance 0
    // requires the exact texel colours.
    Texture* t = MakeTexture(2, 2, kCorners);
    ASSERT_NE(t, nullptr);
    Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    ASSERT_EQ(device_->SetTexture(0, t), S_OK);
    DrawScreenQuad(0, 0, 64, 48, 0xFFFFFFFF);
    SavePng("texture_orientation_backbuffer");
    EXPECT_TRUE(Near(Pixel(8, 8), {0, 0, 255, 255}, 0)) << "top-left red";
    EXPECT_TRUE(Near(Pixel(56, 8), {0, 255, 0, 255}, 0)) << "top-right green";
    EXPECT_TRUE(Near(Pixel(8, 40), {255, 0, 0, 255}, 0)) << "bottom-left blue";
    EXPECT_TRUE(Near(Pixel(56, 40), {255, 255, 255, 255}, 0)) << "bottom-right white";

    // The same drawing into a render target, read by locking it and by drawing it back.
    Texture* rt = nullptr;
    // The target has the back buffer's size, so the same quad and pixel positions apply to it.
    ASSERT_EQ(device_->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                     D3DPOOL_DEFAULT, &rt),
              S_OK);
    Surface* rtSurface = nullptr;
    // Holds the back buffer so it can be bound again later; it is released at the end with the
    // other surfaces.
    Surface* back = nullptr;
    ASSERT_EQ(rt->GetSurfaceLevel(0, &rtSurface), S_OK);
    ASSERT_EQ(device_->GetRenderTarget(0, &back), S_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, rtSurface), S_OK);
    // Clears colour and depth of the new target so that nothing from an earlier draw remains in
    // it.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), S_OK);
    DrawScreenQuad(0, 0, 64, 48, 0xFFFFFFFF);
    // The read is taken while the texture's surface is still the render target.
    EXPECT_TRUE(Near(Pixel(8, 8), {0, 0, 255, 255}, 0)) << "read from the target: top-left red";
    // Restores the back buffer before the lock, so the Clear and the draw below go to the back
    // buffer and the texture is no longer a target when it is locked and sampled.
    ASSERT_EQ(device_->SetRenderTarget(0, back), S_OK);

    D3DLOCKED_RECT lr;
    ASSERT_EQ(rt->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), S_OK);
    // Each X8R8G8B8 pixel is 4 bytes in memory order blue, green, red, unused, so the offset 8 * 4
    // points at x 8 and index 2 is its red byte.
    const auto* row0 = static_cast<const uint8_t*>(lr.pBits) + 8 * 4;
    EXPECT_EQ(row0[2], 255) << "locked target: row 0 is the top and red";
    EXPECT_EQ(row0[1], 0);
    // Rows lie lr.Pitch bytes apart, which need not equal kWidth * 4, so the last row is found
    // from the pitch; index 0 there is the blue byte.
    const auto* lastRow =
        static_cast<const uint8_t*>(lr.pBits) + static_cast<size_t>(kHeight - 1) * lr.Pitch + 8 * 4;
    EXPECT_EQ(lastRow[0], 255) << "locked target: the last row is blue";
    EXPECT_EQ(lastRow[2], 0);
    ASSERT_EQ(rt->UnlockRect(0), S_OK);

    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), S_OK);
    // The target is now sampled as a texture; a target read upside down would put blue at the
    // top-left.
    ASSERT_EQ(device_->SetTexture(0, rt), S_OK);
    DrawScreenQuad(0, 0, 64, 48, 0xFFFFFFFF);
    SavePng("texture_orientation_target");
    EXPECT_TRUE(Near(Pixel(8, 8), {0, 0, 255, 255}, 0)) << "target drawn back: top-left red";
    EXPECT_TRUE(Near(Pixel(8, 40), {255, 0, 0, 255}, 0)) << "target drawn back: bottom-left blue";
    device_->SetTexture(0, nullptr);
    back->Release();
    rtSurface->Release();
    rt->Release();
    t->Release();
}

TEST_F(TextureTest, Dxt1BlocksDecodeWithTheirTopRowFirst)
{
    Texture* t = nullptr;
    // A 4 x 4 texture is exactly one DXT1 block of 8 bytes, so one row of blocks has a pitch of 8
    // and the whole level takes a single memcpy.
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t), S_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), S_OK);
    EXPECT_EQ(lr.Pitch, 8) << "one row of 4 x 4 blocks";
    // Colour 0 red (0xF800), colour 1 blue (0x001F); row 0 uses colour 1, the rest colour 0.
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x55, 0x00, 0x00, 0x00};
    std::memcpy(lr.pBits, block, 8);
    ASSERT_EQ(t->UnlockRect(0), S_OK);
    Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    ASSERT_EQ(device_->SetTexture(0, t), S_OK);
    // The 4 texel rows are stretched over 48 pixel rows, 12 each: y 4 lies in texel row 0 and y 30
    // in row 2. Tolerance 2 allows for the 5- and 6-bit end colours being widened to 8 bits.
    DrawScreenQuad(0, 0, 64, 48, 0xFFFFFFFF);
    SavePng("dxt1");
    EXPECT_TRUE(Near(Pixel(32, 4), {255, 0, 0, 255}, 2)) << "top row blue";
    EXPECT_TRUE(Near(Pixel(32, 30), {0, 0, 255, 255}, 2)) << "lower rows red";
    device_->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(TextureTest, EveryUncompressedFormatShowsItsColour)
{
    // One pixel per format: a pure colour written in the format's own bits.
    const struct {
        D3DFORMAT format;
        // Holds exactly one pixel's bytes, so its size is the format's bytes per pixel and the
        // memcpy below copies that many.
        std::vector<uint8_t> bytes;
        Bgra want;
        int tolerance;
    } cases[] = {
        {D3DFMT_A8R8G8B8, {0x20, 0x40, 0x80, 0xFF}, {0x20, 0x40, 0x80, 255}, 0},
        {D3DFMT_X8R8G8B8, {0x20, 0x40, 0x80, 0x00}, {0x20, 0x40, 0x80, 255}, 0},
        {D3DFMT_R8G8B8, {0x20, 0x40, 0x80}, {0x20, 0x40, 0x80, 255}, 0},
        {D3DFMT_R5G6B5, {0x00, 0xF8}, {0, 0, 255, 255}, 0},
        {D3DFMT_R5G6B5, {0xE0, 0x07}, {0, 255, 0, 255}, 0},
        {D3DFMT_X1R5G5B5, {0x1F, 0x00}, {255, 0, 0, 255}, 0},
        {D3DFMT_A1R5G5B5, {0xE0, 0x83}, {0, 255, 0, 255}, 0},
        {D3DFMT_A4R4G4B4, {0x00, 0xFF}, {0, 0, 255, 255}, 0},
        {D3DFMT_X4R4G4B4, {0xF0, 0x00}, {0, 255, 0, 255}, 0},
        {D3DFMT_R3G3B2, {0xE0}, {0, 0, 255, 255}, 0},
        {D3DFMT_A8R3G3B2, {0x03, 0xFF}, {255, 0, 0, 255}, 0},
        {D3DFMT_A8, {0x80}, {0, 0, 0, 0x80}, 1},
    };
    Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    // The alpha operation also selects its first argument, so the A8 case's alpha can reach the
    // pixel, while the other cases expect alpha 255.
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), S_OK);
    for (const auto& c : cases) {
        Texture* t = nullptr;
        // Streaming c.format prints the enum's value, which names the failing format.
        ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, c.format, D3DPOOL_MANAGED, &t), S_OK) << c.format;
        D3DLOCKED_RECT lr;
        ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), S_OK);
        std::memcpy(lr.pBits, c.bytes.data(), c.bytes.size());
        ASSERT_EQ(t->UnlockRect(0), S_OK);
        ASSERT_EQ(device_->SetTexture(0, t), S_OK);
        DrawScreenQuad(0, 0, 64, 48, 0xFFFFFFFF);
        EXPECT_TRUE(Near(Pixel(32, 24), c.want, c.tolerance)) << "format " << c.format;
        // Each texture is unbound and released before the next is made, so no case samples the
        // texture of the one before.
        device_->SetTexture(0, nullptr);
        t->Release();
    }
}

TEST_F(TextureTest, MipLevelsAreChosenBySize)
{
    // Level 0 red 8 x 8, level 1 green 4 x 4, ...: a quad of 4 x 4 pixels shows level 1.
    Texture* t = nullptr;
    // A level count of 0 asks for the full chain of widths 8, 4, 2 and 1, hence 4 levels.
    ASSERT_EQ(device_->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), S_OK);
    ASSERT_EQ(t->GetLevelCount(), 4u);
    const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (uint32_t level = 0; level < 4; ++level) {
        D3DSURFACE_DESC desc;
        ASSERT_EQ(t->GetLevelDesc(level, &desc), S_OK);
        EXPECT_EQ(desc.Width, 8u >> level);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(t->LockRect(level, &lr, nullptr, 0), S_OK);
        // Fills each level with its own colour pixel by pixel, 4 bytes each, stepping rows by that
        // level's pitch.
        for (uint32_t y = 0; y < desc.Height; ++y) {
            for (uint32_t x = 0; x < desc.Width; ++x) {
                std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &colours[level], 4);
            }
        }
        ASSERT_EQ(t->UnlockRect(level), S_OK);
    }
    Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    ASSERT_EQ(device_->SetTexture(0, t), S_OK);
    // Point mip filtering picks one whole level, so each quad shows a single level's colour.
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT), S_OK);
    // The 4 x 4 quad maps level 0's 8 texels onto 4 pixels, a ratio of 2 that selects level 1
    // (green). The 8 x 8 quad at (10, 10) maps them 1 to 1 and keeps level 0 (red).
    DrawScreenQuad(0, 0, 4, 4, 0xFFFFFFFF);
    DrawScreenQuad(10, 10, 18, 18, 0xFFFFFFFF);
    EXPECT_TRUE(Near(Pixel(1, 1), {0, 255, 0, 255}, 0)) << "half size shows level 1";
    EXPECT_TRUE(Near(Pixel(12, 12), {0, 0, 255, 255}, 0)) << "full size shows level 0";
    device_->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(TextureTest, CubeTextureIsLookedUpByTheReflectedViewDirection)
{
    // Each face one colour; a square facing the camera reflects the view back at it, which
    // looks up the negative-z face.
    const uint32_t faces[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};
    CubeTexture* cube = nullptr;
    // Edge length 4 and one level, so each face is 16 pixels of 4 bytes.
    ASSERT_EQ(device_->CreateCubeTexture(4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube), S_OK);
    for (int f = 0; f < 6; ++f) {
        D3DLOCKED_RECT lr;
        ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(f), 0, &lr, nullptr, 0), S_OK);
        for (int i = 0; i < 16; ++i)
            std::memcpy(static_cast<uint8_t*>(lr.pBits) + i * 4, &faces[f], 4);
        ASSERT_EQ(cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(f), 0), S_OK);
    }
    D3DLOCKED_RECT lr;
    // Face index 6 lies past the six faces 0 to 5 and must be refused.
    EXPECT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(6), 0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
    // A field of view of 1, the aspect kWidth / kHeight, near 1 and far 100, so the square at z 5
    // lies inside the view.
    const D3DMATRIX proj = PerspectiveFovLH(1.0f, float(kWidth) / kHeight, 1.0f, 100.0f);
    ASSERT_EQ(device_->SetTransform(D3DTS_PROJECTION, &proj), S_OK);
    Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    ASSERT_EQ(device_->SetTexture(0, cube), S_OK);
    // Each vertex gives a position at z 5, a normal (0, 0, -1) pointing back at the camera, and u,
    // v. The view direction +z reflects about that normal to -z. The -z face is index 5,
    // 0xFF00FFFF, which reads back as blue 255, green 255, red 0.
    const LitVertex v[4] = {
        {-1, 1, 5, 0, 0, -1, 0, 0},
        {1, 1, 5, 0, 0, -1, 1, 0},
        {-1, -1, 5, 0, 0, -1, 0, 1},
        {1, -1, 5, 0, 0, -1, 1, 1},
    };
    ASSERT_EQ(device_->SetFVF(kLitFVF), S_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitVertex)), S_OK);
    SavePng("cube_reflection");
    EXPECT_TRUE(Near(Pixel(32, 24), {255, 255, 0, 255}, 0)) << "the negative-z face (cyan)";
    device_->SetTexture(0, nullptr);
    cube->Release();
}

TEST_F(TextureTest, SamplerAddressFilterAndLodBias)
{
    // A 2 x 1 texture, black then white, on a quad with u from 0 to 2.
    Texture* t = MakeTexture(2, 1, {0xFF000000, 0xFFFFFFFF});
    ASSERT_NE(t, nullptr);
    Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    ASSERT_EQ(device_->SetTexture(0, t), S_OK);
    // u runs from 0 to 2 across 64 pixels, so u = x / 32. At x 40, u is 1.25: wrapping maps it to
    // 0.25, the black texel, while clamping holds it at the white edge texel. At x 8, u is 0.25,
    // which is black either way.
    const ScreenVertex v[4] = {
        {0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
        {64, 0, 0.5f, 1, 0xFFFFFFFF, 2, 0},
        {0, 48, 0.5f, 1, 0xFFFFFFFF, 0, 1},
        {64, 48, 0.5f, 1, 0xFFFFFFFF, 2, 1},
    };
    ASSERT_EQ(device_->SetFVF(kScreenFVF), S_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), S_OK);
    EXPECT_EQ(Pixel(40, 24).r, 0) << "wrap repeats the black texel at u 1.25";
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), S_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), S_OK);
    EXPECT_EQ(Pixel(40, 24).r, 255) << "clamp keeps the white edge texel";
    EXPECT_EQ(Pixel(8, 24).r, 0);
    // Point sampling gives only black and white; linear gives a grey between the texels.
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), S_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), S_OK);
    const int grey = Pixel(16, 24).r;
    EXPECT_GT(grey, 40);
    EXPECT_LT(grey, 215);
    device_->SetTexture(0, nullptr);
    t->Release();

    // A mip bias of +1 shows level 1 where level 0 would be chosen.
    Texture* m = nullptr;
    // Two levels: 8 x 8 red and 4 x 4 green.
    ASSERT_EQ(device_->CreateTexture(8, 8, 2, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &m), S_OK);
    for (uint32_t level = 0; level < 2; ++level) {
        D3DLOCKED_RECT lr;
        ASSERT_EQ(m->LockRect(level, &lr, nullptr, 0), S_OK);
        const uint32_t c = level == 0 ? 0xFFFF0000 : 0xFF00FF00;
        const uint32_t size = 8u >> level;
        for (uint32_t y = 0; y < size; ++y)
            for (uint32_t x = 0; x < size; ++x)
                std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &c, 4);
        ASSERT_EQ(m->UnlockRect(level), S_OK);
    }
    ASSERT_EQ(device_->SetTexture(0, m), S_OK);
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT), S_OK);
    // The 8 x 8 quad maps level 0 one to one. Each level is a single colour, so the linear magnify
    // filter left on from above cannot change the colour read.
    DrawScreenQuad(0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_TRUE(Near(Pixel(4, 4), {0, 0, 255, 255}, 0)) << "no bias: level 0";
    const float bias = 1.0f;
    DWORD bits = 0;
    // The sampler state takes a DWORD, so the float's bit pattern is copied in rather than
    // converted; a cast would pass the integer 1.
    std::memcpy(&bits, &bias, 4);
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, bits), S_OK);
    DrawScreenQuad(0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_TRUE(Near(Pixel(4, 4), {0, 255, 0, 255}, 0)) << "bias 1: level 1";
    device_->SetTexture(0, nullptr);
    m->Release();
}

} // namespace

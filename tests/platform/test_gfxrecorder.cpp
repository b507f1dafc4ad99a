/*
 * Checks RecordingDevice, which keeps accepted state changes, draws, clears, viewports and targets
 * as text lines in Calls(). A value equal to the default adds no line, and a refused value adds
 * none either. Draws are refused until a vertex format is set. Clears follow the viewport and can
 * be read back as pixels. A new render target resets the viewport to cover it, and an old viewport
 * that no longer fits is refused. The StateBlock test captures the full state, changes it, applies
 * the block, and reads the captured values back through the Get methods.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gfx/gfxrecorder.h"

using namespace gfx;

namespace {

bool Has(const RecordingDevice& d, const std::string& line)
{
    // Matches a whole line exactly, anywhere in the record.
    return std::find(d.Calls().begin(), d.Calls().end(), line) != d.Calls().end();
}

TEST(RecordingDevice, RecordsAcceptedChangesOnly)
{
    RecordingDevice d(320, 240);
    EXPECT_EQ(d.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW), S_OK);
    EXPECT_TRUE(d.Calls().empty()) << "setting the default value changes nothing";
    EXPECT_EQ(d.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), S_OK);
    // 9 is not a cull mode, so it is refused and not recorded, which leaves two lines.
    EXPECT_EQ(d.SetRenderState(D3DRS_CULLMODE, 9), D3DERR_INVALIDCALL);
    EXPECT_EQ(d.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X), S_OK);
    ASSERT_EQ(d.Calls().size(), 2u);
    // The lines hold raw enum values. D3DRS_CULLMODE is 22 and D3DCULL_NONE is 1; in the next
    // line, stage 1 has D3DTSS_COLOROP as 1 and D3DTOP_MODULATE2X as 5.
    EXPECT_EQ(d.Calls()[0], "RS 22 1");
    EXPECT_EQ(d.Calls()[1], "TSS 1 1 5");
}

TEST(RecordingDevice, DrawsAreValidatedLikeTheRealDevice)
{
    RecordingDevice d(320, 240);
    struct V {
        float x, y, z, rhw;
        uint32_t c;
    } v[3] = {};
    EXPECT_EQ(d.DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(V)), D3DERR_INVALIDCALL)
        << "no vertex format set";
    ASSERT_EQ(d.SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), S_OK);
    EXPECT_EQ(d.DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(V)), S_OK);
    // 4 is D3DPT_TRIANGLELIST and 1 is the primitive count; "user" marks vertices passed from
    // memory.
    EXPECT_TRUE(Has(d, "DRAW 4 1 user"));
    EXPECT_EQ(d.PrimitiveCount(), 1u);
}

TEST(RecordingDevice, ClearAndViewportFollowTheTarget)
{
    RecordingDevice d(320, 240);
    D3DVIEWPORT9 vp{10, 20, 100, 50, 0, 1};
    ASSERT_EQ(d.SetViewport(&vp), S_OK);
    ASSERT_EQ(d.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0), S_OK);
    EXPECT_TRUE(Has(d, "VIEWPORT 10 20 100 50"));
    // The clear covers the viewport from x, y to x + width, y + height, that is 10, 20 to 110, 70.
    // The colour 0xFF112233 appears in decimal as 4279312947.
    EXPECT_TRUE(Has(d, "CLEAR 10 20 110 70 1 4279312947 0"));
    uint8_t px[4] = {};
    RECT r{0, 0, 1, 1};
    ASSERT_EQ(d.ReadPixels(r, px, 4), S_OK);
    // Pixels come back with blue first: 0x33 in byte 0 and 0x11 in byte 2.
    EXPECT_EQ(px[0], 0x33);
    EXPECT_EQ(px[2], 0x11);
    Texture* rt = nullptr;
    ASSERT_EQ(d.CreateTexture(64, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt), S_OK);
    Surface* s = nullptr;
    ASSERT_EQ(rt->GetSurfaceLevel(0, &s), S_OK);
    ASSERT_EQ(d.SetRenderTarget(0, s), S_OK);
    EXPECT_TRUE(Has(d, "TARGET texture"));
    EXPECT_TRUE(Has(d, "VIEWPORT 0 0 64 32")) << "a new target resets the viewport to all of it";
    // The viewport reaches 10 + 100 = 110 across, which is past the 64-wide target.
    EXPECT_EQ(d.SetViewport(&vp), D3DERR_INVALIDCALL) << "the old viewport does not fit the 64 x 32 target";
    s->Release();
    rt->Release();
}

} // namespace

#include "platform/gfx/gfxstateblock.h"

namespace {

TEST(StateBlock, ApplyPutsBackWhatCaptureSaw)
{
    RecordingDevice d(320, 240);
    Texture* t = nullptr;
    ASSERT_EQ(d.CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), S_OK);
    ASSERT_EQ(d.SetTexture(0, t), S_OK);
    ASSERT_EQ(d.SetRenderState(D3DRS_ALPHABLENDENABLE, 1), S_OK);
    D3DLIGHT9 l;
    l.Type = D3DLIGHT_SPOT;
    l.Range = 5;
    l.Theta = 0.2f;
    l.Phi = 0.4f;
    ASSERT_EQ(d.SetLight(3, &l), S_OK);
    ASSERT_EQ(d.LightEnable(3, true), S_OK);
    StateBlock* block = nullptr;
    // The block captures a texture, alpha blending on, the default CCW cull mode, and spot light 3
    // enabled.
    ASSERT_EQ(d.CreateStateBlock(D3DSBT_ALL, &block), S_OK);

    ASSERT_EQ(d.SetTexture(0, nullptr), S_OK);
    ASSERT_EQ(d.SetRenderState(D3DRS_ALPHABLENDENABLE, 0), S_OK);
    ASSERT_EQ(d.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), S_OK);
    ASSERT_EQ(d.LightEnable(3, false), S_OK);
    // Only the test's reference is released, and GetLevelDesc still reads the texture's width of 4
    // after Apply.
    t->Release(); // the block still holds the texture

    ASSERT_EQ(block->Apply(), S_OK);
    DWORD v = 0;
    d.GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
    EXPECT_EQ(v, 1u);
    d.GetRenderState(D3DRS_CULLMODE, &v);
    // Cull mode returns to the CCW it had at capture, undoing the later change to none.
    EXPECT_EQ(v, static_cast<DWORD>(D3DCULL_CCW));
    bool on = false;
    d.GetLightEnable(3, &on);
    EXPECT_TRUE(on);
    D3DLIGHT9 back;
    d.GetLight(3, &back);
    EXPECT_EQ(back.Type, D3DLIGHT_SPOT);
    ASSERT_NE(d.GetTexture(0), nullptr) << "the saved texture is bound again";
    D3DSURFACE_DESC desc;
    EXPECT_EQ(static_cast<Texture*>(d.GetTexture(0))->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Width, 4u);
    block->Release();
    d.SetTexture(0, nullptr);
    // A state block type of 2 is refused with D3DERR_INVALIDCALL.
    EXPECT_EQ(d.CreateStateBlock(static_cast<D3DSTATEBLOCKTYPE>(2), &block), D3DERR_INVALIDCALL);
}

} // namespace

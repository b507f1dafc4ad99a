// Draws from vertex and index buffers, the primitive counter, and bad input: every failing call
// returns a failure code, draws nothing and leaves other resources intact.
#include <cstring>

#include "testsupport/headlessdevice.h"

using namespace gfx;
using namespace zmtest;

namespace {

class DrawTest : public HeadlessDeviceTest {
protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        UseVertexColour();
        // Two quads side by side: vertices 0-3 red on the left, 4-7 green on the right.
        const ScreenVertex v[8] = {
            {0, 0, 0.5f, 1, 0xFFFF0000, 0, 0},   {32, 0, 0.5f, 1, 0xFFFF0000, 0, 0},
            {0, 48, 0.5f, 1, 0xFFFF0000, 0, 0},  {32, 48, 0.5f, 1, 0xFFFF0000, 0, 0},
            {32, 0, 0.5f, 1, 0xFF00FF00, 0, 0},  {64, 0, 0.5f, 1, 0xFF00FF00, 0, 0},
            {32, 48, 0.5f, 1, 0xFF00FF00, 0, 0}, {64, 48, 0.5f, 1, 0xFF00FF00, 0, 0},
        };
        ASSERT_EQ(
            device_->CreateVertexBuffer(sizeof v, D3DUSAGE_WRITEONLY, kScreenFVF, D3DPOOL_MANAGED, &vb_),
            S_OK);
        void* p = nullptr;
        ASSERT_EQ(vb_->Lock(0, 0, &p, 0), S_OK);
        std::memcpy(p, v, sizeof v);
        ASSERT_EQ(vb_->Unlock(), S_OK);
        ASSERT_EQ(device_->SetFVF(kScreenFVF), S_OK);
    }
    void TearDown() override
    {
        if (device_ != nullptr) {
            // Unbinds stream 0 and the indices before the buffers are released below. The null
            // check matters because ResourcesOutlivingTheDeviceStayReadable deletes the device and
            // sets device_ to null.
            device_->SetStreamSource(0, nullptr, 0, 0);
            device_->SetIndices(nullptr);
        }
        if (vb_ != nullptr)
            vb_->Release();
        if (ib_ != nullptr)
            ib_->Release();
        HeadlessDeviceTest::TearDown();
    }
    // Releases any earlier index buffer so a test can rebuild with another format. The byte size
    // is count times sizeof(T), so T must match the format: uint16_t with D3DFMT_INDEX16, uint32_t
    // with D3DFMT_INDEX32. For example, nine uint32_t indices give 36 bytes.
    template <class T> void MakeIndices(const std::vector<T>& indices, D3DFORMAT format)
    {
        if (ib_ != nullptr)
            ib_->Release();
        ASSERT_EQ(device_->CreateIndexBuffer(static_cast<uint32_t>(indices.size() * sizeof(T)), 0, format,
                                             D3DPOOL_MANAGED, &ib_),
                  S_OK);
        void* p = nullptr;
        ASSERT_EQ(ib_->Lock(0, 0, &p, 0), S_OK);
        std::memcpy(p, indices.data(), indices.size() * sizeof(T));
        ASSERT_EQ(ib_->Unlock(), S_OK);
    }
    // Tests only the first three bytes of each 4-byte pixel, so alpha is ignored.
    bool ScreenIsBlack()
    {
        std::vector<uint8_t> px = ReadAll();
        for (size_t i = 0; i < px.size(); i += 4) {
            if (px[i] != 0 || px[i + 1] != 0 || px[i + 2] != 0)
                return false;
        }
        return true;
    }
    VertexBuffer* vb_ = nullptr;
    IndexBuffer* ib_ = nullptr;
};

TEST_F(DrawTest, BufferDrawsWithStartVertexBaseVertexAndBothIndexSizes)
{
    ASSERT_EQ(device_->SetStreamSource(0, vb_, 0, sizeof(ScreenVertex)), S_OK);
    // Start vertex 4 with a strip of two triangles reads vertices 4 to 7, the green quad spanning
    // x 32 to 64. The red quad's area at (16, 24) stays black.
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), S_OK);
    EXPECT_TRUE(Near(Pixel(48, 24), {0, 255, 0, 255}, 0)) << "start vertex 4 draws the green quad";
    EXPECT_TRUE(Near(Pixel(16, 24), {0, 0, 0, 255}, 0));

    MakeIndices<uint16_t>({0, 1, 2, 2, 1, 3}, D3DFMT_INDEX16);
    ASSERT_EQ(device_->SetIndices(ib_), S_OK);
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), S_OK);
    EXPECT_TRUE(Near(Pixel(16, 24), {0, 0, 255, 255}, 0)) << "16-bit indices draw the red quad";

    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), S_OK);
    MakeIndices<uint32_t>({9, 9, 9, 0, 1, 2, 2, 1, 3}, D3DFMT_INDEX32);
    ASSERT_EQ(device_->SetIndices(ib_), S_OK);
    // Base vertex 4 and start index 3 skip the three leading 9s, which name no vertex of the
    // eight. The remaining 0,1,2,2,1,3 become 4,5,6,6,5,7, the green quad. A success here also
    // shows the skipped indices are never checked.
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 3, 2), S_OK);
    EXPECT_TRUE(Near(Pixel(48, 24), {0, 255, 0, 255}, 0)) << "32-bit indices from index 3 with base vertex 4";
    EXPECT_TRUE(Near(Pixel(16, 24), {0, 0, 0, 255}, 0));
}

TEST_F(DrawTest, RewrittenBufferRangeIsUsedByTheNextDraw)
{
    ASSERT_EQ(device_->SetStreamSource(0, vb_, 0, sizeof(ScreenVertex)), S_OK);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
    void* p = nullptr;
    // Locks only the first four vertices, the red quad's, and leaves the green ones untouched.
    ASSERT_EQ(vb_->Lock(0, 4 * sizeof(ScreenVertex), &p, 0), S_OK);
    auto* v = static_cast<ScreenVertex*>(p);
    for (int i = 0; i < 4; ++i)
        v[i].colour = 0xFF0000FF;
    ASSERT_EQ(vb_->Unlock(), S_OK);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
    EXPECT_TRUE(Near(Pixel(16, 24), {255, 0, 0, 255}, 0)) << "the quad is blue after the rewrite";
}

// The indices of a range drawn before are checked again once the buffer is rewritten: an index
// changed to name a missing vertex is refused, one put back draws again.
TEST_F(DrawTest, RewrittenIndicesAreCheckedAgain)
{
    ASSERT_EQ(device_->SetStreamSource(0, vb_, 0, sizeof(ScreenVertex)), S_OK);
    MakeIndices<uint16_t>({0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}, D3DFMT_INDEX16);
    ASSERT_EQ(device_->SetIndices(ib_), S_OK);
    // Both ranges are drawn once before any rewrite, so the later refusals come from rechecking,
    // not from a first check.
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 6, 2), S_OK);
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 2), S_OK);
    const struct {
        uint16_t index;
        Result expected;
    } steps[] = {{8, D3DERR_INVALIDCALL}, {7, S_OK}, {40000, D3DERR_INVALIDCALL}, {3, S_OK}};
    for (const auto& s : steps) {
        void* p = nullptr;
        // Byte offset 22 is index 11, which holds 7. Index 8 is the first value past the eight
        // vertices, and 40000 is far past them. Index 3 is in range but names a red vertex, so the
        // second quad still draws.
        ASSERT_EQ(ib_->Lock(22, 2, &p, 0), S_OK); // the last index of the second quad
        std::memcpy(p, &s.index, 2);
        ASSERT_EQ(ib_->Unlock(), S_OK);
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), S_OK);
        EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 6, 2), s.expected)
            << "index " << s.index;
        // The target was cleared just before, so it stays black exactly when the draw was refused.
        EXPECT_EQ(ScreenIsBlack(), s.expected != S_OK) << "index " << s.index;
        EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 2), S_OK)
            << "the first quad's indices stay good";
    }
    EXPECT_TRUE(Near(Pixel(16, 24), {0, 0, 255, 255}, 0));
}

TEST_F(DrawTest, LinesAndThePrimitiveCounter)
{
    device_->ResetPrimitiveCount();
    const ScreenVertex line[4] = {
        {0, 10, 0.5f, 1, 0xFFFFFFFF, 0, 0},
        {64, 10, 0.5f, 1, 0xFFFFFFFF, 0, 0},
        {20, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
        {20, 48, 0.5f, 1, 0xFFFFFFFF, 0, 0},
    };
    // Two lines: row 10 across the whole width and column 20 top to bottom. The checks on rows 9
    // and 11 and columns 19 and 21 require each line to be one pixel wide.
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_LINELIST, 2, line, sizeof(ScreenVertex)), S_OK);
    SavePng("lines");
    EXPECT_EQ(Pixel(40, 10).r, 255) << "horizontal line on row 10";
    EXPECT_EQ(Pixel(40, 9).r, 0);
    EXPECT_EQ(Pixel(40, 11).r, 0);
    EXPECT_EQ(Pixel(20, 30).r, 255) << "vertical line on column 20";
    EXPECT_EQ(Pixel(19, 30).r, 0);
    EXPECT_EQ(Pixel(21, 30).r, 0);
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    // Reuses the same four vertices as two indexed triangles.
    ASSERT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, idx, D3DFMT_INDEX16, line,
                                              sizeof(ScreenVertex)),
              S_OK);
    // Two lines plus two triangles make 4, so the counter sums primitives, not draw calls.
    EXPECT_EQ(device_->PrimitiveCount(), 4u);
}

TEST_F(DrawTest, ChangingOnlyTheVertexFormatChangesTheProgram)
{
    const ScreenVertex coloured[3] = {{0, 0, 0.5f, 1, 0xFFFF0000, 0, 0},
                                      {64, 0, 0.5f, 1, 0xFFFF0000, 0, 0},
                                      {0, 48, 0.5f, 1, 0xFFFF0000, 0, 0}};
    ASSERT_EQ(device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), S_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, coloured, sizeof(ScreenVertex)), S_OK);
    EXPECT_TRUE(Near(Pixel(4, 4), {0, 0, 255, 255}, 0));
    // The same vertices read without their colour are white.
    ASSERT_EQ(device_->SetFVF(D3DFVF_XYZRHW), S_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, coloured, sizeof(ScreenVertex)), S_OK);
    EXPECT_TRUE(Near(Pixel(4, 4), {255, 255, 255, 255}, 0));
}

TEST_F(DrawTest, BadDrawsFailAndDrawNothing)
{
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL) << "no vertex buffer";
    ASSERT_EQ(device_->SetStreamSource(0, vb_, 0, sizeof(ScreenVertex)), S_OK);
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL)
        << "no index buffer";
    // Start vertex 6 with a two-triangle strip needs vertices 6 to 9, but the buffer holds 0 to 7.
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 6, 2), D3DERR_INVALIDCALL)
        << "past the buffer's end";
    EXPECT_EQ(device_->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(9), 0, 1), D3DERR_INVALIDCALL)
        << "unknown type";
    MakeIndices<uint16_t>({0, 1, 2, 2, 1, 8}, D3DFMT_INDEX16);
    ASSERT_EQ(device_->SetIndices(ib_), S_OK);
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL)
        << "index 8 of 8 vertices";
    // Base vertex 6 turns indices 0,1,2 into 6,7,8, and 8 is out of range.
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 6, 0, 4, 0, 1), D3DERR_INVALIDCALL)
        << "base vertex pushes past the end";
    // Start index 3 with two triangles needs indices 3 to 8, but the buffer holds six.
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2), D3DERR_INVALIDCALL)
        << "indices past the end";
    void* p = nullptr;
    ASSERT_EQ(vb_->Lock(0, 0, &p, 0), S_OK);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL) << "buffer still locked";
    ASSERT_EQ(vb_->Unlock(), S_OK);
    ASSERT_EQ(device_->SetFVF(D3DFVF_DIFFUSE), S_OK);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL)
        << "format without a position";
    ASSERT_EQ(device_->SetFVF(kScreenFVF), S_OK);
    // A stride of 8 bytes is smaller than one vertex of kScreenFVF.
    ASSERT_EQ(device_->SetStreamSource(0, vb_, 0, 8), S_OK);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL)
        << "stride below the format's size";
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, sizeof(ScreenVertex)),
              D3DERR_INVALIDCALL);
    // Every draw call in this test was refused, so any coloured pixel would have come from a
    // failing draw.
    EXPECT_TRUE(ScreenIsBlack()) << "no failed draw may leave pixels";
}

TEST_F(DrawTest, BadLocksAndCreationsFailWithoutHarm)
{
    void* p = nullptr;
    EXPECT_EQ(vb_->Lock(0, vb_->Length() + 1, &p, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(vb_->Lock(vb_->Length(), 1, &p, 0), D3DERR_INVALIDCALL);
    // 0xFFFFFFF0 + 0x20 wraps in 32 bits to 0x10, which would pass a plain end check. The lock
    // must still be refused.
    EXPECT_EQ(vb_->Lock(0xFFFFFFF0u, 0x20, &p, 0), D3DERR_INVALIDCALL) << "offset and size overflowing";
    EXPECT_EQ(vb_->Unlock(), D3DERR_INVALIDCALL) << "unlock without lock";
    // Size 0 locks the whole buffer. Vertex 5 is a green corner written in SetUp.
    ASSERT_EQ(vb_->Lock(0, 0, &p, D3DLOCK_READONLY), S_OK);
    EXPECT_EQ(static_cast<const ScreenVertex*>(p)[5].colour, 0xFF00FF00u)
        << "contents intact after failed locks";
    // The second lock while the first is held is refused. The single unlock below ends the first
    // lock.
    EXPECT_EQ(vb_->Lock(0, 0, &p, 0), D3DERR_INVALIDCALL) << "locked twice";
    ASSERT_EQ(vb_->Unlock(), S_OK);

    Texture* t = nullptr;
    EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &t),
              D3DERR_WRONGTEXTUREFORMAT);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(device_->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_DXT1, D3DPOOL_DEFAULT, &t),
              D3DERR_INVALIDCALL);
    // Two levels means only levels 0 and 1 exist.
    ASSERT_EQ(device_->CreateTexture(8, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), S_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(t->LockRect(2, &lr, nullptr, 0), D3DERR_INVALIDCALL) << "no level 2";
    const RECT outside{4, 4, 9, 8};
    // The right edge of 9 passes the width of 8, because RECT holds left, top, right and bottom.
    EXPECT_EQ(t->LockRect(0, &lr, &outside, 0), D3DERR_INVALIDCALL) << "rectangle past the edge";
    const RECT inside{4, 2, 8, 8};
    ASSERT_EQ(t->LockRect(0, &lr, &inside, 0), S_OK);
    // The pitch is the full row, 8 pixels times 4 bytes, not the locked rectangle's 4 pixels.
    EXPECT_EQ(lr.Pitch, 32);
    ASSERT_EQ(t->UnlockRect(0), S_OK);
    EXPECT_EQ(t->UnlockRect(0), D3DERR_INVALIDCALL);
    t->Release();

    IndexBuffer* ib = nullptr;
    // A colour format is refused as an index format, and the out pointer is left null.
    EXPECT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &ib), D3DERR_INVALIDCALL);
    EXPECT_EQ(ib, nullptr);
}

TEST_F(DrawTest, UnsupportedStateValuesAreRefusedAndKeepTheOldValue)
{
    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
        Result result;
    } renderCases[] = {
        {D3DRS_CULLMODE, 7, D3DERR_INVALIDCALL},
        {D3DRS_ZENABLE, D3DZB_USEW, D3DERR_INVALIDCALL},
        {D3DRS_ZFUNC, 0, D3DERR_INVALIDCALL},
        {D3DRS_SRCBLEND, 99, D3DERR_UNSUPPORTEDFACTORVALUE},
        {D3DRS_VERTEXBLEND, D3DVBF_TWEENING, D3DERR_INVALIDCALL},
        {D3DRS_INDEXEDVERTEXBLENDENABLE, 2, D3DERR_INVALIDCALL},
        {D3DRS_STENCILPASS, 9, D3DERR_INVALIDCALL},
        {static_cast<D3DRENDERSTATETYPE>(5000), 1, D3DERR_INVALIDCALL},
    };
    for (const auto& c : renderCases) {
        DWORD before = 0;
        // States the getter refuses, such as 5000, cannot be read back, so the keep-the-old-value
        // check is skipped for them.
        const bool known = device_->GetRenderState(c.state, &before) == S_OK;
        EXPECT_EQ(device_->SetRenderState(c.state, c.value), c.result) << "state " << c.state;
        DWORD after = 0;
        if (known) {
            device_->GetRenderState(c.state, &after);
            EXPECT_EQ(after, before) << "state " << c.state << " must keep its value";
        }
    }
    EXPECT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP),
              D3DERR_UNSUPPORTEDCOLOROPERATION);
    EXPECT_EQ(device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DOTPRODUCT3),
              D3DERR_UNSUPPORTEDALPHAOPERATION);
    EXPECT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEMP), D3DERR_UNSUPPORTEDCOLORARG);
    EXPECT_EQ(device_->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_ANISOTROPIC),
              D3DERR_UNSUPPORTEDTEXTUREFILTER);
    EXPECT_EQ(device_->SetSamplerState(0, D3DSAMP_ADDRESSU, 0), D3DERR_INVALIDCALL);
    D3DLIGHT9 l;
    l.Type = static_cast<D3DLIGHTTYPE>(4);
    EXPECT_EQ(device_->SetLight(0, &l), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetLight(8, nullptr), D3DERR_INVALIDCALL);
    // X 60 plus width 10 reaches column 70, past the target's right edge as the message says. The
    // read-back below confirms the full-width viewport was kept.
    D3DVIEWPORT9 vp{60, 0, 10, 10, 0, 1};
    EXPECT_EQ(device_->SetViewport(&vp), D3DERR_INVALIDCALL) << "viewport wider than the target";
    D3DVIEWPORT9 now;
    ASSERT_EQ(device_->GetViewport(&now), S_OK);
    EXPECT_EQ(now.Width, static_cast<DWORD>(kWidth));
}

TEST_F(DrawTest, ResetKeepsResourcesAndRestoresDefaultStates)
{
    ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), S_OK);
    D3DPRESENT_PARAMETERS pp = device_->GetPresentParameters();
    ASSERT_EQ(device_->Reset(pp), S_OK);
    DWORD cull = 0;
    ASSERT_EQ(device_->GetRenderState(D3DRS_CULLMODE, &cull), S_OK);
    // Reset puts the cull mode back to its default of D3DCULL_CCW, undoing the D3DCULL_NONE set
    // above.
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CCW));
    // The reset restored default states, so the vertex colour setup, the FVF and the stream source
    // are set again before drawing.
    UseVertexColour();
    ASSERT_EQ(device_->SetFVF(kScreenFVF), S_OK);
    ASSERT_EQ(device_->SetStreamSource(0, vb_, 0, sizeof(ScreenVertex)), S_OK);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
    EXPECT_TRUE(Near(Pixel(16, 24), {0, 0, 255, 255}, 0)) << "a buffer made before the reset still draws";
    EXPECT_EQ(device_->BeginScene(), S_OK);
    // Scenes do not nest. Reset is also refused until EndScene closes the open scene.
    EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->Reset(pp), D3DERR_INVALIDCALL) << "no reset inside a scene";
    EXPECT_EQ(device_->EndScene(), S_OK);
    EXPECT_EQ(device_->Present(), S_OK);
}

TEST_F(DrawTest, ResourcesOutlivingTheDeviceStayReadable)
{
    Texture* t = MakeTexture(1, 1, {0xFF123456});
    ASSERT_NE(t, nullptr);
    // The texture is still held while the device is deleted. Setting device_ to null lets TearDown
    // skip its device calls; the texture then reports no device but keeps its texel readable.
    delete device_;
    device_ = nullptr;
    EXPECT_EQ(t->GetDevice(), nullptr);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), S_OK);
    EXPECT_EQ(*static_cast<uint32_t*>(lr.pBits), 0xFF123456u);
    ASSERT_EQ(t->UnlockRect(0), S_OK);
    t->Release();
}

} // namespace

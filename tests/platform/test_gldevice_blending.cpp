// Vertex blending in the device: vertices moved by a weighted sum of world matrices, picked in
// order or by the vertex's index bytes, normals turned with them, and the states and matrices
// that drive it checked like every other state.
#include <cmath>
#include <cstring>

#include "platform/gfx/gfxstateblock.h"
#include "testsupport/headlessdevice.h"

using namespace gfx;
using namespace zmtest;

namespace {

D3DMATRIX Translation(float x, float y, float z = 0.0f)
{
    D3DMATRIX m = IdentityMatrix();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// A quarter turn about y taking +x to -z, then a move to depth z.
D3DMATRIX TurnTowardsViewer(float z)
{
    D3DMATRIX m{};
    m.m[0][2] = -1.0f;
    m.m[1][1] = 1.0f;
    m.m[2][0] = 1.0f;
    m.m[3][2] = z;
    m.m[3][3] = 1.0f;
    return m;
}

// Bytes of one blended vertex as the FVF lays it out: position, weight floats, index bytes,
// then a normal or a colour.
struct VertexWriter {
    std::vector<uint8_t> bytes;
    template <class T> void Put(const T& v)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof v);
    }
};

class BlendTest : public HeadlessDeviceTest {
protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        UseVertexColour();
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // Positions are clip coordinates: one unit is half the target.
        const D3DMATRIX identity = IdentityMatrix();
        device_->SetTransform(D3DTS_VIEW, &identity);
        device_->SetTransform(D3DTS_PROJECTION, &identity);
    }
    void TearDown() override
    {
        if (device_ != nullptr) {
            device_->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
            device_->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 0);
        }
        HeadlessDeviceTest::TearDown();
    }

    // A white light shining into the screen on a grey (0.8) material without ambient: a face
    // turned to the viewer shows 204.
    void LightIntoTheScreen()
    {
        device_->SetRenderState(D3DRS_LIGHTING, 1);
        device_->SetRenderState(D3DRS_AMBIENT, 0);
        D3DMATERIAL9 material{};
        material.Diffuse = {0.8f, 0.8f, 0.8f, 1.0f};
        device_->SetMaterial(&material);
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 1};
        light.Direction = {0, 0, 1};
        device_->SetLight(0, &light);
        device_->LightEnable(0, true);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    }

    // A quad in the plane x = 0 facing +x (z across, y up) for D3DFVF_XYZB1 |
    // D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL: weight of entry 42, entry 43 taking the rest.
    static VertexWriter QuadFacingX(float weight)
    {
        const float corners[4][2] = {{-0.25f, -0.5f}, {-0.25f, 0.5f}, {0.25f, -0.5f}, {0.25f, 0.5f}};
        VertexWriter w;
        for (const auto& c : corners) {
            w.Put(0.0f);
            w.Put(c[1]);
            w.Put(c[0]);
            w.Put(weight);
            const uint8_t indices[4] = {42, 43, 0, 0};
            for (uint8_t i : indices)
                w.Put(i);
            const float normal[3] = {1, 0, 0};
            for (float n : normal)
                w.Put(n);
        }
        return w;
    }

    // Every palette entry a move of its own: entry i to x = -0.75 + i / 128 (clip units), so the
    // quad's centre lands at a column that tells the entry apart from its neighbours' by 0.25 px.
    void FillPalette()
    {
        for (DWORD i = 0; i < static_cast<DWORD>(kMaxWorldMatrices); ++i) {
            const D3DMATRIX m = Translation(-0.75f + static_cast<float>(i) / 128.0f, 0.0f);
            ASSERT_EQ(device_->SetTransform(D3DTS_WORLDMATRIX(i), &m), S_OK) << i;
        }
    }

    // A quad 0.25 clip units wide (8 px) around the origin, every vertex with the same weights
    // and index bytes, drawn from caller memory.
    void DrawQuad(DWORD fvf, const std::vector<float>& weights, const uint8_t indices[4], uint32_t colour)
    {
        const float corners[4][2] = {{-0.125f, -0.25f}, {0.125f, -0.25f}, {-0.125f, 0.25f}, {0.125f, 0.25f}};
        VertexWriter w;
        for (const auto& c : corners) {
            w.Put(c[0]);
            w.Put(c[1]);
            w.Put(0.5f);
            for (float weight : weights)
                w.Put(weight);
            if (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) {
                for (int k = 0; k < 4; ++k)
                    w.Put(indices[k]);
            }
            w.Put(colour);
        }
        ASSERT_EQ(device_->SetFVF(fvf), S_OK);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, w.bytes.data(),
                                           static_cast<uint32_t>(w.bytes.size() / 4)),
                  S_OK);
    }

    // The middle column of the lit pixels on the middle row, in clip units.
    float LitCentre()
    {
        const std::vector<uint8_t> frame = ReadAll();
        int first = -1, last = -1;
        for (int x = 0; x < kWidth; ++x) {
            if (Brightness(frame, x, kHeight / 2) > 64) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0)
            return 99.0f;
        return ((first + last + 1) * 0.5f) / (kWidth * 0.5f) - 1.0f;
    }
};

// Where the palette entry i puts the quad's centre.
float EntryX(float i)
{
    return -0.75f + i / 128.0f;
}

TEST_F(BlendTest, VerticesMoveByTheWeightedWorldMatrices)
{
    const DWORD colour = D3DFVF_DIFFUSE;
    const struct {
        const char* name;
        DWORD fvf;
        DWORD blend;
        bool indexed;
        std::vector<float> weights;
        uint8_t indices[4];
        float expectedX;
    } cases[] = {
        {"blending off: the world matrix",
         D3DFVF_XYZB1 | colour,
         D3DVBF_DISABLE,
         false,
         {0.0f},
         {},
         EntryX(0)},
        {"one weight, all of it on the world",
         D3DFVF_XYZB1 | colour,
         D3DVBF_1WEIGHTS,
         false,
         {1.0f},
         {},
         EntryX(0)},
        {"one weight of 0: the second matrix",
         D3DFVF_XYZB1 | colour,
         D3DVBF_1WEIGHTS,
         false,
         {0.0f},
         {},
         EntryX(1)},
        {"three weights of 0: the fourth matrix",
         D3DFVF_XYZB3 | colour,
         D3DVBF_3WEIGHTS,
         false,
         {0.0f, 0.0f, 0.0f},
         {},
         EntryX(3)},
        {"two weights split over three matrices",
         D3DFVF_XYZB2 | colour,
         D3DVBF_2WEIGHTS,
         false,
         {0.25f, 0.25f},
         {},
         EntryX(0.25f + 2 * 0.5f)},
        {"indexed, one weight between entries 200 and 40",
         D3DFVF_XYZB1 | D3DFVF_LASTBETA_UBYTE4 | colour,
         D3DVBF_1WEIGHTS,
         true,
         {0.5f},
         {200, 40, 0, 0},
         EntryX(120)},
        {"indexed, three weights",
         D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4 | colour,
         D3DVBF_3WEIGHTS,
         true,
         {0.5f, 0.25f, 0.0f},
         {255, 1, 9, 100},
         EntryX(0.5f * 255 + 0.25f + 0.25f * 100)},
        {"indexed without weights: the first index alone",
         D3DFVF_XYZ | D3DFVF_LASTBETA_UBYTE4 | colour,
         D3DVBF_0WEIGHTS,
         true,
         {},
         {160, 3, 3, 3},
         EntryX(160)},
        {"indices as a colour: red byte first",
         D3DFVF_XYZB1 | D3DFVF_LASTBETA_D3DCOLOR | colour,
         D3DVBF_1WEIGHTS,
         true,
         {0.5f},
         {8, 200, 96, 0},
         EntryX(0.5f * 96 + 0.5f * 200)},
        {"index bytes ignored without indexed blending",
         D3DFVF_XYZB1 | D3DFVF_LASTBETA_UBYTE4 | colour,
         D3DVBF_1WEIGHTS,
         false,
         {0.0f},
         {200, 40, 0, 0},
         EntryX(1)},
    };
    FillPalette();
    for (const auto& c : cases) {
        Clear(0xFF000000);
        ASSERT_EQ(device_->SetRenderState(D3DRS_VERTEXBLEND, c.blend), S_OK) << c.name;
        ASSERT_EQ(device_->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, c.indexed ? 1 : 0), S_OK);
        DrawQuad(c.fvf, c.weights, c.indices, 0xFFFFFFFF);
        EXPECT_NEAR(LitCentre(), c.expectedX, 1.5f / kWidth) << c.name;
    }
    // The last case's picture, for a person to look at: one white quad left of the middle.
    SavePng("blend_positions", "gfx");
}

TEST_F(BlendTest, ChangedWorldMatricesReachTheNextDrawOnly)
{
    FillPalette();
    device_->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS);
    device_->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 1);
    const uint8_t indices[4] = {77, 77, 0, 0};
    const DWORD fvf = D3DFVF_XYZB1 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_DIFFUSE;
    DrawQuad(fvf, {1.0f}, indices, 0xFFFF0000);
    EXPECT_NEAR(LitCentre(), EntryX(77), 1.5f / kWidth);
    const D3DMATRIX moved = Translation(0.5f, 0.0f);
    ASSERT_EQ(device_->SetTransform(D3DTS_WORLDMATRIX(77), &moved), S_OK);
    D3DMATRIX back{};
    ASSERT_EQ(device_->GetTransform(D3DTS_WORLDMATRIX(77), &back), S_OK);
    EXPECT_EQ(back.m[3][0], 0.5f);
    Clear(0xFF000000);
    DrawQuad(fvf, {1.0f}, indices, 0xFFFF0000);
    EXPECT_NEAR(LitCentre(), 0.5f, 1.5f / kWidth) << "the new matrix is used";

    // The world transform and world matrix 0 are one matrix.
    const D3DMATRIX world = Translation(-0.25f, 0.0f);
    ASSERT_EQ(device_->SetTransform(D3DTS_WORLD, &world), S_OK);
    ASSERT_EQ(device_->GetTransform(D3DTS_WORLDMATRIX(0), &back), S_OK);
    EXPECT_EQ(back.m[3][0], -0.25f);
    const uint8_t first[4] = {0, 0, 0, 0};
    Clear(0xFF000000);
    DrawQuad(fvf, {1.0f}, first, 0xFFFF0000);
    EXPECT_NEAR(LitCentre(), -0.25f, 1.5f / kWidth);

    // A state block keeps and puts back the whole palette.
    StateBlock* block = nullptr;
    ASSERT_EQ(device_->CreateStateBlock(D3DSBT_ALL, &block), S_OK);
    const D3DMATRIX other = Translation(0.75f, 0.0f);
    device_->SetTransform(D3DTS_WORLDMATRIX(77), &other);
    block->Apply();
    block->Release();
    Clear(0xFF000000);
    DrawQuad(fvf, {1.0f}, indices, 0xFFFF0000);
    EXPECT_NEAR(LitCentre(), 0.5f, 1.5f / kWidth);
}

TEST_F(BlendTest, BadBlendStatesAndMatricesAreRefused)
{
    const D3DMATRIX m = Translation(1, 2, 3);
    EXPECT_EQ(device_->SetTransform(D3DTS_WORLDMATRIX(255), &m), S_OK);
    EXPECT_EQ(device_->SetTransform(D3DTS_WORLDMATRIX(256), &m), D3DERR_INVALIDCALL);
    D3DMATRIX out{};
    EXPECT_EQ(device_->GetTransform(D3DTS_WORLDMATRIX(256), &out), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(255), &m), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetRenderState(D3DRS_VERTEXBLEND, 4), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->GetDeviceCaps().MaxVertexBlendMatrices, 4u);
    EXPECT_EQ(device_->GetDeviceCaps().MaxVertexBlendMatrixIndex, static_cast<DWORD>(kMaxWorldMatrices - 1));
}

TEST_F(BlendTest, NormalsTurnWithTheBlendedMatrices)
{
    // A quad edge-on to the viewer, facing +x, turned by the blend to face the viewer under a
    // white light shining into the screen: lit only when position and normal are both turned.
    LightIntoTheScreen();

    auto draw = [&](bool blended) {
        Clear(0xFF000000);
        const D3DMATRIX turn = TurnTowardsViewer(0.5f);
        const D3DMATRIX identity = IdentityMatrix();
        device_->SetTransform(D3DTS_WORLD, blended ? &identity : &turn);
        device_->SetTransform(D3DTS_WORLDMATRIX(42), &turn);
        device_->SetTransform(D3DTS_WORLDMATRIX(43), &turn);
        device_->SetRenderState(D3DRS_VERTEXBLEND, blended ? D3DVBF_1WEIGHTS : D3DVBF_DISABLE);
        device_->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, blended ? 1 : 0);
        const VertexWriter w = QuadFacingX(0.3f);
        const DWORD fvf = D3DFVF_XYZB1 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL;
        device_->SetFVF(fvf);
        EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, w.bytes.data(), 32), S_OK);
        return ReadAll();
    };
    const std::vector<uint8_t> plain = draw(false);
    const std::vector<uint8_t> blended = draw(true);
    SavePng("blend_turned_normals", "gfx");
    EXPECT_NEAR(Brightness(blended, kWidth / 2, kHeight / 2), 204, 2) << "full light on the turned face";
    EXPECT_GT(CountLit(blended, 0, 0, kWidth, kHeight), 200);
    EXPECT_EQ(blended, plain) << "two equal matrices blend to the same picture as the world alone";

    // Under a view that turns about the line of sight and stretches, the blended normals still
    // take the view's part of the inverse transpose: the same light as the world alone.
    D3DMATRIX view = IdentityMatrix();
    view.m[0][0] = std::cos(0.4f);
    view.m[0][1] = std::sin(0.4f) * 1.5f;
    view.m[1][0] = -std::sin(0.4f);
    view.m[1][1] = std::cos(0.4f) * 1.5f;
    device_->SetTransform(D3DTS_VIEW, &view);
    const std::vector<uint8_t> plainViewed = draw(false);
    const std::vector<uint8_t> blendedViewed = draw(true);
    SavePng("blend_turned_normals_viewed", "gfx");
    EXPECT_NEAR(Brightness(blendedViewed, kWidth / 2, kHeight / 2), 204, 2);
    EXPECT_NEAR(CountLit(blendedViewed, 0, 0, kWidth, kHeight), CountLit(plainViewed, 0, 0, kWidth, kHeight),
                4);
    for (int y = 2; y < kHeight; y += 5) {
        for (int x = 2; x < kWidth; x += 5)
            EXPECT_NEAR(Brightness(blendedViewed, x, y), Brightness(plainViewed, x, y), 2) << x << ", " << y;
    }
}

// Normals go through the blended matrices' upper 3x3, as the processor's skinning turns them:
// half of a turn towards the viewer and half of the same turned a further 60 degrees about y
// give the normal (-sin 60, 0, -1 - cos 60) / 2, with N.L 0.75 as it stands and cos 30 when
// normalized (the blend's inverse transpose would give N.L 1 unnormalized).
TEST_F(BlendTest, BlendedNormalsAreTheWeightedSumOfTheTurnedNormals)
{
    LightIntoTheScreen();
    const D3DMATRIX turn = TurnTowardsViewer(0.5f);
    const float a = 1.0471976f; // 60 degrees
    D3DMATRIX turnY = IdentityMatrix();
    turnY.m[0][0] = std::cos(a);
    turnY.m[0][2] = -std::sin(a);
    turnY.m[2][0] = std::sin(a);
    turnY.m[2][2] = std::cos(a);
    D3DMATRIX further{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                further.m[i][j] += turn.m[i][k] * turnY.m[k][j];
    further.m[3][2] = 0.5f;
    further.m[3][3] = 1.0f;
    device_->SetTransform(D3DTS_WORLDMATRIX(42), &turn);
    device_->SetTransform(D3DTS_WORLDMATRIX(43), &further);
    device_->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS);
    device_->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 1);
    const VertexWriter w = QuadFacingX(0.5f); // half on each matrix
    device_->SetFVF(D3DFVF_XYZB1 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL);
    const struct {
        DWORD normalize;
        float ndl;
    } cases[] = {{0, 0.75f}, {1, std::cos(a / 2)}};
    for (const auto& c : cases) {
        device_->SetRenderState(D3DRS_NORMALIZENORMALS, c.normalize);
        Clear(0xFF000000);
        EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, w.bytes.data(), 32), S_OK);
        EXPECT_NEAR(Brightness(ReadAll(), kWidth / 2, kHeight / 2), 0.8f * 255 * c.ndl, 3)
            << "normalize " << c.normalize;
    }
}

} // namespace

// A sequence of draws, one per 16 x 16 cell of the back buffer, with one thing changed between
// each draw and the next: every draw must show the state set just before it, never a binding or
// a uniform left over from an earlier draw (the device sends only what changed).
#include <cstring>

#include "testsupport/headlessdevice.h"

using namespace gfx;
using namespace zmtest;

namespace {

constexpr int kCell = 16;

std::vector<uint32_t> Solid(uint32_t argb)
{
    return std::vector<uint32_t>(16, argb);
}

class DrawSequenceTest : public HeadlessDeviceTest {
protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, 0), S_OK);
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), S_OK);
    }
    void TearDown() override
    {
        if (device_ != nullptr) {
            for (DWORD s = 0; s < 2; ++s)
                device_->SetTexture(s, nullptr);
            device_->SetStreamSource(0, nullptr, 0, 0);
        }
        for (Texture* t : textures_) {
            if (t != nullptr)
                t->Release();
        }
        if (vb_ != nullptr)
            vb_->Release();
        HeadlessDeviceTest::TearDown();
    }
    Texture* Keep(Texture* t)
    {
        textures_.push_back(t);
        return t;
    }
    void ShowTexture()
    {
        ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), S_OK);
        ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE), S_OK);
    }
    // The quad of cell (column, row) from pre-transformed vertices, in one colour.
    void Cell(int column, int row, uint32_t colour = 0xFFFFFFFF)
    {
        const auto x = static_cast<float>(column * kCell), y = static_cast<float>(row * kCell);
        DrawScreenQuad(x, y, x + kCell, y + kCell, colour);
    }
    static void CellQuad(ScreenVertex* v, int column, int row, uint32_t colour)
    {
        const auto x = static_cast<float>(column * kCell), y = static_cast<float>(row * kCell);
        v[0] = {x, y, 0.5f, 1, colour, 0, 0};
        v[1] = {x + kCell, y, 0.5f, 1, colour, 1, 0};
        v[2] = {x, y + kCell, 0.5f, 1, colour, 0, 1};
        v[3] = {x + kCell, y + kCell, 0.5f, 1, colour, 1, 1};
    }
    Bgra CellCentre(int column, int row)
    {
        return Pixel(column * kCell + kCell / 2, row * kCell + kCell / 2);
    }

    std::vector<Texture*> textures_;
    VertexBuffer* vb_ = nullptr;
};

TEST_F(DrawSequenceTest, TexturesAndStageStatesSwitchedBetweenDraws)
{
    Texture* red = Keep(MakeTexture(4, 4, Solid(0xFFFF0000)));
    Texture* blue = Keep(MakeTexture(4, 4, Solid(0xFF0000FF)));
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    ShowTexture();
    ASSERT_EQ(device_->SetTexture(0, red), S_OK);
    Cell(0, 0);
    ASSERT_EQ(device_->SetTexture(0, blue), S_OK);
    Cell(1, 0);
    ASSERT_EQ(device_->SetTexture(0, red), S_OK);
    Cell(2, 0);
    // A texture released and a new one made in its place (the name may come back) while the
    // stage still shows the old one's successor.
    ASSERT_EQ(device_->SetTexture(0, nullptr), S_OK);
    textures_[0] = nullptr;
    red->Release();
    Texture* green = Keep(MakeTexture(4, 4, Solid(0xFF00FF00)));
    ASSERT_NE(green, nullptr);
    ASSERT_EQ(device_->SetTexture(0, green), S_OK);
    Cell(3, 0);
    // The stage reads the vertex colour with the texture still set, then the texture again.
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE), S_OK);
    Cell(0, 1, 0xFFFFFF00);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE), S_OK);
    Cell(1, 1, 0xFFFFFF00);
    // A second stage adds blue to the first stage's green, then is switched off again.
    ASSERT_EQ(device_->SetTexture(1, blue), S_OK);
    ASSERT_EQ(device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD), S_OK);
    ASSERT_EQ(device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE), S_OK);
    ASSERT_EQ(device_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT), S_OK);
    Cell(2, 1);
    ASSERT_EQ(device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE), S_OK);
    Cell(3, 1);
    SavePng("drawsequence_textures");

    const struct {
        int column, row;
        Bgra want;
        const char* what;
    } cases[] = {
        {0, 0, {0, 0, 255, 255}, "red texture"},
        {1, 0, {255, 0, 0, 255}, "blue texture set after red"},
        {2, 0, {0, 0, 255, 255}, "red set again"},
        {3, 0, {0, 255, 0, 255}, "a texture made after one was released"},
        {0, 1, {0, 255, 255, 255}, "vertex colour with a texture set"},
        {1, 1, {0, 255, 0, 255}, "the texture again"},
        {2, 1, {255, 255, 0, 255}, "second stage adds blue"},
        {3, 1, {0, 255, 0, 255}, "second stage switched off"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Near(CellCentre(c.column, c.row), c.want)) << c.what;
}

TEST_F(DrawSequenceTest, BufferContentsRewrittenBetweenDrawsAndAfterAReset)
{
    UseVertexColour();
    ASSERT_EQ(device_->CreateVertexBuffer(8 * sizeof(ScreenVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                          kScreenFVF, D3DPOOL_DEFAULT, &vb_),
              S_OK);
    auto fill = [&](uint32_t offsetVertices, uint32_t vertices, int column, int row, uint32_t colour,
                    DWORD flags) {
        void* p = nullptr;
        ASSERT_EQ(
            vb_->Lock(offsetVertices * sizeof(ScreenVertex), vertices * sizeof(ScreenVertex), &p, flags),
            S_OK);
        ScreenVertex v[8];
        for (uint32_t q = 0; q < vertices / 4; ++q)
            CellQuad(v + q * 4, column + static_cast<int>(q), row, colour);
        std::memcpy(p, v, vertices * sizeof(ScreenVertex));
        ASSERT_EQ(vb_->Unlock(), S_OK);
    };
    ASSERT_EQ(device_->SetFVF(kScreenFVF), S_OK);
    ASSERT_EQ(device_->SetStreamSource(0, vb_, 0, sizeof(ScreenVertex)), S_OK);
    // The whole buffer filled, drawn, and filled again with other contents before the next draw.
    fill(0, 8, 0, 0, 0xFFFF0000, D3DLOCK_DISCARD);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
    fill(0, 8, 1, 0, 0xFF00FF00, D3DLOCK_DISCARD);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
    // Only the second quad rewritten: it moves, the first stays as it was.
    fill(4, 4, 3, 0, 0xFF0000FF, 0);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), S_OK);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
    EXPECT_TRUE(Near(CellCentre(0, 0), {0, 0, 255, 255})) << "first fill";
    EXPECT_TRUE(Near(CellCentre(1, 0), {0, 255, 0, 255})) << "second fill";
    EXPECT_TRUE(Near(CellCentre(2, 0), {0, 0, 0, 255})) << "the second fill's other quad is not drawn";
    EXPECT_TRUE(Near(CellCentre(3, 0), {255, 0, 0, 255})) << "partly rewritten buffer";

    // After a reset the same buffer and a texture set again draw as before.
    Texture* white = Keep(MakeTexture(4, 4, Solid(0xFFFFFFFF)));
    ASSERT_NE(white, nullptr);
    ASSERT_EQ(device_->SetTexture(0, white), S_OK);
    D3DPRESENT_PARAMETERS pp = device_->GetPresentParameters();
    ASSERT_EQ(device_->Reset(pp), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, 0), S_OK);
    ASSERT_EQ(device_->SetTexture(0, white), S_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE), S_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE), S_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), S_OK);
    ASSERT_EQ(device_->SetFVF(kScreenFVF), S_OK);
    ASSERT_EQ(device_->SetStreamSource(0, vb_, 0, sizeof(ScreenVertex)), S_OK);
    fill(0, 4, 1, 2, 0xFFFFFF00, D3DLOCK_DISCARD);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
    SavePng("drawsequence_buffers");
    EXPECT_TRUE(Near(CellCentre(1, 2), {0, 255, 255, 255})) << "white texture times yellow after the reset";
}

TEST_F(DrawSequenceTest, VerticesGivenWithTheDrawOutlastAFullStreamBuffer)
{
    // Far more vertex and index bytes than one stream buffer holds, in small draws: each cell
    // ends up in the colour of its last draw, whichever side of a refill of the buffer it fell.
    UseVertexColour();
    ASSERT_EQ(device_->SetFVF(kScreenFVF), S_OK);
    const uint32_t colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    constexpr int kCells = 12;
    constexpr int kDraws = kCells * 1500 + 5;
    uint32_t last[kCells] = {};
    for (int i = 0; i < kDraws; ++i) {
        const int cell = i % kCells;
        const uint32_t colour = colours[(i / kCells + cell) % 3];
        ScreenVertex v[4];
        CellQuad(v, cell % 4, cell / 4, colour);
        if (i % 3 == 0) {
            ASSERT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, v,
                                                      sizeof(ScreenVertex)),
                      S_OK);
        } else {
            ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), S_OK);
        }
        last[cell] = colour;
    }
    SavePng("drawsequence_stream");
    for (int cell = 0; cell < kCells; ++cell) {
        const uint32_t c = last[cell];
        const Bgra want{static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                        static_cast<int>((c >> 16) & 0xFF), 255};
        EXPECT_TRUE(Near(CellCentre(cell % 4, cell / 4), want)) << "cell " << cell;
    }
}

TEST_F(DrawSequenceTest, MaterialLightAndWorldChangedBetweenLitDraws)
{
    // Clip space is world space here: identity view and projection, quads at depth 0.5 facing
    // the viewer, moved to their cells by the world matrix.
    const D3DMATRIX identity = IdentityMatrix();
    ASSERT_EQ(device_->SetTransform(D3DTS_VIEW, &identity), S_OK);
    ASSERT_EQ(device_->SetTransform(D3DTS_PROJECTION, &identity), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, 1), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_AMBIENT, 0), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), S_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), S_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE), S_OK);
    D3DLIGHT9 light;
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {0, 0, 1};
    ASSERT_EQ(device_->SetLight(0, &light), S_OK);
    ASSERT_EQ(device_->LightEnable(0, true), S_OK);
    D3DMATERIAL9 material;
    material.Diffuse = {1, 0, 0, 1};
    ASSERT_EQ(device_->SetMaterial(&material), S_OK);
    ASSERT_EQ(device_->SetFVF(kLitFVF), S_OK);

    // A quad one cell in size around the origin (a cell is a quarter of the width, a third of
    // the height).
    const float hw = 0.25f, hh = 1.0f / 3.0f;
    const LitVertex quad[4] = {
        {-hw, hh, 0.5f, 0, 0, -1, 0, 0},
        {hw, hh, 0.5f, 0, 0, -1, 1, 0},
        {-hw, -hh, 0.5f, 0, 0, -1, 0, 1},
        {hw, -hh, 0.5f, 0, 0, -1, 1, 1},
    };
    auto drawAt = [&](int column, int row) {
        D3DMATRIX world = IdentityMatrix();
        world.m[3][0] = -1.0f + hw * (2 * column + 1);
        world.m[3][1] = 1.0f - hh * (2 * row + 1);
        ASSERT_EQ(device_->SetTransform(D3DTS_WORLD, &world), S_OK);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex)), S_OK);
    };
    drawAt(0, 0);
    drawAt(1, 0); // only the world matrix changed
    material.Diffuse = {0, 0, 1, 1};
    ASSERT_EQ(device_->SetMaterial(&material), S_OK);
    drawAt(2, 0);
    material.Diffuse = {1, 1, 1, 1};
    ASSERT_EQ(device_->SetMaterial(&material), S_OK);
    light.Diffuse = {0, 1, 0, 1};
    ASSERT_EQ(device_->SetLight(0, &light), S_OK);
    drawAt(3, 0);
    // Half the light's strength from a 60-degree angle, then the light switched off.
    light.Direction = {0, 0.8660254f, 0.5f};
    ASSERT_EQ(device_->SetLight(0, &light), S_OK);
    drawAt(0, 1);
    ASSERT_EQ(device_->LightEnable(0, false), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_AMBIENT, 0xFF404040), S_OK);
    material.Ambient = {1, 1, 1, 1};
    ASSERT_EQ(device_->SetMaterial(&material), S_OK);
    drawAt(1, 1);
    // Lighting off between two lit draws: the vertices show white (no vertex colour).
    ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, 0), S_OK);
    drawAt(2, 1);
    ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, 1), S_OK);
    ASSERT_EQ(device_->LightEnable(0, true), S_OK);
    drawAt(3, 1);
    SavePng("drawsequence_lighting");

    const struct {
        int column, row;
        Bgra want;
        const char* what;
    } cases[] = {
        {0, 0, {0, 0, 255, 255}, "red material"},
        {1, 0, {0, 0, 255, 255}, "moved by the world matrix alone"},
        {2, 0, {255, 0, 0, 255}, "blue material"},
        {3, 0, {0, 255, 0, 255}, "green light"},
        {0, 1, {0, 128, 0, 255}, "green light at 60 degrees"},
        {1, 1, {64, 64, 64, 255}, "ambient only"},
        {2, 1, {255, 255, 255, 255}, "unlit"},
        {3, 1, {64, 192, 64, 255}, "ambient and the angled green light"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Near(CellCentre(c.column, c.row), c.want)) << c.what;
}

} // namespace

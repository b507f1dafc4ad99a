// Pixel tests of the fixed-function lighting against the formulas of the device API the engine
// was written for: range, attenuation 1 / (a0 + a1 d + a2 d^2), the spot cone
// ((rho - cos(phi/2)) / (cos(theta/2) - cos(phi/2)))^falloff, ambient, specular only when
// enabled, and vertex colours replacing the material's diffuse colour.
#include <cmath>

#include "testsupport/headlessdevice.h"

using namespace gfx;
using namespace zmtest;

namespace {

struct LitColourVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
};

class LightingTest : public HeadlessDeviceTest {
protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        const D3DMATRIX proj = PerspectiveFovLH(1.0f, float(kWidth) / kHeight, 1.0f, 100.0f);
        ASSERT_EQ(device_->SetTransform(D3DTS_PROJECTION, &proj), S_OK);
        ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), S_OK);
        ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE), S_OK);
        D3DMATERIAL9 m;
        m.Diffuse = {1, 1, 1, 1};
        m.Specular = {1, 1, 1, 1};
        m.Power = 4;
        ASSERT_EQ(device_->SetMaterial(&m), S_OK);
    }

    // A square at depth 5 facing the camera; its four corners are all sqrt(6) from (0, 0, 3).
    void DrawSquare()
    {
        const LitVertex v[4] = {
            {-1, 1, 5, 0, 0, -1, 0, 0},
            {1, 1, 5, 0, 0, -1, 1, 0},
            {-1, -1, 5, 0, 0, -1, 0, 1},
            {1, -1, 5, 0, 0, -1, 1, 1},
        };
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), S_OK);
        ASSERT_EQ(device_->SetFVF(kLitFVF), S_OK);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitVertex)), S_OK);
    }

    D3DLIGHT9 PointAt3()
    {
        D3DLIGHT9 l;
        l.Type = D3DLIGHT_POINT;
        l.Diffuse = {1, 1, 1, 1};
        l.Position = {0, 0, 3};
        l.Direction = {0, 0, 1};
        l.Range = 10;
        l.Attenuation1 = 0.5f;
        return l;
    }
};

const float kDistance = std::sqrt(6.0f);
const float kCosine = 2.0f / kDistance; // N.L at every corner, and rho of the spot

TEST_F(LightingTest, PointLightFollowsAttenuationAndRange)
{
    const struct {
        float a0, a1, a2, range;
        float expected;
    } cases[] = {
        {0, 0.5f, 0, 10, kCosine / (0.5f * kDistance)},
        {1, 0, 0, 10, kCosine},
        {0.5f, 0, 0.1f, 10, kCosine / (0.5f + 0.1f * 6.0f)},
        {1, 0, 0, 2.4f, 0.0f}, // the corners are beyond the range
    };
    for (const auto& c : cases) {
        D3DLIGHT9 l = PointAt3();
        l.Attenuation0 = c.a0;
        l.Attenuation1 = c.a1;
        l.Attenuation2 = c.a2;
        l.Range = c.range;
        ASSERT_EQ(device_->SetLight(0, &l), S_OK);
        ASSERT_EQ(device_->LightEnable(0, true), S_OK);
        DrawSquare();
        const int want = static_cast<int>(std::lround(std::min(1.0f, c.expected) * 255));
        EXPECT_NEAR(Pixel(32, 24).g, want, 3)
            << "attenuation " << c.a0 << ", " << c.a1 << ", " << c.a2 << " range " << c.range;
    }
    SavePng("light_point");
}

TEST_F(LightingTest, SpotLightConeAndFalloff)
{
    const float deg = 3.14159265f / 180;
    const float base = kCosine / (0.5f * kDistance);
    const struct {
        float theta, phi, falloff;
        float spot;
    } cases[] = {
        {80 * deg, 100 * deg, 1, 1.0f}, // inside the inner cone
        {10 * deg, 60 * deg, 1, 0.0f},  // outside the outer cone
        {40 * deg, 100 * deg, 1, (kCosine - std::cos(50 * deg)) / (std::cos(20 * deg) - std::cos(50 * deg))},
        {40 * deg, 100 * deg, 2,
         std::pow((kCosine - std::cos(50 * deg)) / (std::cos(20 * deg) - std::cos(50 * deg)), 2.0f)},
    };
    for (const auto& c : cases) {
        D3DLIGHT9 l = PointAt3();
        l.Type = D3DLIGHT_SPOT;
        l.Theta = c.theta;
        l.Phi = c.phi;
        l.Falloff = c.falloff;
        ASSERT_EQ(device_->SetLight(0, &l), S_OK);
        ASSERT_EQ(device_->LightEnable(0, true), S_OK);
        DrawSquare();
        const int want = static_cast<int>(std::lround(base * c.spot * 255));
        EXPECT_NEAR(Pixel(32, 24).g, want, 3)
            << "theta " << c.theta << " phi " << c.phi << " falloff " << c.falloff;
    }
    SavePng("light_spot");
}

TEST_F(LightingTest, DirectionalLightAmbientAndSpecularSwitch)
{
    D3DLIGHT9 l;
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = {0.5f, 0.5f, 0.5f, 1};
    l.Specular = {1, 1, 1, 1};
    l.Direction = {0, 0, 1};
    ASSERT_EQ(device_->SetLight(2, &l), S_OK);
    ASSERT_EQ(device_->LightEnable(2, true), S_OK);
    D3DMATERIAL9 m;
    m.Diffuse = {1, 1, 1, 1};
    m.Ambient = {1, 1, 1, 1};
    m.Specular = {1, 1, 1, 1};
    m.Power = 4;
    ASSERT_EQ(device_->SetMaterial(&m), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_AMBIENT, 0xFF202020), S_OK);
    DrawSquare();
    EXPECT_NEAR(Pixel(32, 24).r, 128 + 32, 3) << "diffuse 0.5 plus ambient 0x20, no specular";
    ASSERT_EQ(device_->SetRenderState(D3DRS_SPECULARENABLE, 1), S_OK);
    DrawSquare();
    EXPECT_GE(Pixel(32, 24).r, 250) << "specular adds the highlight when enabled";
    ASSERT_EQ(device_->LightEnable(2, false), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_SPECULARENABLE, 0), S_OK);
    DrawSquare();
    EXPECT_NEAR(Pixel(32, 24).r, 32, 2) << "only the ambient part without lights";
}

// Directional lights on the material's colours: emissive + ambient * (global ambient + each
// enabled light's ambient) + diffuse * each light's diffuse * N.L, channel by channel; a disabled
// light adds nothing, and switching a light off takes its share away.
TEST_F(LightingTest, DirectionalLightsOnColouredMaterial)
{
    D3DLIGHT9 front;
    front.Type = D3DLIGHT_DIRECTIONAL;
    front.Diffuse = {0.5f, 0.25f, 0, 1};
    front.Ambient = {0.1f, 0, 0, 1};
    front.Direction = {0, 0, 1}; // N.L 1
    D3DLIGHT9 slanted = front;
    slanted.Diffuse = {0, 0.5f, 0.5f, 1};
    slanted.Ambient = {0, 0.1f, 0, 1};
    slanted.Direction = {1, 0, 1}; // N.L 1 / sqrt(2)
    D3DLIGHT9 off = front;
    off.Ambient = {1, 1, 1, 1};
    off.Diffuse = {1, 1, 1, 1};
    ASSERT_EQ(device_->SetLight(0, &front), S_OK);
    ASSERT_EQ(device_->SetLight(3, &slanted), S_OK);
    ASSERT_EQ(device_->SetLight(5, &off), S_OK);
    ASSERT_EQ(device_->LightEnable(0, true), S_OK);
    ASSERT_EQ(device_->LightEnable(3, true), S_OK);
    D3DMATERIAL9 m;
    m.Diffuse = {1, 0.5f, 1, 1};
    m.Ambient = {0.5f, 1, 1, 1};
    m.Emissive = {0, 0, 0.2f, 1};
    ASSERT_EQ(device_->SetMaterial(&m), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_AMBIENT, 0xFF202020), S_OK);
    const float global = 32.0f / 255.0f;
    const float slant = 1.0f / std::sqrt(2.0f);
    const struct {
        bool slantedOn;
        float r, g, b;
    } cases[] = {
        {true, 0.5f * (global + 0.1f) + 0.5f, global + 0.1f + 0.5f * (0.25f + 0.5f * slant),
         0.2f + global + 0.5f * slant},
        {false, 0.5f * (global + 0.1f) + 0.5f, global + 0.5f * 0.25f, 0.2f + global},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(device_->LightEnable(3, c.slantedOn), S_OK);
        DrawSquare();
        const Bgra p = Pixel(32, 24);
        EXPECT_NEAR(p.r, std::lround(c.r * 255), 2) << "slanted light " << c.slantedOn;
        EXPECT_NEAR(p.g, std::lround(c.g * 255), 2) << "slanted light " << c.slantedOn;
        EXPECT_NEAR(p.b, std::lround(c.b * 255), 2) << "slanted light " << c.slantedOn;
    }
    SavePng("light_directional_material");
}

// Specular light with a power of 0 adds nothing; a material with a power above 0 set afterwards
// brings the highlight back.
TEST_F(LightingTest, SpecularWithPowerZeroAddsNothing)
{
    D3DLIGHT9 l;
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = {0.25f, 0.25f, 0.25f, 1};
    l.Specular = {1, 1, 1, 1};
    l.Direction = {0, 0, 1};
    ASSERT_EQ(device_->SetLight(0, &l), S_OK);
    ASSERT_EQ(device_->LightEnable(0, true), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_SPECULARENABLE, 1), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_LOCALVIEWER, 0), S_OK); // the half vector is the normal
    D3DMATERIAL9 m;
    m.Diffuse = {1, 1, 1, 1};
    m.Specular = {0.5f, 0.5f, 0.5f, 1};
    const struct {
        float power;
        int red;
    } cases[] = {{0, 64}, {4, 64 + 128}, {-1, 64}, {4, 64 + 128}};
    for (const auto& c : cases) {
        m.Power = c.power;
        ASSERT_EQ(device_->SetMaterial(&m), S_OK);
        DrawSquare();
        EXPECT_NEAR(Pixel(32, 24).r, c.red, 3) << "power " << c.power;
    }
}

// A lit vertex takes its alpha from the material's diffuse colour, whether the light is a
// directional one (folded terms) or a point light (the whole lighting block), and a new
// material's alpha reaches the next draw.
TEST_F(LightingTest, LitAlphaIsTheMaterialsDiffuseAlpha)
{
    D3DLIGHT9 directional;
    directional.Type = D3DLIGHT_DIRECTIONAL;
    directional.Diffuse = {1, 1, 1, 1};
    directional.Direction = {0, 0, 1};
    D3DLIGHT9 point = PointAt3();
    point.Attenuation0 = 1;
    point.Attenuation1 = 0;
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), S_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), S_OK);
    const struct {
        const char* light;
        const D3DLIGHT9* l;
        float lit; // red of the lit square before blending
    } lights[] = {{"directional", &directional, 1.0f}, {"point", &point, kCosine}};
    for (const auto& c : lights) {
        ASSERT_EQ(device_->SetLight(0, c.l), S_OK);
        ASSERT_EQ(device_->LightEnable(0, true), S_OK);
        for (float alpha : {0.25f, 0.75f}) {
            D3DMATERIAL9 m;
            m.Diffuse = {1, 1, 1, alpha};
            ASSERT_EQ(device_->SetMaterial(&m), S_OK);
            DrawSquare(); // over black
            EXPECT_NEAR(Pixel(32, 24).r, std::lround(c.lit * alpha * 255), 3)
                << c.light << " alpha " << alpha;
        }
    }
}

TEST_F(LightingTest, VertexColourReplacesTheMaterialDiffuse)
{
    D3DLIGHT9 l = PointAt3();
    l.Attenuation1 = 0;
    l.Attenuation0 = 1;
    ASSERT_EQ(device_->SetLight(0, &l), S_OK);
    ASSERT_EQ(device_->LightEnable(0, true), S_OK);
    const uint32_t red = 0xFFFF0000;
    const LitColourVertex v[4] = {
        {-1, 1, 5, 0, 0, -1, red},
        {1, 1, 5, 0, 0, -1, red},
        {-1, -1, 5, 0, 0, -1, red},
        {1, -1, 5, 0, 0, -1, red},
    };
    ASSERT_EQ(device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE), S_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitColourVertex)), S_OK);
    SavePng("light_vertex_colour");
    const Bgra p = Pixel(32, 24);
    EXPECT_NEAR(p.r, std::lround(kCosine * 255), 3);
    EXPECT_EQ(p.g, 0) << "the white material diffuse is replaced by the red vertex colour";
    ASSERT_EQ(device_->SetRenderState(D3DRS_COLORVERTEX, 0), S_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitColourVertex)), S_OK);
    EXPECT_NEAR(Pixel(32, 24).g, std::lround(kCosine * 255), 3)
        << "without colour vertex the material is used";
}

TEST_F(LightingTest, WorldTransformMovesGeometryAndNormals)
{
    // The square rotated half a turn about y, moved back to depth 5: its normal now faces away,
    // so with culling off it is drawn unlit.
    D3DLIGHT9 l = PointAt3();
    l.Attenuation0 = 1;
    l.Attenuation1 = 0;
    ASSERT_EQ(device_->SetLight(0, &l), S_OK);
    ASSERT_EQ(device_->LightEnable(0, true), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), S_OK);
    D3DMATRIX w;
    w.m[0][0] = -1;
    w.m[1][1] = 1;
    w.m[2][2] = -1;
    w.m[3][3] = 1;
    w.m[3][2] = 10; // z 5 becomes -5 + 10 = 5
    ASSERT_EQ(device_->SetTransform(D3DTS_WORLD, &w), S_OK);
    DrawSquare();
    const Bgra p = Pixel(32, 24);
    EXPECT_EQ(p.g, 0) << "the normal turned away from the light";
    EXPECT_EQ(Pixel(2, 2).g, 0);
}

// Normals go through the inverse transpose of the world matrix, not the matrix itself: a shear
// that tilts the square (z gains x / 2) turns its normal to (1/2, 0, -1), lit by a light from +x
// with N.L 1/2 as it stands and 1/sqrt(5) normalized. The matrix itself would leave the normal
// facing the camera and the square unlit.
TEST_F(LightingTest, NormalsFollowTheInverseTransposeOfAShearedWorld)
{
    D3DLIGHT9 l;
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = {1, 1, 1, 1};
    l.Direction = {-1, 0, 0};
    ASSERT_EQ(device_->SetLight(0, &l), S_OK);
    ASSERT_EQ(device_->LightEnable(0, true), S_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), S_OK);
    D3DMATRIX w;
    w.m[0][0] = w.m[1][1] = w.m[2][2] = w.m[3][3] = 1;
    w.m[0][2] = 0.5f;
    ASSERT_EQ(device_->SetTransform(D3DTS_WORLD, &w), S_OK);
    const struct {
        DWORD normalize;
        float ndl;
    } cases[] = {{0, 0.5f}, {1, 0.5f / std::sqrt(1.25f)}};
    for (const auto& c : cases) {
        ASSERT_EQ(device_->SetRenderState(D3DRS_NORMALIZENORMALS, c.normalize), S_OK);
        DrawSquare();
        EXPECT_NEAR(Pixel(32, 24).g, std::lround(c.ndl * 255), 3) << "normalize " << c.normalize;
    }
}

} // namespace

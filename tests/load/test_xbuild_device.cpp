// A .X model from another exporter, built into an engine file and drawn on the headless
// device: the textured cube of assimp-testmodels, lit from straight above.
#include "engine/core/ozmcamera.h"
#include "engine/core/ozmfile.h"
#include "engine/load/ozmimagefile.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/material/ozmtexturemanager.h"
#include "engine/render/mesh/ozmlight.h"
#include "engine/render/mesh/ozmlightmanager.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "engine/render/texture/ozmtexturebase.h"
#include "testsupport/enginedevice.h"
#include "testsupport/reportwatcher.h"
#include "xfiletestsupport.h"
#include "xtestsupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 192;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class XModelOnDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(headless_.Open(kWidth, kHeight, "x model test"));
        device_ = headless_.device();
        binding_ =
            std::make_unique<zmtest::EngineDeviceBinding>(device_, headless_.presentation().BackBufferFormat);

        savedServices_ = ozmGetMaterialServices();
        ozmGetTextureEnvironment().textureFolder =
            xtest::kModelFolder; // the file names its textures by Windows paths
        ozmRegisterStandardImageReaders();
        ozmGetMaterialServices().hasEngine = true; // techniques are chosen as on a running engine
        manager_ = std::make_unique<ozmTextureManager>();
        ozmSetTextureManager(manager_.get());

        ozmGetMeshSettings().renderer = &renderer_;
        watcher_.Engine().currentCamera = &camera_;
        renderer_.ambientColour = 0xFF000000;
    }
    void TearDown() override
    {
        ozmGetMeshSettings().renderer = nullptr;
        watcher_.Engine().currentCamera = nullptr;
        ozmSetTextureManager(nullptr);
        manager_.reset();
        ozmGetMaterialServices() = savedServices_;
        binding_.reset();
        device_ = nullptr;
        headless_.Close();
    }

    void LookFrom(const ozmVector3& eye, const ozmVector3& at)
    {
        camera_.viewMatrix.SetLookAt(eye, at, ozmVector3(0, 1, 0));
        camera_.projection.SetPerspective(0.1f, 100.0f, 0.9f, static_cast<float>(kWidth) / kHeight);
        SetViewProjection(&camera_.viewMatrix, &camera_.projection);
    }

    // From above, a little from the left and from the camera's side: the top face gets the
    // most light, the front face less.
    void LightFromAbove()
    {
        ozmLightDesc d;
        d.type = OZM_LIGHT_DIRECTIONAL;
        d.direction = ozmVector3(-0.3f, -0.8f, 0.5f);
        lights_.AddLight(ozmNewDeviceLight(d), true);
    }

    void Draw(ozmFrame* top)
    {
        ASSERT_EQ(device_->Clear(0, nullptr,
                                 gfx::D3DCLEAR_TARGET | gfx::D3DCLEAR_ZBUFFER | gfx::D3DCLEAR_STENCIL,
                                 0xFF0000FF, 1.0f, 0),
                  gfx::S_OK);
        ASSERT_TRUE(top->Update(nullptr));
        ASSERT_TRUE(renderer_.Flush());
    }

    // Where a world point lands on the screen.
    void ToPixel(const ozmVector3& p, int& x, int& y) const
    {
        ozmMatrix vp;
        vp.SetProduct(camera_.viewMatrix, camera_.projection);
        ozmVector3 c;
        vp.TransformCoord(c, p);
        x = static_cast<int>((c.x * 0.5f + 0.5f) * kWidth);
        y = static_cast<int>((0.5f - c.y * 0.5f) * kHeight);
    }

    // The back buffer, read once after drawing (BGRA, top row first).
    void ReadFrame() { frame_ = headless_.ReadAll(); }

    Rgb Pixel(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || frame_.empty())
            return Rgb{-1, -1, -1};
        const uint8_t* p = &frame_[(static_cast<size_t>(y) * kWidth + x) * 4];
        return Rgb{p[2], p[1], p[0]};
    }

    // Samples a 40 x 40 grid over the parallelogram origin + s * across + t * down (s and t
    // between 0.05 and 0.95) and counts the samples that are clearly red, clearly dark blue (the
    // texture's blue, not the background's) and the background's.
    struct Counts {
        int red = 0, blue = 0, background = 0;
    };
    Counts CountColours(const ozmVector3& origin, const ozmVector3& across, const ozmVector3& down) const
    {
        Counts c;
        for (int i = 0; i < 40; ++i)
            for (int j = 0; j < 40; ++j) {
                // Kept off the edges, where a sample may round onto the next pixel.
                const float s = 0.05f + 0.9f * (static_cast<float>(i) + 0.5f) / 40;
                const float t = 0.05f + 0.9f * (static_cast<float>(j) + 0.5f) / 40;
                int x = 0, y = 0;
                ToPixel(origin + across * s + down * t, x, y);
                const Rgb p = Pixel(x, y);
                const bool background = p.r < 10 && p.g < 10 && p.b > 200;
                c.background += background;
                c.red += p.r > 40 && p.r > 3 * p.g && p.r > 3 * p.b;
                c.blue += !background && p.b > 40 && p.b > 3 * p.r && p.b > 3 * p.g;
            }
        return c;
    }

    zmtest::ReportWatcher watcher_;
    zmtest::HeadlessDevice headless_;
    std::unique_ptr<zmtest::EngineDeviceBinding> binding_;
    gfx::Device* device_ = nullptr; // the headless one
    ozmMaterialServices savedServices_;
    std::unique_ptr<ozmTextureManager> manager_;
    ozmRendererDX9 renderer_;
    ozmCamera camera_;
    ozmLightManager lights_;
    std::vector<uint8_t> frame_;
};

TEST_F(XModelOnDevice, TexturedCubeStandsTheRightWayUpWithItsOutsideShown)
{
    XTEST_NEED_MODEL_FILES();
    xtest::FilePtr file = xtest::BuildFromBytes(xtest::ReadModelFile("kwxport_test_cubewithvcolors.x"));
    ASSERT_TRUE(file);
    // Every face's texture was found in the model's folder.
    for (ozmSceneMesh* mesh : xtest::Meshes(file->topFrame)) {
        const ozmMaterial* material = static_cast<ozmMeshBase*>(mesh)->GetMaterial();
        EXPECT_NE(material->GetStageTexture(OZM_STAGE_DIFFUSE), nullptr)
            << material->GetStageName(OZM_STAGE_DIFFUSE);
    }
    ASSERT_TRUE(file->PlayClip(0, 0.0f));

    // The cube's vertices span y 0 to 0.98 in the file; the frame's matrix moves them down by
    // 0.49, once, when they are drawn.
    const float half = 0.492126f;
    const float fileTop = 2 * half;
    const float top = fileTop - half;
    const float bottom = top - 2 * half;
    const float middle = (top + bottom) / 2;
    LookFrom(ozmVector3(0.3f, 0.9f, -1.6f), ozmVector3(0, middle, 0));
    LightFromAbove();
    Draw(file->topFrame);
    ReadFrame();
    headless_.SavePng("x_kwxport_cube", "load");

    // The top face shows above the front face; the faces cover their parts of the picture
    // (their outsides face the camera) and the blue background lies around them.
    int upperX = 0, upperY = 0, frontX = 0, frontY = 0;
    ToPixel(ozmVector3(0, top, 0), upperX, upperY);
    ToPixel(ozmVector3(0, middle, -half), frontX, frontY);
    EXPECT_LT(upperY, frontY) << "the top face is above the front face on the screen";
    const ozmVector3 right(2 * half, 0, 0), downward(0, -2 * half, 0), forward(0, 0, 2 * half);
    EXPECT_EQ(CountColours(ozmVector3(-half, top, -half), right, forward).background, 0)
        << "the top face is drawn";
    EXPECT_EQ(CountColours(ozmVector3(-half, top, -half), right, downward).background, 0)
        << "the front face is drawn";
    const Rgb corner = Pixel(2, kHeight - 3);
    EXPECT_TRUE(corner.r < 10 && corner.g < 10 && corner.b > 200) << "background in the corner";

    // The front face's picture reads the right way: the red "UP" in its upper left quarter,
    // the blue "DOWN" in its lower right quarter.
    const Counts upperLeft = CountColours(ozmVector3(-half, top, -half), right * 0.5f, downward * 0.5f);
    EXPECT_GT(upperLeft.red, 0) << "\"UP\" in the upper left";
    EXPECT_EQ(upperLeft.blue, 0);
    const Counts lowerRight = CountColours(ozmVector3(0, middle, -half), right * 0.5f, downward * 0.5f);
    EXPECT_GT(lowerRight.blue, 0) << "\"DOWN\" in the lower right";
    EXPECT_EQ(lowerRight.red, 0);
}

} // namespace

// .X models built into engine files and drawn on the headless device: the textured cube of
// assimp-testmodels from another exporter, and shapes with hard edges and a smooth one written
// as a .X text file and loaded by its name, whose normals reach the device as the file gave them.
#include "engine/core/ozmcamera.h"
#include "engine/core/ozmfile.h"
#include "engine/load/ozmimagefile.h"
#include "engine/load/ozmloader.h"
#include "engine/load/ozmxreader.h"
#include "engine/load/ozmxwriter.h"
#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/material/ozmtexturemanager.h"
#include "engine/render/mesh/ozmlight.h"
#include "engine/render/mesh/ozmlightmanager.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "engine/render/texture/ozmtexturebase.h"
#include "testsupport/enginedevice.h"
#include "testsupport/reportwatcher.h"
#include "testsupport/testsupport.h"
#include "xfiletestsupport.h"
#include "xtestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <set>
#include <string>

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 192;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// The angle between two directions in degrees (180 when either has no length).
float DegreesBetween(const ozmVector3& a, const ozmVector3& b)
{
    const float la = a.Length(), lb = b.Length();
    if (la == 0.0f || lb == 0.0f)
        return 180.0f;
    return std::acos(std::clamp(Vec3Dot(a, b) / (la * lb), -1.0f, 1.0f)) * 180.0f / 3.14159265f;
}

// What the device was given: each vertex's position and normal in the mesh's device buffer.
std::vector<xtest::XCorner> DeviceVertices(ozmMesh* mesh)
{
    std::vector<xtest::XCorner> out;
    ozmVertexBufferDX9* vb = mesh->GetVertexBuffer();
    if (!vb->DeviceBuffer()) {
        ADD_FAILURE() << "the mesh has no device buffer";
        return out;
    }
    uint8_t* locked = vb->Lock(0, nullptr);
    for (int v = 0; locked && v < vb->vertexCount; ++v) {
        const auto* p = reinterpret_cast<const float*>(vb->DevicePosition(locked, v));
        const auto* n = reinterpret_cast<const float*>(vb->DeviceNormal(locked, v));
        if (!p || !n) {
            ADD_FAILURE() << "the device layout lacks positions or normals";
            break;
        }
        out.push_back({ozmVector3(p[0], p[1], p[2]), ozmVector3(n[0], n[1], n[2])});
    }
    if (locked)
        vb->Unlock(0);
    return out;
}

// The frame's one mesh; null when it has none or more than one.
ozmMesh* OnlyMesh(ozmFile* file, const char* frameName)
{
    ozmFrame* frame = file->FindFrame(frameName);
    if (!frame || frame->GetMesh(1))
        return nullptr;
    return dynamic_cast<ozmMesh*>(frame->GetMesh(0));
}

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

    // The shapes of xtest::MakeEdgeShapes written as a .X text file and loaded by the file's
    // name; written holds the model as read back from that text.
    xtest::FilePtr LoadEdgeShapes(ozmXModel& written)
    {
        const std::string text = WriteXText(xtest::MakeEdgeShapes());
        const std::string path = dir_ / "shapes.x";
        zmtest::WriteBytes(path, text.data(), text.size());
        if (!ReadXModel(reinterpret_cast<const uint8_t*>(text.data()), text.size(), written))
            return nullptr;
        return xtest::FilePtr(loader_.Load(path.c_str(), 0));
    }

    // The shapes from the front and a little above, lit as the cube.
    void DrawEdgeShapes(ozmFrame* top)
    {
        LookFrom(ozmVector3(0, 1.6f, -5), ozmVector3(0, 0, 0));
        LightFromAbove();
        Draw(top);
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
    zmtest::TempDir dir_;
    ozmLoader loader_;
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

TEST_F(XModelOnDevice, HardEdgesKeepTheFileNormalsOnTheDevice)
{
    ozmXModel written;
    xtest::FilePtr file = LoadEdgeShapes(written);
    ASSERT_TRUE(file);
    DrawEdgeShapes(file->topFrame); // the device buffers are filled when first drawn
    for (const char* name : {"Plate", "Cylinder"}) {
        SCOPED_TRACE(name);
        const ozmXFrame* source = written.FindFrame(name);
        ASSERT_TRUE(source && source->meshes.size() == 1u);
        const std::vector<xtest::XCorner> corners = xtest::FanCorners(source->meshes[0]);
        ozmMesh* mesh = OnlyMesh(file.get(), name);
        ASSERT_NE(mesh, nullptr) << "the frame's meshes of one material merge into one";
        const std::vector<xtest::XCorner> device = DeviceVertices(mesh);
        const ozmIndexBuffer* ib = mesh->GetIndexBuffer();
        ASSERT_EQ(static_cast<size_t>(ib->indexCount), corners.size());

        // Each triangle corner drawn where the file puts it, with the file's normal at unit
        // length; the worst one is named.
        int astray = 0;
        float worst = 0.0f;
        size_t worstCorner = 0;
        std::set<std::array<float, 6>> distinct; // the file's places with their normals
        for (size_t k = 0; k < corners.size(); ++k) {
            ASSERT_LT(ib->indices[k], device.size());
            const xtest::XCorner& drawn = device[ib->indices[k]];
            const xtest::XCorner& want = corners[k];
            EXPECT_TRUE(drawn.position.Equals(want.position, 1e-6f)) << "corner " << k;
            const float off = std::max(DegreesBetween(drawn.normal, want.normal),
                                       std::fabs(drawn.normal.Length() - 1.0f) > 1e-3f ? 180.0f : 0.0f);
            if (off > 1.0f)
                ++astray;
            if (off > worst) {
                worst = off;
                worstCorner = k;
            }
            distinct.insert({want.position.x, want.position.y, want.position.z, want.normal.x, want.normal.y,
                             want.normal.z});
        }
        const xtest::XCorner& bad = device[ib->indices[worstCorner]];
        EXPECT_EQ(astray, 0) << " of " << corners.size()
                             << " corners are more than 1 degree off or not of unit "
                             << "length; corner " << worstCorner << " by " << worst
                             << " degrees, drawn with (" << bad.normal.x << ", " << bad.normal.y << ", "
                             << bad.normal.z << ") for (" << corners[worstCorner].normal.x << ", "
                             << corners[worstCorner].normal.y << ", " << corners[worstCorner].normal.z << ")";
        // Nothing is split further either: one vertex for every place and normal of the file.
        EXPECT_EQ(device.size(), distinct.size());
    }
}

TEST_F(XModelOnDevice, SmoothSphereWeldsItsCornersAsBeforeAtUnitLength)
{
    ozmXModel written;
    xtest::FilePtr file = LoadEdgeShapes(written);
    ASSERT_TRUE(file);
    DrawEdgeShapes(file->topFrame);
    const ozmXFrame* source = written.FindFrame("Sphere");
    ASSERT_TRUE(source && source->meshes.size() == 1u);
    const ozmXMesh& sphere = source->meshes[0];

    // Every face has vertices of its own; corners equal in place and texture coordinates (their
    // normals a few degrees apart) weld into one vertex each, as they did before normals were
    // compared.
    std::set<std::array<uint32_t, 5>> places;
    for (size_t v = 0; v < sphere.positions.size(); ++v) {
        const ozmVector3& p = sphere.positions[v];
        places.insert({std::bit_cast<uint32_t>(p.x), std::bit_cast<uint32_t>(p.y),
                       std::bit_cast<uint32_t>(p.z), std::bit_cast<uint32_t>(sphere.texCoords[2 * v]),
                       std::bit_cast<uint32_t>(sphere.texCoords[2 * v + 1])});
    }
    ASSERT_LT(places.size(), sphere.positions.size()) << "the file repeats its corners";
    ozmMesh* mesh = OnlyMesh(file.get(), "Sphere");
    ASSERT_NE(mesh, nullptr);
    const std::vector<xtest::XCorner> device = DeviceVertices(mesh);
    EXPECT_EQ(device.size(), places.size());

    // A welded vertex takes its corners' mean direction, at unit length: close to the sphere's
    // own normal there (each corner is 3 degrees off it, toward its face's middle).
    for (size_t v = 0; v < device.size(); ++v) {
        EXPECT_NEAR(device[v].normal.Length(), 1.0f, 1e-4f) << "vertex " << v;
        ozmVector3 outward = device[v].position;
        EXPECT_LE(DegreesBetween(device[v].normal, outward.Normalize()), 3.5f) << "vertex " << v;
    }
}

TEST_F(XModelOnDevice, HardEdgedShapesAreLitAsTheirFacesTurn)
{
    ozmXModel written;
    xtest::FilePtr file = LoadEdgeShapes(written);
    ASSERT_TRUE(file);
    DrawEdgeShapes(file->topFrame);
    ReadFrame();
    headless_.SavePng("x_hard_edges", "load");

    // Places on faces of one normal each (the plate left at x -1.6, the cylinder in the middle):
    // each is as bright as the white material's 0.8 of the light falling on its face.
    struct Spot {
        const char* name;
        ozmVector3 point, normal;
    };
    const Spot spots[] = {
        {"the plate's middle", {-1.6f, 0, 0}, {0, 0, -1}},
        {"the plate by its upper right corner", {-1.1f, 0.5f, 0}, {0, 0, -1}},
        {"the plate by its lower left corner", {-2.1f, -0.5f, 0}, {0, 0, -1}},
        {"the cylinder's top by the front of its rim", {0, 0.5f, -0.5f}, {0, 1, 0}},
        {"the cylinder's top by the left of its rim", {-0.5f, 0.5f, 0}, {0, 1, 0}},
        {"the cylinder's top by the right of its rim", {0.5f, 0.5f, 0}, {0, 1, 0}},
        {"the cylinder's side facing the camera", {0, 0, -0.6f}, {0, 0, -1}},
    };
    ozmVector3 toLight(0.3f, 0.8f, -0.5f);
    toLight.Normalize();
    for (const Spot& spot : spots) {
        SCOPED_TRACE(spot.name);
        int x = 0, y = 0;
        ToPixel(spot.point, x, y);
        const Rgb p = Pixel(x, y);
        const float want = 255.0f * 0.8f * std::max(0.0f, Vec3Dot(spot.normal, toLight));
        EXPECT_NEAR(p.r, want, 10.0f) << "at pixel " << x << ", " << y;
        EXPECT_NEAR(p.g, want, 10.0f) << "at pixel " << x << ", " << y;
        EXPECT_NEAR(p.b, want, 10.0f) << "at pixel " << x << ", " << y;
    }
}

} // namespace

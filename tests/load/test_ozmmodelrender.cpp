// A loaded, skinned two-material figure drawn on the headless device: the red body and the
// blue head show where the file put them, and move with the animated hips.
#include "load/imagetestutil.h"
#include "load/modeltestsupport.h"
#include "testsupport/enginedevice.h"
#include "testsupport/testsupport.h"

#include "engine/core/ozmcamera.h"
#include "engine/core/ozmfile.h"
#include "engine/load/ozmimagefile.h"
#include "engine/load/ozmloader.h"
#include "engine/load/ozmmodelwriter.h"
#include "engine/load/ozmtgawriter.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/material/ozmtexturemanager.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/queue/ozmrenderqueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <memory>
#include <string>

using namespace zmtest;

namespace {

// A mesh node under Figure whose records are named after prefix: "<prefix>Group",
// "<prefix>_Vertex", "<prefix>_Index" and "<prefix>Skin".
ozmNamed<ozmNodeData> SkinnedMeshNode(const char* name, const std::string& prefix)
{
    ozmNamed<ozmNodeData> node{name, {}};
    node.data.parent = "Figure";
    node.data.materialGroup = prefix + "Group";
    node.data.vertexSet = prefix + "_Vertex";
    node.data.indexList = prefix + "_Index";
    node.data.skinning = prefix + "Skin";
    return node;
}

// Body vertices 0-3 (a rectangle 2 wide from y -1.5 to 0.5) move with Hips, head vertices
// 4-7 (from y 0.9 to 1.5) with Head; clip 0 moves Hips 1 to the right over ten frames.
ozmModelDesc MakeFigure()
{
    ozmModelDesc d;
    ozmMaterialData red, blue;
    for (ozmMaterialData* m : {&red, &blue}) {
        for (int i = 0; i < 3; ++i)
            m->diffuse[i] = m->ambient[i] = 0.0f;
        m->factor = 1.0f;
    }
    red.emissive[0] = red.emissive[3] = 1.0f;
    blue.emissive[2] = blue.emissive[3] = 1.0f;
    d.materials = {{"red", red}, {"blue", blue}};
    d.materialGroups = {{"figureGroup", {{{2, "red"}, {2, "blue"}}}}};

    ozmVertexSetData v;
    v.format = 0x3;
    v.vertexCount = 8;
    const float corners[8][2] = {{-1, -1.5f},   {-1, 0.5f},    {1, 0.5f},    {1, -1.5f},
                                 {-0.5f, 0.9f}, {-0.5f, 1.5f}, {0.5f, 1.5f}, {0.5f, 0.9f}};
    for (const auto& c : corners)
        v.values.insert(v.values.end(), {c[0], c[1], 0.0f, 0.0f, 0.0f, -1.0f});
    d.vertexSets = {{"figure_Vertex", v}};
    d.indexLists = {{"figure_Index", {{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}, false}}};

    ozmSkinRecord skin;
    skin.boneNames = {"Hips", "Head"};
    skin.vertexCount = 8;
    skin.maxInfluences = 1;
    for (int i = 0; i < 8; ++i) {
        skin.influenceCounts.push_back(1);
        skin.boneIndices.push_back(i < 4 ? 0 : 1);
        skin.weights.push_back(1.0f);
    }
    d.skinnings = {{"figureSkin", {false, 0, {skin}}}};

    ozmKeyListData walk;
    for (float t : {0.0f, 10.0f}) {
        ozmKeyData k;
        k.time = t;
        k.value[0] = t / 10.0f;
        walk.keys.push_back(k);
    }
    d.keyLists[OZM_KEYS_POS] = {{"walk", walk}};

    d.nodes.push_back({"Figure", {}});
    ozmNamed<ozmNodeData> hips{"Hips", {}};
    hips.data.parent = "Figure";
    hips.data.posKeys = "walk";
    d.nodes.push_back(hips);
    ozmNamed<ozmNodeData> head{"Head", {}};
    head.data.parent = "Hips";
    d.nodes.push_back(head);
    d.nodes.push_back(SkinnedMeshNode("Body", "figure"));

    ozmAnimParams clip;
    clip.rangeStart = 1.0f;
    clip.rangeEnd = 10.0f;
    clip.stopTime = FLT_MAX;
    d.clips.push_back(clip);
    return d;
}

// A red band from x -2 to 2 and y -0.4 to 0.4 along a chain of four bones one apart (Root at
// x -2, then B1, B2, B3), its columns of vertices half a unit apart. Column c has 1 + c % 4
// influences: its nearest bones, strongest first. Triangles join columns of other influence
// counts, so they join vertices of several palettes.
ozmModelDesc MakeBand()
{
    ozmModelDesc d;
    ozmMaterialData red;
    for (int i = 0; i < 3; ++i)
        red.diffuse[i] = red.ambient[i] = 0.0f;
    red.emissive[0] = red.emissive[3] = 1.0f;
    red.factor = 1.0f;
    d.materials = {{"red", red}};
    constexpr int kColumns = 9;
    d.materialGroups = {{"bandGroup", {{{2 * (kColumns - 1), "red"}}}}};
    ozmVertexSetData v;
    v.format = 0x3;
    v.vertexCount = 2 * kColumns;
    ozmSkinRecord skin;
    skin.boneNames = {"Root", "B1", "B2", "B3"};
    skin.vertexCount = v.vertexCount;
    skin.maxInfluences = 4;
    const float strength[4] = {0.4f, 0.3f, 0.2f, 0.1f};
    for (int c = 0; c < kColumns; ++c) {
        const float x = -2.0f + 0.5f * static_cast<float>(c);
        const int nearest = std::min(c / 2, 3);
        const int order[4] = {nearest, nearest < 3 ? nearest + 1 : 2, nearest > 0 ? nearest - 1 : 2,
                              nearest < 2    ? nearest + 2
                              : nearest == 2 ? 0
                                             : 1};
        const int count = 1 + c % 4;
        float total = 0.0f;
        for (int k = 0; k < count; ++k)
            total += strength[k];
        for (float y : {-0.4f, 0.4f}) {
            v.values.insert(v.values.end(), {x, y, 0.0f, 0.0f, 0.0f, -1.0f});
            skin.influenceCounts.push_back(static_cast<uint16_t>(count));
            for (int k = 0; k < count; ++k) {
                skin.boneIndices.push_back(order[k]);
                skin.weights.push_back(strength[k] / total);
            }
        }
    }
    d.vertexSets = {{"band_Vertex", v}};
    ozmIndexListData triangles;
    for (int c = 0; c + 1 < kColumns; ++c) {
        const auto a = static_cast<uint32_t>(2 * c), b = a + 2;
        triangles.indices.insert(triangles.indices.end(), {a, a + 1, b + 1, a, b + 1, b});
    }
    d.indexLists = {{"band_Index", triangles}};
    d.skinnings = {{"bandSkin", {false, 0, {skin}}}};

    d.nodes.push_back({"Figure", {}});
    const char* parents[4] = {"Figure", "Root", "B1", "B2"};
    for (int b = 0; b < 4; ++b) {
        ozmNamed<ozmNodeData> bone{skin.boneNames[static_cast<size_t>(b)], {}};
        bone.data.parent = parents[b];
        bone.data.position[0] = b == 0 ? -2.0f : 1.0f;
        d.nodes.push_back(bone);
    }
    d.nodes.push_back(SkinnedMeshNode("Band", "band"));
    return d;
}

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0x000000;

// Each channel within 8 of the wanted one.
::testing::AssertionResult Near(uint32_t got, uint32_t want)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 8)
            return ::testing::AssertionFailure() << std::hex << "got " << got << ", want " << want;
    return ::testing::AssertionSuccess();
}

// One quad from x -1 to 1, y -1 to 1, showing the whole of paint.tga.
ozmModelDesc MakePaintedQuad()
{
    ozmModelDesc d;
    ozmMaterialData paint;
    paint.textures[0] = "paint.tga";
    for (int i = 0; i < 3; ++i)
        paint.emissive[i] = 1.0f; // full light whatever the lights: the texture's own colours
    paint.factor = 1.0f;
    d.materials = {{"paint", paint}};
    d.materialGroups = {{"paintGroup", {{{2, "paint"}}}}};
    ozmVertexSetData v;
    v.format = 0x103;
    v.vertexCount = 4;
    const float corners[4][4] = {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, 1, 1, 0}, {1, -1, 1, 1}}; // x y u v
    for (const auto& c : corners)
        v.values.insert(v.values.end(), {c[0], c[1], 0.0f, 0.0f, 0.0f, -1.0f, c[2], c[3]});
    d.vertexSets = {{"quad_Vertex", v}};
    d.indexLists = {{"quad_Index", {{0, 1, 2, 0, 2, 3}, false}}};
    ozmNamed<ozmNodeData> quad{"Quad", {}};
    quad.data.materialGroup = "paintGroup";
    quad.data.vertexSet = "quad_Vertex";
    quad.data.indexList = "quad_Index";
    d.nodes.push_back(quad);
    return d;
}

class ModelRender : public zmtest::EngineDeviceTest {
protected:
    ozmEngineCore engine_; // textures upload only with an engine
    void SetUp() override
    {
        zmtest::EngineDeviceTest::SetUp();
        ozmGetMeshSettings().renderer = &renderer;
        camera.viewMatrix.SetLookAt(ozmVector3(0, 0, -5), ozmVector3(0, 0, 0), ozmVector3(0, 1, 0));
        camera.projection.SetPerspective(0.1f, 100.0f, 1.0f, static_cast<float>(kWidth) / kHeight);
        engine_.currentCamera = &camera;
        engine_.modelCache = &loader;
        SetViewProjection(&camera.viewMatrix, &camera.projection);
    }
    void TearDown() override
    {
        ozmSetTextureManager(nullptr);
        textures_.reset();
        ozmGetMaterialServices() = savedServices_;
        ozmGetMeshSettings().renderer = nullptr;
        ozmGetMeshSettings().softwareSkinning = ozmMeshSettings{}.softwareSkinning;
        ozmGetMeshSettings().devicePaletteSize = 0;
        engine_.currentCamera = nullptr;
        zmtest::EngineDeviceTest::TearDown();
    }
    // The engine's texture manager, looking in the test's folder.
    void UseTextureManager()
    {
        savedServices_ = ozmGetMaterialServices();
        ozmGetTextureEnvironment().textureFolder = dir.Path();
        ozmRegisterStandardImageReaders();
        ozmGetMaterialServices().hasEngine = true;
        textures_ = std::make_unique<ozmTextureManager>();
        ozmSetTextureManager(textures_.get());
    }
    void Draw(ozmFile* file, const char* picture)
    {
        ASSERT_EQ(
            device_->Clear(0, nullptr, gfx::D3DCLEAR_TARGET | gfx::D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0),
            gfx::S_OK);
        ASSERT_TRUE(file->topFrame->Update(nullptr));
        ASSERT_TRUE(renderer.Flush());
        SavePng(picture);
        pixels_ = ReadAll();
    }
    uint32_t At(int x, int y) { return RgbAt(pixels_, x, y); }

    ozmRendererDX9 renderer;
    ozmCamera camera;
    ozmLoader loader;
    TempDir dir;
    std::vector<uint8_t> pixels_;
    std::unique_ptr<ozmTextureManager> textures_;
    ozmMaterialServices savedServices_ = ozmGetMaterialServices();
};

TEST_F(ModelRender, LoadedFigureDrawsItsMaterialsWhereTheFilePutThem)
{
    const std::string path = dir / "figure.ozm";
    ASSERT_TRUE(ozmSaveModel(path, MakeFigure(), true));
    ozmFile* file = loader.Load(path.c_str(), 1);
    ASSERT_NE(file, nullptr);

    // The pose at the clip's first frame: body centred, head above it.
    file->PlayClip(0, 0.0f);
    file->topFrame->time = 1.0f;
    Draw(file, "loaded_figure");
    EXPECT_TRUE(Near(At(32, 28), kRed));   // body
    EXPECT_TRUE(Near(At(32, 14), kBlue));  // head
    EXPECT_TRUE(Near(At(32, 18), kBlack)); // the gap between them
    EXPECT_TRUE(Near(At(4, 4), kBlack));

    // At frame 10 the hips (and the head on them) stand 1 to the right, about 9 pixels: the
    // body's left edge passes x 27, its right edge x 45; the head covers x 40.
    file->topFrame->time = 10.0f;
    Draw(file, "loaded_figure_moved");
    EXPECT_TRUE(Near(At(27, 28), kBlack));
    EXPECT_TRUE(Near(At(45, 28), kRed));
    EXPECT_TRUE(Near(At(40, 14), kBlue));
    file->Release(true);
}

TEST_F(ModelRender, MaterialTexturesAreLoadedByTheirNames)
{
    UseTextureManager();
    // paint.tga: yellow on the left half, cyan on the right.
    auto image = imgtest::MakeImage(4, 4, [](int x, int) { return x < 2 ? 0xFFFFFF00u : 0xFF00FFFFu; });
    ASSERT_NE(image, nullptr);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ozmWriteTga(*image, {32, false, false}, bytes));
    WriteBytes(dir / "paint.tga", bytes.data(), bytes.size());
    const std::string path = dir / "quad.ozm";
    ASSERT_TRUE(ozmSaveModel(path, MakePaintedQuad(), false));
    ozmFile* file = loader.Load(path.c_str(), 1);
    ASSERT_NE(file, nullptr);

    auto* mesh = dynamic_cast<ozmMesh*>(file->topFrame->GetMesh(0));
    ASSERT_NE(mesh, nullptr);
    EXPECT_NE(mesh->GetMaterial()->GetStageTexture(OZM_STAGE_DIFFUSE), nullptr);
    Draw(file, "loaded_painted_quad");
    EXPECT_TRUE(Near(At(26, 24), 0xFFFF00));
    EXPECT_TRUE(Near(At(38, 24), 0x00FFFF));
    EXPECT_TRUE(Near(At(4, 24), kBlack));
    file->Release(true);
}

TEST_F(ModelRender, LoadedSkinDrawsAlikeBlendedByTheDeviceAndDeformedOnTheProcessor)
{
    const std::string path = dir / "band.ozm";
    ASSERT_TRUE(ozmSaveModel(path, MakeBand(), false));
    struct Way {
        const char* name;
        bool softwareSkinning;
        int32_t devicePaletteSize;
        bool deviceBlends, vertexProcessing;
        int reach; // how far (pixels) a pixel may be from its like in the processor's picture
    };
    // The processor's picture first; the device then holds every bone, or too few for the
    // merged palette (vertex processing blends the ranges into pretransformed vertices, which
    // may land half a pixel away).
    const Way ways[] = {{"processor", true, 256, false, false, 0},
                        {"device", false, 256, true, false, 0},
                        {"vertex_processing", false, 3, false, true, 1},
                        {"no_device_blending", false, 0, false, false, 0}};
    std::vector<uint8_t> reference;
    int figure = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ozmGetMeshSettings().softwareSkinning = way.softwareSkinning;
        ozmGetMeshSettings().devicePaletteSize = way.devicePaletteSize;
        ozmFile* file = loader.Load(path.c_str(), 0);
        ASSERT_NE(file, nullptr);
        file->topFrame->time = 1.0f;
        // Each bone turns a quarter of a right angle about its own start: the band curls up.
        for (const char* name : {"B1", "B2", "B3"}) {
            ozmFrame* bone = file->FindFrame(name);
            ASSERT_NE(bone, nullptr);
            ozmMatrix turn;
            turn.MakeRotationZ(0.3926991f);
            bone->localMatrix.SetProduct(turn, bone->localMatrix);
        }
        Draw(file, (std::string("loaded_band_") + way.name).c_str());
        auto* mesh = dynamic_cast<ozmMesh*>(file->FindFrame("Band")->GetMesh(0));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->deviceBlending, way.deviceBlends);
        EXPECT_EQ(mesh->GetVertexBuffer()->softwareProcessing, way.vertexProcessing);

        if (way.deviceBlends) {
            // What the device is given: each vertex's weights (the last one making up the sum)
            // and index bytes into the palette, which SetPaletteMatrices loads as world matrices
            // 0 to n-1, blend the vertex to where the processor's deformation puts it.
            ozmVertexBufferDX9* vb = mesh->GetVertexBuffer();
            ASSERT_EQ(mesh->skinning->palettes.size(), 1u);
            const ozmBonePalette* palette = mesh->skinning->palettes[0];
            std::vector<float> deformed(static_cast<size_t>(vb->vertexCount) * 3);
            ozmSkinTarget target{deformed.data(), nullptr, 12};
            mesh->skinning->Deform({vb->position, nullptr, vb->layoutStride}, target, vb->vertexCount, false,
                                   false);
            for (int v = 0; v < vb->vertexCount; ++v) {
                const uint8_t* index = vb->At(vb->weightIndex, v);
                ozmMatrix blend;
                std::fill(std::begin(blend.m), std::end(blend.m), 0.0f);
                float left = 1.0f;
                for (int k = 0; k < vb->WeightCount(); ++k) {
                    const float w = k + 1 < vb->WeightCount() ? *vb->At(vb->weights[k], v) : left;
                    left -= w;
                    ASSERT_LT(index[k], palette->bones.size());
                    const ozmMatrix& m = palette->bones[index[k]]->skinMatrix;
                    for (int i = 0; i < 16; ++i)
                        blend.m[i] += w * m.m[i];
                }
                const float* p = vb->At(vb->position, v);
                ozmVector3 out;
                blend.TransformCoord(out, ozmVector3(p[0], p[1], p[2]));
                EXPECT_NEAR(out.x, deformed[static_cast<size_t>(v) * 3], 1e-4f) << "vertex " << v;
                EXPECT_NEAR(out.y, deformed[static_cast<size_t>(v) * 3 + 1], 1e-4f) << "vertex " << v;
            }
        }

        if (reference.empty()) {
            reference = pixels_;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    figure += Near(At(x, y), kRed) ? 1 : 0;
            // Curled up: the right end rises well above the middle's height.
            EXPECT_GT(figure, 150) << "the band covers part of the picture";
            EXPECT_TRUE(Near(At(kWidth / 2 - 10, kHeight / 2 + 1), kRed));
        } else {
            // Rounding may move a few edge pixels (at most one in a hundred of the figure).
            int differing = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    bool alike = false;
                    for (int dy = -way.reach; dy <= way.reach; ++dy)
                        for (int dx = -way.reach; dx <= way.reach; ++dx) {
                            const int u = std::clamp(x + dx, 0, kWidth - 1),
                                      w = std::clamp(y + dy, 0, kHeight - 1);
                            alike = alike || Near(At(x, y), RgbAt(reference, u, w));
                        }
                    differing += alike ? 0 : 1;
                }
            EXPECT_LE(differing, figure / 100) << differing << " of " << figure << " differ";
        }
        file->Release(true);
        loader.Purge(); // the next way loads the file afresh
    }
}

} // namespace

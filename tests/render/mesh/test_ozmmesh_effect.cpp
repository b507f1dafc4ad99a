// Meshes and effects: a material naming an effect description makes the mesh load and bind its
// own effect, which then tints it through the queue; binding an effect merges the skinning
// palettes under its matrix limit, converts the vertices to its format and back.
#include "render/meshtestitems.h"
#include "testsupport/enginedevice.h"

#include "engine/core/ozmcamera.h"
#include "engine/core/ozmframe.h"
#include "engine/render/draw/ozmeffect.h"
#include "engine/render/draw/ozmeffectlist.h"
#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/gfx/gfxvertexformat.h"
#include "testsupport/reportwatcher.h"
#include "testsupport/testsupport.h"

#include <string>

using namespace gfx;

namespace {

// The shader text that SetUp writes as tint.glsl; every description below names that file on its
// first line, in the same directory.
const char* const kTintEffect = zmtest::kTintEffectText;

// Points the global mesh settings at this fixture's renderer and effect list, so that queued
// meshes flush through `renderer` and effects named by materials load into `effects`.
class MeshEffects : public zmtest::EngineDeviceTest {
protected:
    void SetUp() override
    {
        zmtest::EngineDeviceTest::SetUp();
        // These globals point at members, so TearDown must reset them before the members are
        // destroyed; otherwise a later test would reach a dead renderer.
        ozmGetMeshSettings().renderer = &renderer;
        ozmGetMeshSettings().effects = &effects;
        watcher.Engine().currentCamera = &camera;
        camera.viewMatrix.SetLookAt(ozmVector3(0, 0, -5), ozmVector3(0, 0, 0), ozmVector3(0, 1, 0));
        camera.projection.SetPerspective(0.1f, 100.0f, 1.0f, static_cast<float>(kWidth) / kHeight);
        SetViewProjection(&camera.viewMatrix, &camera.projection);
        // Written before any test builds a description, because loading an effect reads its shader
        // file.
        zmtest::WriteText(dir / "tint.glsl", kTintEffect);
    }
    void TearDown() override
    {
        ozmGetMeshSettings().renderer = nullptr;
        ozmGetMeshSettings().effects = nullptr;
        // Restores the default, since a test below turns processor skinning off and the setting
        // outlives the fixture.
        ozmGetMeshSettings().softwareSkinning = ozmMeshSettings{}.softwareSkinning;
        watcher.Engine().currentCamera = nullptr;
        zmtest::EngineDeviceTest::TearDown();
    }
    // Writes the description file and returns its full path; callers pass that path's `c_str()` as
    // an effect name.
    std::string Description(const std::string& name, const std::string& text)
    {
        zmtest::WriteText(dir / name, text);
        return dir / name;
    }
    // A square of side 2 facing the camera, red in its vertex colours.
    static ozmMesh* Square(uint32_t format)
    {
        // SetData sizes the buffer for 4 vertices of `format`; the component pointers checked
        // below are set only for components in that format.
        auto* vb = new ozmVertexBufferDX9;
        vb->SetData(format, 4, nullptr, 0, 0);
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        for (int v = 0; v < 4; ++v) {
            float* p = vb->At(vb->position, v);
            p[0] = corners[v][0], p[1] = corners[v][1], p[2] = 0;
            if (vb->color)
                *vb->At(vb->color, v) = 0xFFFF0000;
            if (vb->texture[0]) {
                // Texture coordinates copy the corner's x and y, so u grows along x and v along y,
                // which the tangent test relies on.
                vb->At(vb->texture[0], v)[0] = corners[v][0];
                vb->At(vb->texture[0], v)[1] = corners[v][1];
            }
            if (vb->normal)
                vb->At(vb->normal, v)[2] = -1.0f;
        }
        // Corners are 0 (-1,-1), 1 (-1,1), 2 (1,-1) and 3 (1,1); the two triangles share the edge
        // 1–2 and cover the whole square.
        return zmtest::NewMesh(vb, {0, 1, 2, 2, 1, 3}, nullptr);
    }

    zmtest::ReportWatcher watcher;
    zmtest::TempDir dir;
    ozmRendererDX9 renderer;
    ozmEffectList effects;
    ozmCamera camera;
};

TEST_F(MeshEffects, AMaterialsEffectIsLoadedByNameAndTintsTheMesh)
{
    // The format line names the components the effect wants, `world World 1` allows one world
    // matrix, and the constant sets the tint to blue with full alpha.
    const std::string tint = Description("tint.fxd", "tint.glsl\nformat position color\nworld World 1\n"
                                                     "viewproj ViewProj\nconstant float4 Tint 0 0 1 1\n");
    ozmMesh* mesh = Square(VF_POSITION | VF_COLOR);
    auto* material = new ozmWinMaterial;
    material->SetEffectName(tint.c_str());
    mesh->SetMaterial(material, false);
    // The effect is loaded and bound while the material is set: the list holds one effect, and the
    // vertex buffer now draws through a declaration.
    ASSERT_NE(mesh->effect, nullptr);
    EXPECT_EQ(effects.Count(), 1);
    EXPECT_TRUE(mesh->GetVertexBuffer()->useDeclaration);

    Clear(0xFF000000);
    ASSERT_TRUE(mesh->Queue(0));
    ASSERT_TRUE(renderer.Flush());
    SavePng("mesh_effect_by_name", "render");
    // The vertex colours are red, so blue at the centre shows that the effect drew the square;
    // pixel (2,2) lies outside the square and keeps the clear colour.
    EXPECT_TRUE(zmtest::Near(Pixel(kWidth / 2, kHeight / 2), zmtest::Rgb(0, 0, 255), 2))
        << "the effect's tint";
    EXPECT_TRUE(zmtest::Near(Pixel(2, 2), zmtest::Rgb(0, 0, 0), 2));

    // Another mesh with the same material loads an effect of its own.
    ozmMesh* second = Square(VF_POSITION | VF_COLOR);
    // The effect is not reused by name: each mesh binding the same material gets a distinct
    // effect, and the list count rises to 2.
    second->SetMaterial(material->Share(), false);
    ASSERT_NE(second->effect, nullptr);
    EXPECT_NE(second->effect, mesh->effect);
    EXPECT_EQ(effects.Count(), 2);

    // A material without an effect name drops the binding: the vertex colours show again.
    mesh->SetMaterial(new ozmWinMaterial, false);
    EXPECT_EQ(mesh->effect, nullptr);
    EXPECT_FALSE(mesh->GetVertexBuffer()->useDeclaration);
    Clear(0xFF000000);
    ASSERT_TRUE(mesh->Queue(0));
    ASSERT_TRUE(renderer.Flush());
    SavePng("mesh_effect_dropped", "render");
    EXPECT_TRUE(zmtest::Near(Pixel(kWidth / 2, kHeight / 2), zmtest::Rgb(255, 0, 0), 2));
    mesh->Release(true);
    second->Release(true);
    // No report was raised anywhere in the test, including by the second load and the unbinding.
    EXPECT_TRUE(watcher.Messages().empty());
}

TEST_F(MeshEffects, AnEffectThatFailsLeavesTheMeshToItsOwnColours)
{
    ozmMesh* mesh = Square(VF_POSITION | VF_COLOR);
    auto* material = new ozmWinMaterial;
    // The file does not exist, so loading fails and the mesh keeps no effect.
    material->SetEffectName((dir / "missing.fxd").c_str());
    mesh->SetMaterial(material, false);
    EXPECT_EQ(mesh->effect, nullptr);
    Clear(0xFF000000);
    ASSERT_TRUE(mesh->Queue(0));
    ASSERT_TRUE(renderer.Flush());
    EXPECT_TRUE(zmtest::Near(Pixel(kWidth / 2, kHeight / 2), zmtest::Rgb(255, 0, 0), 2));
    // Exactly one report for one failed load; the queue and the flush raise no further copy.
    EXPECT_EQ(watcher.Count("Effect not loaded"), 1);
    mesh->Release(true);
}

TEST_F(MeshEffects, BindingConvertsTheVerticesAndDroppingRestoresThem)
{
    // The effect asks for tangents, which the square's buffer lacks, so binding must add that
    // component.
    const std::string withTangents =
        Description("t.fxd", "tint.glsl\nformat position normal tangent texture1\n");
    ozmMesh* mesh = Square(VF_POSITION | VF_NORMAL | VF_TEXTURE1);
    ozmEffect* effect = effects.LoadEffect(withTangents.c_str());
    ASSERT_NE(effect, nullptr);
    // SetEffect converts the buffer to the effect's format in place; `vb` stays the same object,
    // and the check after the unbind relies on that.
    ASSERT_TRUE(mesh->SetEffect(effect));
    ozmVertexBufferDX9* vb = mesh->GetVertexBuffer();
    EXPECT_EQ(vb->format, static_cast<uint32_t>(VF_POSITION | VF_NORMAL | VF_TANGENT | VF_TEXTURE1));
    // u runs along x: the tangents were made for the new component.
    for (int v = 0; v < 4; ++v) {
        const float* t = vb->At(vb->tangent, v);
        EXPECT_NEAR(t[0], 1.0f, 1e-4f) << v;
        EXPECT_NEAR(t[1], 0.0f, 1e-4f) << v;
    }
    // Vertex 3 is corner (1,1), so its x must come through the conversion exactly, with zero
    // tolerance.
    EXPECT_NEAR(vb->At(vb->position, 3)[0], 1.0f, 0.0f) << "positions survive the conversion";

    // Unbinding converts back to the original format: the tangent is dropped and the texture
    // coordinate of corner 3 is still v = 1.
    ASSERT_TRUE(mesh->SetEffect(nullptr));
    EXPECT_EQ(vb->format, static_cast<uint32_t>(VF_POSITION | VF_NORMAL | VF_TEXTURE1));
    EXPECT_FALSE(vb->useDeclaration);
    EXPECT_NEAR(vb->At(vb->texture[0], 3)[1], 1.0f, 0.0f);
    mesh->Release(true);
}

TEST_F(MeshEffects, BindingMergesPalettesUnderTheEffectsMatrixLimit)
{
    // `matrices` is the effect's world-matrix limit; `palettes` is how many palettes remain after
    // binding.
    struct Case {
        int matrices;
        size_t palettes;
    };
    // Palettes {P, Q} and {Q, R} fit together under 3 matrices, not under 2.
    for (const Case c : {Case{3, 1}, Case{2, 2}}) {
        SCOPED_TRACE(c.matrices);
        ozmFrame* root = NewFrameArray(1);
        for (const char* name : {"P", "Q", "R"}) {
            ozmFrame* bone = NewFrameArray(1);
            bone->SetName(name);
            root->AddChild(bone);
        }
        ozmMesh* mesh = Square(VF_POSITION);
        root->AddMesh(mesh);
        auto* skin = new ozmSkinning;
        skin->SetOwner(mesh);
        const std::vector<std::string> names{"P", "Q", "R"};
        // Vertices 0 and 1 lean on P and Q, vertices 2 and 3 on Q and R; the indices are positions
        // in `names`. This builds palettes {P, Q} and {Q, R}.
        for (int v = 0; v < 4; ++v)
            ASSERT_TRUE(v < 2 ? skin->AddVertex(v, names, {0, 1}, {0.5f, 0.5f}, true)
                              : skin->AddVertex(v, names, {1, 2}, {0.25f, 0.75f}, true));
        // One triangle is set per palette, so a merge must add the counts: the single merged
        // palette reports 2.
        skin->palettes[0]->primitiveCount = 1;
        skin->palettes[1]->primitiveCount = 1;
        mesh->SetSkinning(skin, false);
        ASSERT_EQ(skin->palettes.size(), 2u);

        const std::string text = "tint.glsl\nformat position weight2 weightindex\nworld World " +
                                 std::to_string(c.matrices) + "\n";
        ozmEffect* effect = effects.LoadEffect(Description("skin.fxd", text).c_str());
        ASSERT_NE(effect, nullptr);
        ASSERT_TRUE(mesh->SetEffect(effect));
        // Under 3 matrices the union {P, Q, R} fits in one palette; under 2 it does not, and both
        // palettes stay.
        ASSERT_EQ(skin->palettes.size(), c.palettes);
        ozmVertexBufferDX9* vb = mesh->GetVertexBuffer();
        EXPECT_EQ(vb->WeightCount(), 2) << "the effect's weights stay";
        // Vertex 2 leans 0.75 on R: slot 2 of the merged palette, slot 1 of its own.
        EXPECT_FLOAT_EQ(*vb->At(vb->weights[1], 2), 0.75f);
        EXPECT_EQ(vb->At(vb->weightIndex, 2)[1], c.palettes == 1 ? 2 : 1);
        if (c.palettes == 1) {
            EXPECT_EQ(skin->palettes[0]->primitiveCount, 2);
        }
        // Releasing the root also releases the mesh added to it and its bones.
        root->Release(true);
    }
}

} // namespace

namespace {

TEST_F(MeshEffects, WithoutProcessorSkinningEachPaletteRangeDrawsWithItsBone)
{
    // Three palettes of one bone each, every one a square at the same bind place; their bones
    // move them left, up and right. The middle palette has no triangles: it is skipped and the
    // last one still draws its own triangles.
    ozmGetMeshSettings().softwareSkinning = false;
    ozmFrame* root = NewFrameArray(1);
    const std::vector<std::string> names{"Left", "Up", "Right"};
    const float moves[3][2] = {{-1.5f, 0.0f}, {0.0f, 1.2f}, {1.5f, 0.0f}};
    for (int k = 0; k < 3; ++k) {
        ozmFrame* bone = NewFrameArray(1);
        bone->SetName(names[static_cast<size_t>(k)].c_str());
        root->AddChild(bone);
        // Each bone's skin matrix only translates, moving its square by the offset in `moves`.
        bone->skinMatrix.MakeTranslation(ozmVector3(moves[k][0], moves[k][1], 0.0f));
    }
    auto* vb = new ozmVertexBufferDX9;
    // Twelve vertices hold three copies of a 0.8-wide square; copy k uses vertices 4k to 4k+3.
    vb->SetData(VF_POSITION, 12, nullptr, 0, 0);
    const float corners[4][2] = {{-0.4f, -0.4f}, {-0.4f, 0.4f}, {0.4f, -0.4f}, {0.4f, 0.4f}};
    for (int v = 0; v < 12; ++v) {
        vb->At(vb->position, v)[0] = corners[v % 4][0];
        vb->At(vb->position, v)[1] = corners[v % 4][1];
    }
    // The indices use only copies 0 and 2 (vertices 0–3 and 8–11), so the middle copy is never
    // drawn.
    ozmMesh* mesh = zmtest::NewMesh(vb, {0, 1, 2, 2, 1, 3, 8, 9, 10, 10, 9, 11}, new ozmWinMaterial);
    root->AddMesh(mesh);
    auto* skin = new ozmSkinning;
    skin->SetOwner(mesh);
    for (int v = 0; v < 12; ++v)
        ASSERT_TRUE(skin->AddVertex(v, names, {v / 4}, {1.0f}, true));
    ASSERT_EQ(skin->palettes.size(), 3u);
    // Primitive counts match the index ranges: 2 triangles, then 0, then 2.
    const int32_t triangles[3] = {2, 0, 2};
    for (int k = 0; k < 3; ++k)
        skin->palettes[static_cast<size_t>(k)]->primitiveCount = triangles[k];
    mesh->SetSkinning(skin, true);

    ozmEffect* effect =
        effects.LoadEffect(Description("bones.fxd", "tint.glsl\nformat position\nworld World 1\n"
                                                    "viewproj ViewProj\nconstant float4 Tint 0 1 0 1\n")
                               .c_str());
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(mesh->SetEffect(effect));
    // With a limit of one matrix, no two one-bone palettes can merge.
    ASSERT_EQ(skin->palettes.size(), 3u) << "one matrix each: nothing merges";

    Clear(0xFF000000);
    ASSERT_TRUE(mesh->Queue(0));
    ASSERT_TRUE(renderer.Flush());
    SavePng("mesh_effect_palette_ranges", "render");
    // Projects a world point by view times projection and maps the result to pixels, flipping y
    // because rows run downward; for example, (0, 0) lands at the screen centre.
    auto at = [&](float x, float y) {
        ozmVector3 c;
        ozmMatrix vp;
        vp.SetProduct(camera.viewMatrix, camera.projection);
        vp.TransformCoord(c, ozmVector3(x, y, 0.0f));
        return Pixel(static_cast<int>((c.x * 0.5f + 0.5f) * kWidth),
                     static_cast<int>((0.5f - c.y * 0.5f) * kHeight));
    };
    EXPECT_TRUE(zmtest::Near(at(-1.5f, 0.0f), zmtest::Rgb(0, 255, 0), 2))
        << "the first range, moved by its bone";
    EXPECT_TRUE(zmtest::Near(at(1.5f, 0.0f), zmtest::Rgb(0, 255, 0), 2))
        << "the last range, moved by its bone";
    // Nothing is drawn where the Up bone would move its copy, and the origin stays dark because
    // every copy is moved off it.
    EXPECT_TRUE(zmtest::Near(at(0.0f, 1.2f), zmtest::Rgb(0, 0, 0), 2)) << "the range without triangles";
    EXPECT_TRUE(zmtest::Near(at(0.0f, 0.0f), zmtest::Rgb(0, 0, 0), 2)) << "nothing drawn at the bind place";
    root->Release(true);
}

} // namespace

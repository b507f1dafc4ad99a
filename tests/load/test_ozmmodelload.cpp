// Whole model loads: text and binary files written by the writers load through the loader into
// the same models, pose the same, and carry what the records said.
#include "load/assemblytestsupport.h"
#include "load/modeltestsupport.h"
#include "testsupport/reportwatcher.h"

#include "engine/core/ozmanimtrack.h"
#include "engine/core/ozmmorph.h"
#include "engine/core/ozmparticles.h"
#include "engine/load/ozmloader.h"
#include "engine/load/ozmmodelwriter.h"
#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/mesh/ozmmesh.h"

#include <gtest/gtest.h>

using namespace zmtest;

namespace {

class ModelLoad : public ::testing::Test {
protected:
    ModelLoad() { watch.Engine().modelCache = &loader; }
    ~ModelLoad() override
    {
        for (ozmFile* file : loaded)
            file->Release(true);
        ozmSetKeyStep(1);
    }
    // Loads path; the test fixture releases the model.
    ozmFile* Load(const std::string& path, uint32_t flags = 0)
    {
        ozmFile* file = loader.Load(path.c_str(), flags);
        if (file)
            loaded.push_back(file);
        return file;
    }
    ozmFile* LoadDesc(const std::string& name, const ozmModelDesc& desc, bool binary, uint32_t flags = 0)
    {
        return Load(SaveModel(dir, name, desc, binary), flags);
    }
    ozmMesh* MeshOf(ozmFile* file, const char* frame, int index)
    {
        ozmFrame* f = file->FindFrame(frame);
        return f ? dynamic_cast<ozmMesh*>(f->GetMesh(index)) : nullptr;
    }

    ReportWatcher watch;
    TempDir dir;
    ozmLoader loader;
    std::vector<ozmFile*> loaded;
};

std::vector<uint32_t> Indices(ozmMesh* mesh)
{
    ozmIndexBuffer* ib = mesh->GetIndexBuffer();
    return std::vector<uint32_t>(ib->indices, ib->indices + ib->indexCount);
}

TEST_F(ModelLoad, TextAndBinaryFormsLoadToTheSameModels)
{
    struct Case {
        const char* name;
        ozmModelDesc desc;
    };
    for (const Case& c :
         {Case{"character", MakeAssembledCharacterDesc()}, Case{"location", MakeLocationDesc()}}) {
        SCOPED_TRACE(c.name);
        ozmFile* text = LoadDesc(std::string(c.name) + ".ozm", c.desc, false);
        ozmFile* binary = LoadDesc(std::string(c.name) + "_b.ozm", c.desc, true);
        ASSERT_NE(text, nullptr);
        ASSERT_NE(binary, nullptr);
        EXPECT_EQ(DescribeModel(text), DescribeModel(binary));
        for (int clip = 0; clip < text->GetClipCount(); ++clip)
            for (float t : {0.0f, 3.5f, 9.0f, 17.0f})
                EXPECT_EQ(DescribePose(text, clip, t), DescribePose(binary, clip, t))
                    << "clip " << clip << " at " << t;
    }
    EXPECT_EQ(watch.Count("File Loading Aborted"), 0);
}

TEST_F(ModelLoad, CharacterTreeMeshesSkinsAndClips)
{
    ozmFile* file = LoadDesc("man.ozm", MakeAssembledCharacterDesc(), true);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->topFrame, nullptr);
    EXPECT_STREQ(file->topFrame->GetName(), "Character");
    EXPECT_EQ(file->GetName(), dir / "man.ozm");

    // Tree: Hips under Character, Spine and then Bone01's sister link under Hips, Head under
    // Spine.
    ozmFrame* hips = file->FindFrame("Hips");
    ASSERT_NE(hips, nullptr);
    EXPECT_EQ(hips->GetParent(), file->topFrame);
    EXPECT_EQ(file->FindFrame("Head")->GetParent(), file->FindFrame("Spine"));
    EXPECT_EQ(file->FindFrame("Spine")->GetParent(), hips);
    EXPECT_EQ(file->FindFrame("Bone01")->GetParent(), hips);
    ozmFrame* bone = file->FindFrame("Bone01"); // not animated: the record's position
    EXPECT_FLOAT_EQ(bone->position.x, 6.0f);    // the node helper puts the name length there
    EXPECT_FLOAT_EQ(bone->position.y, 0.5f);
    EXPECT_FLOAT_EQ(bone->position.z, -1.25f);

    // The clips of the file, and Hips' position list cut into two tracks at the separator.
    ASSERT_EQ(file->GetClipCount(), 2);
    EXPECT_EQ(file->GetClip(1)->fps, 24.0f);
    ASSERT_NE(hips->animSet, nullptr);
    EXPECT_EQ(hips->animSet->trackCount, 2);

    // Body: two materials over four vertices each; the second piece's indices start again
    // at 0 and its vertices are the source's 4 to 7.
    ozmMesh* first = MeshOf(file, "Body", 0);
    ozmMesh* second = MeshOf(file, "Body", 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(MeshOf(file, "Body", 2), nullptr);
    EXPECT_EQ(first->GetVertexBuffer()->vertexCount, 4);
    EXPECT_EQ(second->GetVertexBuffer()->vertexCount, 4);
    EXPECT_EQ(second->GetVertexBuffer()->firstModelVertex, 4);
    const ozmVertexSetData source = MakeVertices(0x103, 8, 1.0f);
    const float* p = second->GetVertexBuffer()->At(second->GetVertexBuffer()->position, 0);
    EXPECT_EQ(p[0], source.values[4 * 8 + 0]);
    EXPECT_EQ(p[1], source.values[4 * 8 + 1]);
    EXPECT_FLOAT_EQ(first->GetMaterial()->opacity, 0.25f);
    EXPECT_EQ(first->GetMaterial()->GetStageName(OZM_STAGE_DIFFUSE), "skin.png");
    EXPECT_FLOAT_EQ(second->GetMaterial()->diffuse[2], 0.9f);
    EXPECT_EQ(second->GetMaterial()->GetStageName(OZM_STAGE_BUMP), "cloth_bump.png");

    // Skins: the plain skin split over the pieces; each piece's palettes use the real bones.
    for (ozmMesh* mesh : {first, second}) {
        ASSERT_NE(mesh->skinning, nullptr);
        int vertices = 0;
        for (const ozmBonePalette* palette : mesh->skinning->palettes) {
            vertices += static_cast<int>(palette->vertices.size());
            for (const ozmFrame* bone : palette->bones) {
                ASSERT_NE(bone, nullptr);
                EXPECT_EQ(file->FindFrame(bone->GetName()), bone);
            }
        }
        EXPECT_EQ(vertices, 4);
    }
    // Arms: one formatted record per piece, each one palette of Spine and Head.
    for (int piece = 0; piece < 2; ++piece) {
        ozmMesh* arm = MeshOf(file, "Arms", piece);
        ASSERT_NE(arm, nullptr);
        ASSERT_NE(arm->skinning, nullptr);
        ASSERT_EQ(arm->skinning->palettes.size(), 1u);
        const ozmBonePalette* palette = arm->skinning->palettes[0];
        ASSERT_EQ(palette->bones.size(), 2u);
        EXPECT_EQ(palette->bones[0], file->FindFrame("Spine"));
        EXPECT_EQ(palette->bones[1], file->FindFrame("Head"));
        EXPECT_EQ(palette->influences, 2);
        EXPECT_EQ(Indices(arm), (std::vector<uint32_t>{0, 1, 1}));
    }
}

TEST_F(ModelLoad, CharacterAnimatesItsClips)
{
    ozmFile* file = LoadDesc("man.ozm", MakeAssembledCharacterDesc(), false);
    ASSERT_NE(file, nullptr);
    ozmFrame* hips = file->FindFrame("Hips");
    // Clip 0: Hips moves from (0, 0, 0) at frame 0 to (0, 1, 0) at frame 10.
    DescribePose(file, 0, 1.0f);
    const float y1 = hips->worldMatrix.m[13];
    DescribePose(file, 0, 10.0f);
    EXPECT_NEAR(hips->worldMatrix.m[13] - y1, 0.9f, 1e-4f);
    EXPECT_NEAR(hips->worldMatrix.m[12], 0.0f, 1e-4f);
    // Clip 1 plays the second track: from x 1 at frame 0 to x 2 at frame 20.
    DescribePose(file, 1, 1.0f);
    const float x1 = hips->worldMatrix.m[12];
    DescribePose(file, 1, 20.0f);
    EXPECT_NEAR(hips->worldMatrix.m[12] - x1, 0.95f, 1e-4f);
}

TEST_F(ModelLoad, LocationCamerasLightsParticlesStripsAndMorph)
{
    ozmFile* file = LoadDesc("place.ozm", MakeLocationDesc(), false);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->topFrame->GetName(), "Location");

    ASSERT_EQ(file->cameras.size(), 4u);
    EXPECT_EQ(file->cameras[0].mode, OZM_CAMERA_LOOK_AT);
    EXPECT_FLOAT_EQ(file->cameras[0].eye.x, 5.0f);
    EXPECT_EQ(file->cameras[1].eyeFrame, file->FindFrame("CamEye"));
    EXPECT_EQ(file->cameras[1].targetFrame, nullptr);
    EXPECT_TRUE(file->cameras[1].lookAlongEyeFrame);
    EXPECT_FLOAT_EQ(file->cameras[1].zFar, 500.0f);
    EXPECT_EQ(file->cameras[2].targetFrame, file->FindFrame("CamTarget"));
    EXPECT_EQ(file->cameras[2].trackA.KeyCount(), 2);
    EXPECT_EQ(file->cameras[3].trackB.KeyCount(), 3);

    ASSERT_EQ(file->lights.size(), 2u);
    EXPECT_EQ(file->lights[0].name, "sun");
    EXPECT_EQ(file->lights[0].type, 2);
    EXPECT_FLOAT_EQ(file->lights[0].direction.y, -1.0f);
    EXPECT_EQ(file->lights[0].diffuse[3], 0.0f);
    EXPECT_EQ(file->lights[0].specular[0], 1.0f);
    EXPECT_EQ(file->lights[1].name, "lamp");
    EXPECT_FALSE(file->lights[1].active);
    EXPECT_EQ(file->lights[1].bulbTextureName, "bulb.png");

    // The particle system is a node of the tree with its parameters.
    auto* fire = dynamic_cast<ozmParticleSystem*>(file->FindFrame("fire 2"));
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->GetParent(), file->topFrame);
    EXPECT_EQ(fire->params.count, -20);            // slot 0: 0 * 3 - 20
    EXPECT_FLOAT_EQ(fire->params.rates[0], 0.1f);  // slot 1
    EXPECT_FLOAT_EQ(fire->params.rates[5], -2.0f); // slot 6, an integer slot: 6 * 3 - 20
    EXPECT_FALSE(fire->params.rateGroupSwitch);    // slot 8: 8 % 2
    EXPECT_TRUE(fire->params.lastSwitch);          // slot 41: 41 % 2
    EXPECT_EQ(fire->params.link, 37 * 3 - 20);

    // House: two materials, 2 and 1 triangles; the wood piece starts at source vertex 4.
    ozmMesh* stone = MeshOf(file, "House", 0);
    ozmMesh* wood = MeshOf(file, "House", 1);
    ASSERT_NE(stone, nullptr);
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(Indices(stone), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(Indices(wood), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(wood->GetVertexBuffer()->firstModelVertex, 4);
    EXPECT_EQ(wood->GetMaterial()->effectName, "wood.fx");

    // Ground: a strip without its first index, a grey default material, the bone lists.
    ozmMesh* ground = MeshOf(file, "Ground", 0);
    ASSERT_NE(ground, nullptr);
    EXPECT_TRUE(ground->strip);
    EXPECT_EQ(Indices(ground), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(ground->GetMaterial()->diffuse[0], 0.5f);
    ozmFrame* groundFrame = file->FindFrame("Ground");
    ASSERT_NE(groundFrame->boneTables, nullptr);
    EXPECT_EQ(groundFrame->boneTables->count, 3);

    // Face: the morph of two targets, its channels and the water material's tracks.
    auto* morph = dynamic_cast<ozmMorph*>(file->FindFrame("Face")->morph);
    ASSERT_NE(morph, nullptr);
    EXPECT_EQ(morph->targets.size(), 2u);
    EXPECT_EQ(morph->channels.size(), 2u);
    EXPECT_EQ(MeshOf(file, "Pond", 0)->GetMaterial()->tracks[0].KeyCount(), 2);
}

TEST_F(ModelLoad, MorphMovesTheFaceAndShortTargetsAreIgnored)
{
    ozmFile* file = LoadDesc("place.ozm", MakeLocationDesc(), true);
    ASSERT_NE(file, nullptr);
    ozmFrame* face = file->FindFrame("Face");
    ozmMesh* mesh = MeshOf(file, "Face", 0);
    ASSERT_NE(mesh, nullptr);
    ozmVertexBufferDX9* vb = mesh->GetVertexBuffer();
    const float rest = vb->At(vb->position, 2)[0];
    // Channel at 10 blends smile (0.25) and frown (0.75): vertex 2 moves by their deltas.
    const ozmVertexSetData smile = MakeVertices(0x3, 4, 3.5f), frown = MakeVertices(0x3, 4, 2.5f);
    // As a frame update does once the meshes changed: the frame's meshes become the sources.
    auto* morph = dynamic_cast<ozmMorph*>(face->morph);
    ASSERT_NE(morph, nullptr);
    morph->ClearSources();
    morph->AddSource(mesh);
    morph->Build();
    morph->Apply(10.0f);
    const float moved = vb->At(vb->position, 2)[0];
    EXPECT_NEAR(moved - rest, 0.25f * smile.values[2 * 6] + 0.75f * frown.values[2 * 6], 1e-4f);

    // FacePacked's second target names a vertex set the file lacks: an empty target, which
    // moves nothing and is reported when the morph is built over a source.
    auto* packed = dynamic_cast<ozmMorph*>(file->FindFrame("FacePacked")->morph);
    ASSERT_NE(packed, nullptr);
    ASSERT_EQ(packed->targets.size(), 2u);
    EXPECT_EQ(packed->targets[1].vertexCount, 0);
    watch.Clear();
    packed->AddSource(mesh);
    packed->Build();
    EXPECT_EQ(watch.Messages().size(), 1u);
    EXPECT_TRUE(packed->targets[1].kept.empty());
    EXPECT_FALSE(packed->targets[0].kept.empty());
}

TEST_F(ModelLoad, KeyStepThinsTheLoadedTracks)
{
    // Times 1, 4, 6, 7, 8, 9, 10 with values off any straight line, so none is redundant.
    const ozmModelDesc d = MakeWalkKeysDesc();
    struct Case {
        int step;
        std::vector<float> times;
    };
    for (const Case& c : {Case{1, {1, 4, 6, 7, 8, 9, 10}}, Case{2, {1, 4, 7, 9}}, Case{3, {1, 4, 8}}})
        for (bool binary : {false, true}) {
            ozmSetKeyStep(c.step);
            ozmFile* file =
                LoadDesc("walk" + std::to_string(c.step) + (binary ? "b" : "t") + ".ozm", d, binary);
            ASSERT_NE(file, nullptr);
            ozmAnimTrack* track = file->topFrame->animSet ? file->topFrame->animSet->firstTrack : nullptr;
            ASSERT_NE(track, nullptr);
            std::vector<float> times;
            for (const auto& k : track->positionKeys)
                times.push_back(k.time);
            EXPECT_EQ(times, c.times) << "step " << c.step << (binary ? " binary" : " text");
        }
}

} // namespace

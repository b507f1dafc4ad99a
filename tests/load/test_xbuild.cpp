// .X models into the engine's files: frames, meshes, materials, animation and clips.
#include "engine/core/ozmfile.h"
#include "engine/load/ozmxanim.h"
#include "engine/load/ozmxbuild.h"
#include "engine/load/ozmxreader.h"
#include "engine/load/ozmxwriter.h"
#include "engine/render/mesh/ozmmesh.h"
#include "platform/gfx/gfxvertexformat.h"
#include "testsupport/reportwatcher.h"
#include "xfiletestsupport.h"
#include "xtestsupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

namespace {

using xtest::FilePtr;
using xtest::FrameDump;
using xtest::MeshDump;

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

FilePtr FromText(const std::string& text)
{
    return xtest::BuildFromBytes(Bytes(text));
}

const std::string kHeader = "xof 0303txt 0032\n";

ozmXModel StillModel()
{
    ozmXModel model = xtest::MakeTestModel();
    model.hasAnimSet = false;
    model.animSet = ozmXAnimSet();
    return model;
}

// Dumps without the animation counts, for comparing what both encodings share.
FrameDump WithoutTracks(FrameDump d)
{
    d.tracks = d.positionKeys = d.rotationKeys = 0;
    for (FrameDump& child : d.children)
        child = WithoutTracks(child);
    return d;
}

const FrameDump* Find(const FrameDump& d, const std::string& name)
{
    if (d.name == name)
        return &d;
    for (const FrameDump& child : d.children)
        if (const FrameDump* found = Find(child, name))
            return found;
    return nullptr;
}

void ExpectVertex(const MeshDump& mesh, int v, std::vector<float> want)
{
    const size_t width = mesh.vertices.size() / static_cast<size_t>(mesh.vertexCount);
    ASSERT_LT(static_cast<size_t>(v), static_cast<size_t>(mesh.vertexCount));
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(mesh.vertices[static_cast<size_t>(v) * width + i], want[i], 1e-6f)
            << "vertex " << v << " value " << i;
}

TEST(XBuild, OwnModelBuildsTheSameTreeFromTextAndBinary)
{
    const ozmXModel model = StillModel();
    FilePtr text = xtest::BuildFromBytes(Bytes(WriteXText(model)));
    FilePtr binary = xtest::BuildFromBytes(WriteXBinary(model));
    ASSERT_TRUE(text && binary);
    ASSERT_NE(text->topFrame, nullptr);
    ASSERT_NE(binary->topFrame, nullptr);
    const FrameDump t = xtest::Dump(text->topFrame);
    const FrameDump b = xtest::Dump(binary->topFrame);
    EXPECT_TRUE(WithoutTracks(t) == WithoutTracks(b)) << "frames, matrices, mesh buffers and materials agree";

    // The second top-level frame of the file became the top frame's last child.
    EXPECT_EQ(t.name, "Body");
    ASSERT_EQ(t.children.size(), 2u);
    EXPECT_EQ(t.children[0].name, "Arm");
    EXPECT_EQ(t.children[1].name, "Prop");
    ASSERT_EQ(t.children[0].children.size(), 1u);
    EXPECT_EQ(t.children[0].children[0].name, "Hand");
    EXPECT_EQ(text->topFrame->ownerFile, text.get());

    // Text files carry their animation; this one has none: one clip over nothing, and no
    // frame animated. Binary files get no clip here (the loader adds the default one).
    ASSERT_EQ(text->GetClipCount(), 1);
    EXPECT_EQ(text->clips[0].rangeEnd, 0.0f);
    EXPECT_EQ(binary->GetClipCount(), 0);
    EXPECT_EQ(Find(t, "Arm")->tracks, 0);
}

// The mesh of "Body" checked by hand: five vertices, a quad and a pentagon of material 0
// ("Red"), a triangle of material 2 ("12"); material 1 is used by no face.
TEST(XBuild, MeshesPerUsedMaterialWithFansInTheFrameSpace)
{
    FilePtr file = xtest::BuildFromBytes(WriteXBinary(StillModel()));
    ASSERT_TRUE(file);
    const FrameDump body = xtest::Dump(file->topFrame);
    ASSERT_EQ(body.meshes.size(), 2u);
    const MeshDump& red = body.meshes[0];
    const MeshDump& digits = body.meshes[1];

    EXPECT_EQ(red.format, static_cast<uint32_t>(gfx::VF_POSITION | gfx::VF_NORMAL | gfx::VF_TEXTURE1));
    EXPECT_EQ(red.vertexCount, 5);
    // The vertices stay as the file has them; Body keeps its matrix (x turned toward (0.8, 0.6),
    // moved by (0.1, 2, -3.25)) and places them when drawn.
    EXPECT_EQ(body.local,
              (std::vector<float>{0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 0.1f, 2.0f, -3.25f, 1}));
    ExpectVertex(red, 0, {0, 0, 0, 0, 0, -1, 0, 0});
    ExpectVertex(red, 1, {1, 0, 0, 0, 0, -1, 1, 0});
    ExpectVertex(red, 4, {0.5f, 0.5f, 1.0f / 3.0f, 0, 0.6f, 0.8f, 0.5f, 0.25f});
    const std::vector<uint32_t> fans = {0, 1, 2, 0, 2, 3, 4, 3, 2, 4, 2, 1, 4, 1, 0};
    EXPECT_EQ(red.indices, fans);
    const std::vector<float> redMaterial = {0.9f, 0.1f, 0.2f, 0.5f, 12.5f, 0, 0.3f, 0, 0, 0, 0.7f, 0, 0, 0};
    EXPECT_EQ(red.material, redMaterial);
    EXPECT_EQ(red.textureName, "textures/red.bmp");

    // The triangle (0, 3, 4) of material "12": its digits are a name, the power is 3.
    EXPECT_EQ(digits.vertexCount, 3);
    EXPECT_EQ(digits.indices, (std::vector<uint32_t>{0, 1, 2}));
    ExpectVertex(digits, 1, {0, 1, 0});
    EXPECT_EQ(digits.material[4], 3.0f);
    EXPECT_EQ(digits.textureName, "");

    // "Hand" has no texture coordinates: position and normal only.
    const FrameDump* hand = Find(body, "Hand");
    ASSERT_NE(hand, nullptr);
    ASSERT_EQ(hand->meshes.size(), 1u);
    EXPECT_EQ(hand->meshes[0].format, static_cast<uint32_t>(gfx::VF_POSITION | gfx::VF_NORMAL));
    ExpectVertex(hand->meshes[0], 2, {1, 0, 0, 0, 0, 0});

    // The box of the frame covers its meshes.
    EXPECT_TRUE(file->topFrame->box.valid);
}

// A binary file keeps the transforms of frames without meshes as one-key pose tracks.
TEST(XBuild, BinaryFramesWithoutMeshesKeepTheirTransformAsAPoseTrack)
{
    FilePtr file = xtest::BuildFromBytes(WriteXBinary(StillModel()));
    ASSERT_TRUE(file);
    ozmFrame* arm = file->FindFrame("Arm");
    ASSERT_NE(arm, nullptr);
    ASSERT_NE(arm->animSet, nullptr);
    ASSERT_EQ(arm->animSet->trackCount, 1);
    const ozmAnimTrack* track = arm->animSet->firstTrack;
    ASSERT_EQ(track->positionKeys.count, 1);
    EXPECT_EQ(track->positionKeys.keys[0].time, 0.0f);
    EXPECT_TRUE(track->positionKeys.keys[0].value.Equals({1, 2, 3}, 0.0f));
    EXPECT_FALSE(track->rotationKeys.HasBlock() && track->rotationKeys.count > 0) << "no rotation to keep";
    // Identity, or meshes of their own: nothing to keep.
    EXPECT_EQ(file->FindFrame("Prop")->animSet, nullptr);
    EXPECT_EQ(file->FindFrame("Body")->animSet, nullptr);

    // Posed, the track gives the frame its transform back.
    const ozmAnimParams defaultClip;
    file->AddClips(&defaultClip, 1);
    ASSERT_TRUE(file->PlayClip(0, 0.0f));
    file->EvaluatePose(0.0f, true);
    EXPECT_EQ(arm->localMatrix.m[12], 1.0f);
    EXPECT_EQ(arm->localMatrix.m[13], 2.0f);
    EXPECT_EQ(arm->localMatrix.m[14], 3.0f);
}

// A text file's matrix keys become tracks on the frames they name, and once posed at a key's
// time the frame stands where the key (and its bone's offset) put it, whatever its parent.
TEST(XBuild, TextAnimationBecomesTracksAndOneClip)
{
    FilePtr file = xtest::BuildFromBytes(Bytes(WriteXText(xtest::MakeTestModel())));
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetClipCount(), 1);
    const ozmAnimParams& clip = file->clips[0];
    EXPECT_EQ(clip.trackIndex, 0);
    EXPECT_EQ(clip.flags, 0u);
    EXPECT_EQ(clip.rangeStart, 0.0f);
    EXPECT_EQ(clip.rangeEnd, 30.5f * kXTimeScale) << "the largest key time of any kind";
    EXPECT_EQ(clip.fps, 30.0f);
    EXPECT_EQ(clip.stopTime, FLT_MAX);
    EXPECT_EQ(clip.direction, 1);

    const FrameDump top = xtest::Dump(file->topFrame);
    EXPECT_EQ(Find(top, "Body")->tracks, 0);
    EXPECT_EQ(Find(top, "Arm")->tracks, 1);
    EXPECT_EQ(Find(top, "Arm")->positionKeys, 2);
    EXPECT_EQ(Find(top, "Arm")->rotationKeys, 2);
    // Only matrix keys are taken: the hand's position keys leave its track empty.
    EXPECT_EQ(Find(top, "Hand")->tracks, 1);
    EXPECT_EQ(Find(top, "Hand")->positionKeys, 0);

    ozmFrame* arm = file->FindFrame("Arm");
    ASSERT_NE(arm, nullptr);
    const float times[] = {0.0f, 30.5f * kXTimeScale};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        ozmMatrix key;
        key.m[12] = static_cast<float>(k) + 0.5f;
        ConvertXHandedness(key.m);
        ozmMatrix offset = xtest::MakeTestModel().frames[0].meshes[0].skins[0].offset;
        ConvertXHandedness(offset.m);
        ozmMatrix want;
        MatrixMultiply(want, key, offset);
        file->EvaluatePose(times[k], false);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(arm->worldMatrix.m[i], want.m[i], 1e-5f) << "element " << i;
    }
}

// Small files written by hand for the rules of mesh building and animation.
TEST(XBuild, HandWrittenTextFiles)
{
    // A vertex (1, 0, 0) in a frame moved by (0, 2, 0) is stored at (1, 0, 0) and the frame
    // keeps the move; no texture coordinates give position + normal vertices; a quad of
    // material 0 is two triangles.
    FilePtr moved =
        FromText(kHeader + "Frame F {\n FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,2,0,1;; }\n"
                           " Mesh M { 4; 1;0;0;, 2;0;0;, 2;1;0;, 1;1;0;; 1; 4;0,1,2,3;;\n"
                           "  MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }\n"
                           " }\n}\n");
    ASSERT_TRUE(moved);
    std::vector<ozmSceneMesh*> meshes = xtest::Meshes(moved->topFrame);
    ASSERT_EQ(meshes.size(), 1u);
    const MeshDump quad = xtest::DumpMesh(meshes[0]);
    EXPECT_EQ(quad.format, 0x3u);
    ExpectVertex(quad, 0, {1, 0, 0});
    EXPECT_EQ(moved->topFrame->localMatrix.m[13], 2.0f);
    EXPECT_EQ(quad.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));

    // Frame names: "Frame_" prefixes go, names without the underscore stay whole.
    FilePtr names =
        FromText(kHeader + "Frame Frame_Hip { Frame Frame12_Knee { } Frame FrameFoot { } Frame Toe { } }\n");
    ASSERT_TRUE(names);
    EXPECT_STREQ(names->topFrame->GetName(), "Hip");
    EXPECT_NE(names->FindFrame("Knee"), nullptr);
    EXPECT_NE(names->FindFrame("FrameFoot"), nullptr);
    EXPECT_NE(names->FindFrame("Toe"), nullptr);

    // A matrix key at tick 30 is at time 1.0, and the clip ends there.
    FilePtr keyed = FromText(kHeader + "Frame Root { Frame Bone { } }\n"
                                       "AnimationSet Walk { Animation { { Bone }\n"
                                       "  AnimationKey { 4; 2; 0; 16; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;,\n"
                                       "   30; 16; 1,0,0,0,0,1,0,0,0,0,1,0,4,5,6,1;;; } } }\n");
    ASSERT_TRUE(keyed);
    ASSERT_EQ(keyed->GetClipCount(), 1);
    EXPECT_EQ(keyed->clips[0].rangeEnd, 1.0f);
    ozmFrame* bone = keyed->FindFrame("Bone");
    ASSERT_NE(bone->animSet, nullptr);
    const ozmAnimTrack* track = bone->animSet->firstTrack;
    ASSERT_EQ(track->positionKeys.count, 2);
    EXPECT_EQ(track->positionKeys.keys[1].time, 1.0f);
    EXPECT_TRUE(track->positionKeys.keys[1].value.Equals({4, 5, 6}, 1e-6f));
}

TEST(XBuild, AMeshWithoutMaterialsGivesNoMesh)
{
    const std::string text = kHeader +
                             "Frame F {\n FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,7,1;; }\n"
                             " Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
                             "  MeshMaterialList { 0; 0;; }\n }\n}\n";
    ozmXModel model;
    ASSERT_TRUE(ReadXText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), model));
    FilePtr binary = xtest::BuildFromBytes(WriteXBinary(model));
    ASSERT_TRUE(binary);
    EXPECT_EQ(binary->topFrame->GetMesh(0), nullptr);
    // Left without a mesh, the binary frame keeps its transform as a pose.
    ASSERT_NE(binary->topFrame->animSet, nullptr);
    EXPECT_EQ(binary->topFrame->animSet->firstTrack->positionKeys.count, 1);

    FilePtr text2 = FromText(text);
    ASSERT_TRUE(text2);
    EXPECT_EQ(text2->topFrame->GetMesh(0), nullptr);
}

TEST(XBuild, AModelWithoutFramesIsNoFile)
{
    zmtest::ReportWatcher watcher;
    ozmXModel empty;
    EXPECT_EQ(BuildXFile(empty, ozmXEncoding::Text), nullptr);
    EXPECT_EQ(watcher.Count("No top frame found"), 1);
}

} // namespace

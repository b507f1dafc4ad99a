// Loaded models: clips, poses, track offsets, boxes, auxiliary points, cameras and lights,
// clones and their sharing.
#include "scenetestsupport.h"

#include "engine/core/ozmanimset.h"
#include "engine/core/ozmregistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using zmtest::MakeFrame;
using zmtest::ReportWatcher;
using zmtest::TestEngine;
using zmtest::TestMesh;

namespace {

// A model "hero": top -> body -> arm, with arm at (1, 0, 0) under body at (0, 2, 0).
struct Model {
    // The arm ends up at world (1, 2, 0): its (1, 0, 0) offset is added to body's (0, 2, 0).
    Model()
    {
        file = NewFileArray(1);
        file->SetName("hero");
        top = MakeFrame("top");
        body = MakeFrame("body");
        arm = MakeFrame("arm");
        top->AddChild(body);
        body->AddChild(arm);
        body->localMatrix.MakeTranslation({0, 2, 0});
        arm->localMatrix.MakeTranslation({1, 0, 0});
        file->SetTopFrame(top);
    }
    // The file is released only if a test has not already released it and set the pointer to null.
    ~Model()
    {
        if (file)
            file->Release(true);
    }
    ozmFile* file;
    ozmFrame* top;
    ozmFrame* body;
    ozmFrame* arm;
};

// Builds an animation set with two tracks, each holding one position key at time 0. Tests use the
// first key of each track.
ozmAnimSet* TwoTrackSet(ozmVector3 first, ozmVector3 second)
{
    auto* set = new ozmAnimSet;
    float a[3] = {first.x, first.y, first.z};
    float b[3] = {second.x, second.y, second.z};
    set->AddTrack(nullptr)->AddPositionKey(0.0f, a, true);
    set->AddTrack(nullptr)->AddPositionKey(0.0f, b, true);
    return set;
}

} // namespace

TEST(ozmFile, TopFrameCountsFollowTheFile)
{
    Model m;
    EXPECT_EQ(m.top->ownerFile, m.file);
    // Adding two references to the file raises every frame's count from 1 to 3, including the arm
    // two levels down.
    m.file->AddRef(2);
    EXPECT_EQ(m.top->refCount, 3);
    EXPECT_EQ(m.arm->refCount, 3);
    m.file->Release(true);
    m.file->Release(true);
    EXPECT_EQ(m.arm->refCount, 1);

    // Replacing the top frame frees the old tree.
    int frames = ozmRegistry::Count(OZM_REGISTRY_FRAME);
    m.file->SetTopFrame(MakeFrame("other"));
    // The old tree of top, body and arm (3 frames) is freed and "other" (1 frame) takes its place,
    // so the registry shrinks by 2.
    EXPECT_EQ(ozmRegistry::Count(OZM_REGISTRY_FRAME), frames - 2);
    EXPECT_EQ(m.file->FindFrame("arm"), nullptr);
    EXPECT_NE(m.file->FindFrame("other"), nullptr);
}

// Adopting the top frame under "stage" takes it away from the file. The file loses its top frame,
// and the frame loses its owner and the file's extra reference.
TEST(ozmFile, MovingTheTopFrameUnderAnotherFrameClearsTheModel)
{
    Model m;
    ozmFrame* stage = MakeFrame("stage");
    ASSERT_TRUE(stage->AddChild(m.top));
    EXPECT_EQ(m.file->topFrame, nullptr);
    EXPECT_EQ(m.top->ownerFile, nullptr);
    EXPECT_EQ(m.top->refCount, 1);
    stage->Release(true);
}

TEST(ozmFile, ClipsPlayTheirOwnTrack)
{
    Model m;
    EXPECT_EQ(m.file->GetClip(0), nullptr);
    EXPECT_FALSE(m.file->PlayClip(0, 0.0f));

    ozmAnimParams two[2];
    // Each added clip's trackIndex is set to its position in the list, so the 42s given below are
    // overwritten with 2, 3 and 4.
    m.file->AddClips(two, 2);
    ozmAnimParams three[3];
    for (auto& clip : three)
        clip.trackIndex = 42;
    three[1].rangeStart = 5.0f;
    m.file->AddClips(three, 3);
    // A null array adds nothing, so the count stays at 2 + 3 = 5.
    m.file->AddClips(nullptr, 4);
    ASSERT_EQ(m.file->GetClipCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m.file->GetClip(i)->trackIndex, i);
    EXPECT_EQ(m.file->GetClip(5), nullptr);
    EXPECT_EQ(m.file->GetClip(-1), nullptr);

    // PlayClip(3) needs a track 3, so the two-track set is grown to five tracks.
    m.top->SetAnimSet(TwoTrackSet({}, {}));
    for (int i = 2; i < 5; ++i)
        m.top->animSet->AddTrack(nullptr);
    // Clip 3 is three[1], so playing it sets both currentClip slots to 3 and starts the top frame
    // at that clip's rangeStart of 5.
    ASSERT_TRUE(m.file->PlayClip(3, 0.0f));
    EXPECT_EQ(m.file->currentClip[0], 3);
    EXPECT_EQ(m.file->currentClip[1], 3);
    EXPECT_EQ(m.top->time, 5.0f);
    EXPECT_EQ(m.top->currentTrack, m.top->animSet->GetTrack(3));
    EXPECT_EQ(m.top->blendTrack, m.top->animSet->GetTrack(3));
    EXPECT_FALSE(m.file->PlayClip(5, 0.0f));

    // The flags go to the given frame's play state only; the stored clip is not changed.
    ASSERT_TRUE(m.file->PlayClipWithFlags(1, OZM_ANIM_LOOP, 0.0f, m.body));
    EXPECT_EQ(m.body->play.flags, static_cast<uint32_t>(OZM_ANIM_LOOP));
    EXPECT_EQ(m.file->GetClip(1)->flags, 0u) << "the stored clip keeps its flags";
}

TEST(ozmFile, EvaluatePoseSetsTheBindPoseAndRestoresTheClip)
{
    Model m;
    m.top->flagWord = OZM_FRAME_PLAYS;
    m.top->play.flags = OZM_ANIM_LOOP;
    auto* mesh = new TestMesh;
    m.arm->AddMesh(mesh);
    // Posing with true records the inverse of each world matrix. The arm at (1, 2, 0) gets a
    // bind-pose inverse translating by (-1, -2, 0). The top frame's flags come back as they were.
    m.file->EvaluatePose(0.0f, true);
    EXPECT_EQ(mesh->queued, 0) << "posing queues nothing";
    EXPECT_EQ(m.top->flagWord, OZM_FRAME_PLAYS);
    EXPECT_EQ(m.top->play.flags, static_cast<uint32_t>(OZM_ANIM_LOOP));
    EXPECT_NEAR(m.arm->worldMatrix.m[12], 1.0f, 1e-6f);
    EXPECT_NEAR(m.arm->worldMatrix.m[13], 2.0f, 1e-6f);
    EXPECT_NEAR(m.arm->bindPoseInverse.m[12], -1.0f, 1e-6f);
    EXPECT_NEAR(m.arm->bindPoseInverse.m[13], -2.0f, 1e-6f);
    m.file->EvaluatePose(0.0f, false);
    // The skin matrix is identity because the world matrix and the stored bind-pose inverse cancel
    // each other out.
    EXPECT_TRUE(zmtest::MatrixNear(m.arm->skinMatrix, ozmMatrix())) << "the bind pose skins to identity";

    m.top->play.rangeStart = 12.0f;
    // ResetPose returns the top frame and moves the whole tree to the top frame's play.rangeStart,
    // here 12.
    EXPECT_EQ(m.file->ResetPose(), m.top);
    EXPECT_EQ(m.top->time, 12.0f);
    EXPECT_EQ(m.arm->time, 12.0f);
}

TEST(ozmFile, TrackOffsetsComeFromTheFirstKeysOfTracksZeroAndOne)
{
    Model m;
    m.body->SetAnimSet(TwoTrackSet({3, 4, 5}, {1, 1, 1}));
    auto* lone = new ozmAnimSet;
    lone->AddTrack(nullptr);
    m.arm->SetAnimSet(lone);
    m.file->positionScale = 2.0f;
    m.file->usePositionOffset = true;
    // The body's offset is track 0's first key minus scale times track 1's: (3, 4, 5) - 2 x (1, 1,
    // 1) = (1, 2, 3). The arm has one track, so it gets a zero offset but still takes the scale.
    // The top frame has no set and keeps 1.
    m.file->SetupTrackOffsets();
    EXPECT_TRUE(m.body->positionOffset.EqualsXYZ(1, 2, 3, 1e-6f));
    EXPECT_EQ(m.body->positionScale, 2.0f);
    EXPECT_TRUE(m.arm->positionOffset.EqualsXYZ(0, 0, 0, 0.0f)) << "no second track";
    EXPECT_EQ(m.arm->positionScale, 2.0f);
    EXPECT_EQ(m.arm->usePositionOffset, 1);
    EXPECT_EQ(m.top->positionScale, 1.0f) << "no animation set";

    // Track 1 plays scaled and offset: 2 x (1, 1, 1) + (1, 2, 3).
    m.body->SetAnimation(1, false, false, true);
    m.top->Update(nullptr);
    EXPECT_NEAR(m.body->worldMatrix.m[12], 3.0f, 1e-5f);
    EXPECT_NEAR(m.body->worldMatrix.m[14], 5.0f, 1e-5f);
}

TEST(ozmFile, BoundingBoxOfTheWholeModel)
{
    Model m;
    m.file->box.minX = 42.0f;
    // With no meshes the call reports the box as empty and leaves the stored values alone.
    EXPECT_TRUE(m.file->ComputeBoundingBox(false, nullptr, true)) << "no meshes: still empty";
    EXPECT_EQ(m.file->box.minX, 42.0f) << "and untouched";

    m.body->AddMesh(new TestMesh({0, 0, 0, 1, 1, 1}));
    m.arm->AddMesh(new TestMesh({-2, 0, 0, -1, 3, 0.5f}));
    // From the meshes the result is the plain union of their boxes, with no frame placement
    // applied. The arm's mesh still starts at x = -2.
    EXPECT_FALSE(m.file->ComputeBoundingBox(true, nullptr, true));
    EXPECT_TRUE(m.file->box.Min().EqualsXYZ(-2, 0, 0, 0.0f));
    EXPECT_TRUE(m.file->box.Max().EqualsXYZ(1, 3, 1, 0.0f));

    // From the frames' stored boxes, placed by their world matrices.
    m.top->Update(nullptr);
    m.body->box.ComputeFromFrame(m.body);
    m.arm->box.ComputeFromFrame(m.arm);
    // Placed boxes: body's at (0, 2, 0) covers (0, 2, 0)-(1, 3, 1). Arm's at (1, 2, 0) covers (-1,
    // 2, 0)-(0, 5, 0.5). Their union gives min (-1, 2, 0), max (1, 5, 1) and centre (0, 3.5, 0.5).
    EXPECT_FALSE(m.file->ComputeBoundingBox(false, nullptr, true));
    EXPECT_TRUE(m.file->box.Min().EqualsXYZ(-1, 2, 0, 1e-6f));
    EXPECT_TRUE(m.file->box.Max().EqualsXYZ(1, 5, 1, 1e-6f));
    EXPECT_TRUE(m.file->box.centre.EqualsXYZ(0, 3.5f, 0.5f, 1e-6f));
}

TEST(ozmFile, AuxiliaryPointsLeaveTheTreeAndFollowTheirParent)
{
    ReportWatcher watcher;
    Model m;
    ozmFrame* hand = MakeFrame("_x_hand");
    hand->localMatrix.MakeTranslation({0, 0, 1});
    hand->AddMesh(new TestMesh({3, 4, 0}));
    m.arm->AddChild(hand);
    // "_x_hand" becomes the point "hand" under the arm and is taken out of the tree. Its radius of
    // 5 is the length of its mesh's (3, 4, 0).
    m.file->ExtractAuxPoints();

    ASSERT_EQ(m.file->GetAuxPointCount(), 1);
    const ozmAuxPoint& point = m.file->auxPoints[0];
    EXPECT_EQ(point.name, "hand");
    EXPECT_EQ(point.frameName, "_x_hand");
    EXPECT_EQ(point.parent, m.arm);
    EXPECT_FLOAT_EQ(point.radius, 5.0f);
    EXPECT_EQ(m.file->FindFrame("_x_hand"), nullptr);
    EXPECT_TRUE(watcher.Messages().empty());

    m.arm->worldScale = {2, 2, 2};
    m.arm->worldMatrix.MakeTranslation({10, 0, 0});
    // The point's world matrix is its (0, 0, 1) offset placed by the arm's (10, 0, 0), giving (10,
    // 0, 1). Its scale is copied from the arm's worldScale.
    m.file->UpdateAuxPoints();
    EXPECT_FLOAT_EQ(point.worldMatrix.m[12], 10.0f);
    EXPECT_FLOAT_EQ(point.worldMatrix.m[14], 1.0f);
    EXPECT_TRUE(point.scale.EqualsXYZ(2, 2, 2, 0.0f));
}

TEST(ozmFile, MarkersWithoutParentOrWithChildrenAreReportedAndStay)
{
    ReportWatcher watcher;
    Model m;
    m.top->SetName("_x_top");
    ozmFrame* outer = MakeFrame("_x_outer");
    ozmFrame* inner = MakeFrame("_x_inner");
    m.arm->AddChild(outer);
    outer->AddChild(inner);
    // "_x_top" has no parent and "_x_outer" has a child, so both are reported once and left in the
    // tree.
    m.file->ExtractAuxPoints();

    EXPECT_EQ(watcher.Count("An Auxiliary point frame does not have a parent"), 1);
    EXPECT_EQ(watcher.Count("An Auxiliary point frame has a child"), 1);
    // Only the counted marker becomes a point; the outer one, which lost its child on the way,
    // stays in the tree as the point's parent.
    ASSERT_EQ(m.file->GetAuxPointCount(), 1);
    EXPECT_EQ(m.file->auxPoints[0].name, "inner");
    EXPECT_EQ(m.file->auxPoints[0].parent, outer);
    EXPECT_EQ(m.file->FindFrame("_x_outer"), outer);
    EXPECT_EQ(m.file->FindFrame("_x_top"), m.top);
    m.file->UpdateAuxPoints();
}

TEST(ozmFile, ExtractingPlaysClipZeroAndPosesAtTimeZero)
{
    Model m;
    ozmAnimParams clip;
    clip.rangeStart = 30.0f;
    m.file->AddClips(&clip, 1);
    // Extraction plays clip 0 but poses at time 0, not at the clip's rangeStart of 30, so the arm
    // sits at its bind position y = 2.
    m.file->ExtractAuxPoints();
    EXPECT_EQ(m.top->time, 0.0f);
    EXPECT_EQ(m.file->currentClip[0], 0);
    EXPECT_NEAR(m.arm->worldMatrix.m[13], 2.0f, 1e-6f);
    EXPECT_EQ(m.file->GetAuxPointCount(), 0);
}

TEST(ozmFile, ClonesAreNumberedAndShareOrCopyTheTree)
{
    Model m;
    m.arm->AddChild(MakeFrame("_x_tip"));
    m.file->ExtractAuxPoints();
    ozmCameraSettings camera;
    camera.zoom = 3.0f;
    m.file->AddCameraSettings(camera);
    ozmAnimParams clip;
    m.file->AddClips(&clip, 1);

    // Clones are named by appending a number to the source name: here "_2", then "_3".
    ozmFile* shallow = m.file->Clone(0);
    ozmFile* deep = m.file->Clone(OZM_CLONE_DEEP);
    EXPECT_STREQ(shallow->GetName(), "hero_2");
    EXPECT_STREQ(deep->GetName(), "hero_3");
    // A shallow clone shares the source's top frame, adding one reference (count 2). A deep clone
    // copies frames, cameras, clips and aux points, and re-points each point's parent to the
    // copy's own arm.
    EXPECT_EQ(shallow->topFrame, m.top);
    EXPECT_EQ(m.top->ownerFile, m.file) << "a shallow clone does not take the frame over";
    EXPECT_EQ(m.top->refCount, 2);
    EXPECT_NE(deep->topFrame, m.top);
    EXPECT_EQ(deep->topFrame->ownerFile, deep);
    EXPECT_EQ(deep->GetCameraSettings(0)->zoom, 3.0f);
    EXPECT_EQ(deep->GetClipCount(), 1);
    ASSERT_EQ(deep->GetAuxPointCount(), 1);
    EXPECT_EQ(deep->auxPoints[0].parent, deep->FindFrame("arm"));
    EXPECT_NE(deep->auxPoints[0].parent, m.arm);

    // The shallow clone dies first: the source keeps its frames and stays their owner.
    shallow->Release(true);
    EXPECT_EQ(m.top->refCount, 1);
    EXPECT_EQ(m.top->ownerFile, m.file);
    deep->Release(true);
}

TEST(ozmFile, TheSourceMayDieBeforeItsShallowClone)
{
    auto* m = new Model;
    ozmFile* clone = m->file->Clone(0);
    ozmFrame* top = m->top;
    // The source is released and its pointer set to null first, so the Model destructor does not
    // release it a second time.
    m->file->Release(true);
    m->file = nullptr;
    delete m;
    EXPECT_EQ(clone->topFrame, top);
    EXPECT_EQ(top->ownerFile, nullptr) << "no link to the dead source";
    EXPECT_EQ(top->refCount, 1);
    EXPECT_NE(clone->FindFrame("arm"), nullptr);
    int frames = ozmRegistry::Count(OZM_REGISTRY_FRAME);
    clone->Release(true);
    // The clone is the last holder, so releasing it frees top, body and arm: 3 frames.
    EXPECT_EQ(ozmRegistry::Count(OZM_REGISTRY_FRAME), frames - 3) << "the last holder frees the tree";
}

TEST(ozmFile, DyingFilesLeaveTheModelCache)
{
    struct Cache : ozmModelCache {
        ozmFile* Load(const char*, uint32_t) override { return nullptr; }
        void Remove(ozmFile* file) override { removed.push_back(file); }
        std::vector<ozmFile*> removed;
    } cache;
    TestEngine engine;
    engine.modelCache = &cache;
    ozmFile* file = NewFileArray(1);
    // Releasing a file hands it to the engine's model cache through Remove. The cache is unhooked
    // at the end so the engine holds no pointer to this local.
    file->Release(true);
    ASSERT_EQ(cache.removed.size(), 1u);
    EXPECT_EQ(cache.removed[0], file);
    engine.modelCache = nullptr;
}

TEST(ozmFile, CamerasAndLights)
{
    TestEngine engine;
    Model m;
    for (float zoom : {1.0f, 2.0f, 3.0f}) {
        ozmCameraSettings s;
        s.zoom = zoom;
        m.file->AddCameraSettings(s);
    }
    // Removing index 1 of zooms 1, 2, 3 shifts zoom 3 down to index 1. Index 7 is out of range and
    // changes nothing, leaving two entries.
    m.file->RemoveCameraSettings(1);
    m.file->RemoveCameraSettings(7);
    ASSERT_NE(m.file->GetCameraSettings(1), nullptr);
    EXPECT_EQ(m.file->GetCameraSettings(1)->zoom, 3.0f);
    EXPECT_EQ(m.file->GetCameraSettings(2), nullptr);
    m.file->ClearCameraSettings();
    EXPECT_EQ(m.file->GetCameraSettings(0), nullptr);

    for (int type : {1, 4, 3}) {
        ozmLightDesc desc;
        desc.type = type;
        desc.name = "light" + std::to_string(type);
        m.file->AddLightDesc(desc, false);
    }
    // Lights are built from their descriptions by index, and the test owns each one it gets. Type
    // 1 and type 3 give a light, type 4 gives none, and index 3 is past the three descriptions.
    std::unique_ptr<ozmLight> spot(m.file->CreateLight(0));
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->desc.type, 1);
    EXPECT_EQ(spot->desc.name, "light1");
    EXPECT_EQ(spot->index, -1);
    EXPECT_EQ(m.file->CreateLight(1), nullptr) << "type 4 has no light class";
    std::unique_ptr<ozmLight> directional(m.file->CreateLight(2));
    EXPECT_NE(directional, nullptr);
    EXPECT_EQ(m.file->CreateLight(3), nullptr);
}

TEST(ozmFile, NewTopFramesRebindTheirSkinsByName)
{
    Model m;
    ozmFrame* otherTop = MakeFrame("top");
    ozmFrame* otherArm = MakeFrame("arm");
    otherTop->AddChild(otherArm);
    auto* skin = new TestMesh;
    skin->skinned = true;
    skin->bones = {m.arm};
    otherArm->AddMesh(skin);
    m.top->AddRef(1); // the old tree stays while the skin still names its bones
    // The skin names the old arm as its bone. Installing the new tree rebinds it once to the new
    // tree's frame of the same name.
    m.file->SetTopFrame(otherTop);
    EXPECT_EQ(skin->rebinds, 1);
    EXPECT_EQ(skin->bones[0], otherArm);
    m.top->Release(true);
}

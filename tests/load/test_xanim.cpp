// .X animation: matrix keys into tracks and sets, relative to the parent frame.
#include "engine/load/ozmxanim.h"
#include "engine/load/ozmxreader.h"
#include "xtestsupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Sixteen floats with the translation in elements 12 to 14, the elements later read back from
// transform.m[12] and m[13].
std::vector<float> Translation(float x, float y, float z)
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

// Key type 4 holds matrix keys; each key records a value count of 16 and its matrix is appended to
// the flat values.
ozmXAnimKeys MatrixKeys(const std::vector<float>& times, const std::vector<std::vector<float>>& matrices)
{
    ozmXAnimKeys keys;
    keys.type = 4;
    keys.times = times;
    for (const auto& m : matrices) {
        keys.valueCounts.push_back(16);
        keys.values.insert(keys.values.end(), m.begin(), m.end());
    }
    return keys;
}

// Releases the sets when the test ends.
struct Sets {
    // Filled by ConvertXAnimations; the destructor releases every set it got.
    std::vector<ozmXFrameAnimSet> list;
    ~Sets()
    {
        for (auto& s : list)
            s.set->Release(true);
    }
    // Returns the first track of the set for the named frame, or null when no set names it.
    ozmAnimTrack* Track(const std::string& frame) const
    {
        for (const auto& s : list)
            if (s.frameName == frame)
                return s.set->firstTrack;
        return nullptr;
    }
};

TEST(XAnimation, MatrixKeyTimesAreTicksAtThirtyASecond)
{
    ozmXAnimation animation;
    // Keys at 0 and 30 ticks give two position and two rotation keys, the second at 1.0 s; the
    // scale key at 45 ticks makes no key but raises largest to 45 / 30 = 1.5.
    animation.keys.push_back(MatrixKeys({0, 30}, {Translation(0, 0, 0), Translation(1, 2, 3)}));
    ozmXAnimKeys scale; // other key types count for the time range but make no keys
    scale.type = 1;
    scale.times = {45};
    scale.valueCounts = {3};
    scale.values = {1, 1, 1};
    animation.keys.push_back(scale);

    float largest = 0.0f;
    ozmAnimTrack* track = ConvertXAnimationKeys(animation, largest);
    ASSERT_EQ(track->positionKeys.count, 2);
    ASSERT_EQ(track->rotationKeys.count, 2);
    EXPECT_EQ(track->scaleKeys.count, 0);
    EXPECT_FLOAT_EQ(track->positionKeys.keys[1].time, 1.0f);
    EXPECT_TRUE(track->positionKeys.keys[1].value.Equals({1, 2, 3}, 0.0f));
    EXPECT_FLOAT_EQ(largest, 1.5f);
    track->Release(true);

    // Time 30 alone ends the range at 1.0.
    ozmXAnimation one;
    one.keys.push_back(MatrixKeys({30}, {Translation(0, 0, 0)}));
    largest = 0.0f;
    ConvertXAnimationKeys(one, largest)->Release(true);
    EXPECT_FLOAT_EQ(largest, 1.0f);
}

TEST(XAnimation, HandednessChangeInvertsTheRotationAndKeepsTheTranslation)
{
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    // A rotation of 0.5 about z with translation (4, 5, 6); the change of handedness swaps the
    // signs of the sine terms and leaves the translation row.
    float m[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    ConvertXHandedness(m);
    const float expected[16] = {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-5f) << i;

    ozmMatrix rotation;
    std::copy(expected, expected + 16, rotation.m);
    ozmQuat q;
    ozmVector3 position;
    // Rebuilding a matrix from the quaternion must give back the first twelve elements, the
    // rotation part; the position must equal the translation exactly.
    DecomposeXMatrix(rotation, q, position);
    EXPECT_TRUE(position.Equals({4, 5, 6}, 0.0f));
    ozmMatrix back;
    q.ToMatrix(back);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(back.m[i], expected[i], 1e-5f) << i;
}

TEST(XAnimation, KeysBecomeRelativeToTheParentFrame)
{
    ozmXModel model;
    ozmXFrame root;
    root.name = "Root";
    ozmXFrame arm;
    arm.name = "Arm";
    ozmXFrame still; // not animated: takes its parent's matrix
    still.name = "Still";
    arm.children.push_back(still);
    root.children.push_back(arm);
    model.frames.push_back(root);
    model.hasAnimSet = true;
    ozmXAnimation rootAnimation;
    rootAnimation.frameName = "Root";
    rootAnimation.keys.push_back(MatrixKeys({0, 30}, {Translation(1, 0, 0), Translation(2, 0, 0)}));
    ozmXAnimation armAnimation;
    armAnimation.frameName = "Arm";
    armAnimation.keys.push_back(MatrixKeys({0, 30}, {Translation(1, 2, 0), Translation(2, 5, 0)}));
    ozmXAnimation lost; // names no frame: dropped
    lost.frameName = "Nowhere";
    lost.keys.push_back(MatrixKeys({60}, {Translation(9, 9, 9)}));
    model.animSet.animations = {rootAnimation, armAnimation, lost};

    Sets sets;
    // Returns the largest key time in seconds: the dropped animation's key at 60 ticks gives 60 /
    // 30 = 2.0.
    float largest = ConvertXAnimations(model, sets.list);
    EXPECT_FLOAT_EQ(largest, 2.0f); // the dropped animation's keys still count
    ASSERT_EQ(sets.list.size(), 2u);
    EXPECT_EQ(sets.list[0].frameName, "Root");
    ozmAnimTrack* rootTrack = sets.Track("Root");
    ozmAnimTrack* armTrack = sets.Track("Arm");
    ASSERT_TRUE(rootTrack && armTrack);
    // The top frame keeps its keys; the arm's become offsets from the root.
    EXPECT_TRUE(rootTrack->positionKeys.keys[1].value.Equals({2, 0, 0}, 0.0f));
    // With translations only, the arm's relative key is its pose less the root's: (1, 2, 0) - (1,
    // 0, 0) = (0, 2, 0) at time 0 and (2, 5, 0) - (2, 0, 0) = (0, 5, 0) at time 1.
    EXPECT_TRUE(armTrack->positionKeys.keys[0].value.Equals({0, 2, 0}, 1e-6f));
    EXPECT_TRUE(armTrack->positionKeys.keys[1].value.Equals({0, 5, 0}, 1e-6f));
    // The frames end at their pose of the last key time.
    const ozmXFrame& armAfter = model.frames[0].children[0];
    EXPECT_EQ(armAfter.transform.m[12], 2.0f);
    EXPECT_EQ(armAfter.transform.m[13], 5.0f);
    // Still has no animation, so it follows the arm's pose and ends with 5 in element 13.
    EXPECT_EQ(armAfter.children[0].transform.m[13], 5.0f);
}

TEST(XAnimation, SkinBoneKeysTakeTheOffsetMatrix)
{
    ozmXModel model;
    ozmXFrame root;
    root.name = "Root";
    ozmXMesh mesh;
    mesh.positions = {{0, 0, 0}};
    ozmXSkinWeights skin;
    skin.boneName = "Bone";
    skin.vertexIndices = {0};
    skin.weights = {1.0f};
    // The skin names Bone, so the keys of the frame named Bone take this (0, 0, 3) offset.
    skin.offset.MakeTranslation({0, 0, 3});
    mesh.skins.push_back(skin);
    root.meshes.push_back(mesh);
    ozmXFrame bone;
    bone.name = "Bone";
    root.children.push_back(bone);
    model.frames.push_back(root);
    model.hasAnimSet = true;
    ozmXAnimation animation;
    animation.frameName = "Bone";
    animation.keys.push_back(MatrixKeys({0}, {Translation(1, 0, 0)}));
    model.animSet.animations = {animation};

    Sets sets;
    ConvertXAnimations(model, sets.list);
    ozmAnimTrack* track = sets.Track("Bone");
    ASSERT_NE(track, nullptr);
    // Pose (1, 0, 0) then the offset's (0, 0, 3), relative to the unanimated root.
    EXPECT_TRUE(track->positionKeys.keys[0].value.Equals({1, 0, 3}, 1e-6f));
}

// Frames named "Frame_<name>" are renamed when read; animations and skin weights still name
// them as the file spells them, and must find them under the same rule.
TEST(XAnimation, TargetsAreFoundUnderTheFrameNameRule)
{
    // The frames are spelt Frame_Root, Frame_Arm and Frame02_Leg, the skin and two animations use
    // those spellings, and the third animation names Root as already renamed; the later lookups of
    // "Arm" and "Leg" show both prefixes dropped on reading.
    const std::string text =
        "xof 0303txt 0032\n"
        "Frame Frame_Root {\n"
        " Frame Frame_Arm { }\n"
        " Frame Frame02_Leg { }\n"
        " Mesh M { 1; 0;0;0;; 0;;\n"
        "  SkinWeights { \"Frame_Arm\"; 1; 0; 1.0; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,3,1;; } }\n"
        "}\n"
        "AnimationSet {\n"
        " Animation { { Frame_Arm } AnimationKey { 4; 1; 0; 16; 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1;;; } }\n"
        " Animation { { Frame02_Leg } AnimationKey { 4; 1; 0; 16; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,2,0,1;;; } }\n"
        " Animation { { Root } AnimationKey { 4; 1; 0; 16; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;;; } }\n"
        "}\n";
    ozmXModel model;
    ASSERT_TRUE(ReadXText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), model));
    ASSERT_NE(model.FindFrame("Arm"), nullptr);

    Sets sets;
    ConvertXAnimations(model, sets.list);
    ASSERT_EQ(sets.list.size(), 3u) << "no animation of the file is lost";
    ozmAnimTrack* arm = sets.Track("Arm");
    ozmAnimTrack* leg = sets.Track("Leg");
    ASSERT_TRUE(arm && leg && sets.Track("Root"));
    // The arm's pose took its bone offset (0, 0, 3), named "Frame_Arm" in the skin weights.
    EXPECT_TRUE(arm->positionKeys.keys[0].value.Equals({1, 0, 3}, 1e-6f));
    // The leg has no skin weights, so its key keeps the plain (0, 2, 0).
    EXPECT_TRUE(leg->positionKeys.keys[0].value.Equals({0, 2, 0}, 1e-6f));
}

TEST(XAnimation, PoseTrackForFramesWithoutMesh)
{
    ozmXFrame frame;
    frame.transform.MakeTranslation({1, 2, 3});
    // A frame without mesh gives one position key at time 0 from its transform and no rotation
    // keys.
    ozmAnimTrack* track = MakeXPoseTrack(frame);
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->positionKeys.count, 1);
    EXPECT_EQ(track->positionKeys.keys[0].time, 0.0f);
    EXPECT_TRUE(track->positionKeys.keys[0].value.Equals({1, 2, 3}, 0.0f));
    EXPECT_EQ(track->rotationKeys.count, 0);
    track->Release(true);

    // A default frame and a frame holding a mesh both give no track.
    EXPECT_EQ(MakeXPoseTrack(ozmXFrame()), nullptr);
    frame.meshes.emplace_back();
    EXPECT_EQ(MakeXPoseTrack(frame), nullptr);
}

TEST(XAnimation, RealFileWithoutMatrixKeysGivesEmptyTracks)
{
    XTEST_NEED_MODEL_FILES();
    std::vector<uint8_t> data = xtest::ReadModelFile("anim_test.x");
    ozmXModel model;
    ASSERT_TRUE(ReadXModel(data.data(), data.size(), model));
    Sets sets;
    float largest = ConvertXAnimations(model, sets.list);
    // Key times run to 24 ticks; the file holds rotation, scale and position keys only.
    EXPECT_FLOAT_EQ(largest, 24.0f * kXTimeScale);
    ASSERT_EQ(sets.list.size(), 4u);
    for (const auto& s : sets.list) {
        EXPECT_EQ(s.set->trackCount, 1);
        EXPECT_EQ(s.set->firstTrack->positionKeys.count, 0);
    }
}

} // namespace

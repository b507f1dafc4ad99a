/*
 * Tests ozmAnimObject: how AdvanceTime moves the clock through loop, ping-pong, stop and pause
 * rules; how Evaluate samples tracks and blends; how animation-set references follow the object;
 * and how CopyTo and Assign treat owned parts. Each test gets a fixed frame time from the
 * fixture's engine, and with the default 30 frames a second a 0.1 s step moves 3 frames. Objects
 * are created with new and released with Release(true).
 */
#include "engine/core/ozmanimobject.h"
#include "engine/core/ozmenginecore.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An engine whose timer hands out a fixed frame time.
class AnimObjectTest : public ::testing::Test {
protected:
    ozmEngineCore engine;

    // The object reads its frame time through the global engine, so the fixture's engine must be
    // that global one.
    void SetUp() override { ASSERT_EQ(gEngine, &engine); }
    void SetFrameTime(float seconds) { engine.GetTimer().delta = seconds; }
};

struct ClockCase {
    const char* what;
    uint32_t flags;
    int direction;
    float rangeStart, rangeEnd;
    float time;
    float fps; // with a frame time of 0.1 s: fps / 10 frames per step
    float expectedTime;
    int expectedDirection;
    uint8_t looped, directionChanged;
};

TEST_F(AnimObjectTest, AdvanceTime)
{
    // Worked examples with 3 frames per step: a loop from 9 reaches 12 and wraps to 2; a ping-pong
    // from 9 reflects to 8 and turns back. Forward, reaching the end exactly wraps to the start,
    // while backward, reaching the start exactly stays there without looping. At fps 300 a step is
    // 30 frames, so 9 + 30 wraps to 9.
    const ClockCase cases[] = {
        {"forward", 0, 1, 0, 10, 0, 30, 3, 1, 0, 0},
        {"backward", 0, -1, 0, 10, 5, 30, 2, -1, 0, 0},
        {"loop wraps", OZM_ANIM_LOOP, 1, 0, 10, 9, 30, 2, 1, 1, 0},
        {"loop lands on the end", OZM_ANIM_LOOP, 1, 0, 10, 7, 30, 0, 1, 1, 0},
        {"ping-pong turns", OZM_ANIM_PINGPONG, 1, 0, 10, 9, 30, 8, -1, 0, 1},
        {"stops at the end", 0, 1, 0, 10, 9, 30, 10, 1, 0, 0},
        {"backward loop", OZM_ANIM_LOOP, -1, 0, 10, 1, 30, 8, -1, 1, 0},
        {"backward loop lands on the start", OZM_ANIM_LOOP, -1, 0, 10, 3, 30, 0, -1, 0, 0},
        {"backward ping-pong", OZM_ANIM_PINGPONG, -1, 0, 10, 1, 30, 2, 1, 0, 1},
        {"backward stop", 0, -1, 0, 10, 1, 30, 0, -1, 0, 0},
        {"loop wins over ping-pong", OZM_ANIM_LOOP | OZM_ANIM_PINGPONG, 1, 0, 10, 9, 30, 2, 1, 1, 0},
        {"paused", OZM_ANIM_PAUSED, 1, 0, 10, 5, 30, 5, 1, 0, 0},
        {"range 5..8", OZM_ANIM_LOOP, 1, 5, 8, 7, 30, 7, 1, 1, 0},
        {"several ranges at once", OZM_ANIM_LOOP, 1, 0, 10, 9, 300, 9, 1, 1, 0},
        {"ping-pong overshoot past the whole range", OZM_ANIM_PINGPONG, 1, 0, 10, 9, 300, 0, -1, 0, 1},
        {"backward ping-pong overshoot", OZM_ANIM_PINGPONG, -1, 0, 10, 1, 300, 10, 1, 0, 1},
        {"empty range with loop stops", OZM_ANIM_LOOP, 1, 5, 5, 5, 30, 5, 1, 0, 0},
        {"empty range with ping-pong stops", OZM_ANIM_PINGPONG, 1, 5, 5, 5, 30, 5, 1, 0, 0},
        {"inverted range with loop stops at its end", OZM_ANIM_LOOP, 1, 10, 2, 0, 30, 2, 1, 0, 0},
        {"empty range backward stops at its start", OZM_ANIM_LOOP, -1, 5, 5, 5, 30, 5, -1, 0, 0},
        {"range ending at 0", OZM_ANIM_LOOP, 1, 0, 0, 0, 30, 0, 1, 1, 0},
    };
    SetFrameTime(0.1f);
    for (const ClockCase& c : cases) {
        // Each case uses a fresh object, so no state carries from one case to the next.
        auto* object = new ozmAnimObject;
        object->play.flags = c.flags;
        object->play.direction = c.direction;
        object->play.rangeStart = c.rangeStart;
        object->play.rangeEnd = c.rangeEnd;
        object->play.fps = c.fps;
        object->time = c.time;
        object->AdvanceTime();
        EXPECT_NEAR(object->time, c.expectedTime, 1e-4f) << c.what;
        EXPECT_EQ(object->play.direction, c.expectedDirection) << c.what;
        EXPECT_EQ(object->looped, c.looped) << c.what;
        EXPECT_EQ(object->directionChanged, c.directionChanged) << c.what;
        // poseChanged is expected only when the time actually moved. The paused and empty-range
        // cases leave it at 0.
        EXPECT_EQ(object->poseChanged, object->time != c.time ? 1 : 0) << c.what;
        object->Release(true);
    }
}

TEST_F(AnimObjectTest, StopTimeAndHugeTimes)
{
    SetFrameTime(0.1f);
    auto* object = new ozmAnimObject;
    object->play.rangeEnd = 100;
    object->play.stopTime = 6;
    object->time = 5;
    // 5 + 3 would reach 8, but the stop time caps it at 6. With OZM_ANIM_NO_STOP the next step
    // goes from 6 to 9.
    object->AdvanceTime();
    EXPECT_EQ(object->time, 6.0f);
    object->play.flags = OZM_ANIM_NO_STOP;
    object->AdvanceTime();
    EXPECT_EQ(object->time, 9.0f);

    // A huge clock wraps at once instead of crawling back one range at a time.
    struct Case {
        int direction;
        float time;
    } cases[] = {{1, 1e9f}, {1, 3e38f}, {-1, -1e9f}, {-1, -3e38f}};
    for (const Case& c : cases) {
        // Parameters are reset for every case. Whatever the huge start, the result must land in
        // [2, 12).
        object->play = ozmAnimParams();
        object->play.flags = OZM_ANIM_LOOP | OZM_ANIM_NO_STOP;
        object->play.rangeStart = 2;
        object->play.rangeEnd = 12;
        object->play.direction = c.direction;
        object->time = c.time;
        object->AdvanceTime();
        EXPECT_GE(object->time, 2.0f) << c.time;
        EXPECT_LT(object->time, 12.0f) << c.time;
    }
    object->Release(true);
}

TEST_F(AnimObjectTest, StoppedClipSignalsOnlyTheStepThatMoved)
{
    SetFrameTime(0.1f);
    auto* object = new ozmAnimObject;
    object->play.rangeEnd = 10;
    object->time = 8;
    // 8 + 3 stops at the range end 10 and signals a change. The next step cannot move, so it
    // leaves the cleared flag at 0.
    object->AdvanceTime();
    EXPECT_EQ(object->time, 10.0f);
    EXPECT_EQ(object->poseChanged, 1);
    object->poseChanged = 0; // the frame update consumes it
    object->AdvanceTime();
    EXPECT_EQ(object->time, 10.0f);
    EXPECT_EQ(object->poseChanged, 0);
    object->Release(true);
}

TEST_F(AnimObjectTest, ReverseRequestAndRestart)
{
    SetFrameTime(0.1f);
    auto* object = new ozmAnimObject;
    object->play.rangeEnd = 10;
    object->time = 2;
    object->reverseRequest = 1;
    // This step still runs forward from 2 to 5; the direction flips afterwards, so the next step
    // goes back from 5 to 2.
    object->AdvanceTime();
    EXPECT_EQ(object->time, 5.0f);
    EXPECT_EQ(object->play.direction, -1);
    EXPECT_EQ(object->directionChanged, 1);
    EXPECT_EQ(object->reverseRequest, 0);
    object->AdvanceTime();
    EXPECT_EQ(object->time, 2.0f);

    object->restarted = 1;
    object->play.flags = OZM_ANIM_PAUSED;
    object->poseChanged = 0;
    // Even while paused, a restart marks the pose as changed and clears the restart flag.
    object->AdvanceTime();
    EXPECT_EQ(object->poseChanged, 1);
    EXPECT_EQ(object->restarted, 0);
    EXPECT_EQ(object->directionChanged, 0);
    object->Release(true);
}

TEST_F(AnimObjectTest, CrossFadeProgress)
{
    SetFrameTime(0.1f);
    auto* object = new ozmAnimObject;
    object->play.rangeEnd = 100;
    object->play.fps = 10; // one frame per step
    object->blending = 1;
    object->blendDuration = 5;
    object->play.blendStart = 0;
    object->blendWeight = 1;
    // At one frame per step the weight is time / blendDuration: 1/5 through 5/5. It then stays at
    // 1, the fade is switched off and the duration is zeroed. The starting weight of 1 is
    // overwritten by the first step.
    const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f};
    for (float weight : expected) {
        object->AdvanceTime();
        EXPECT_NEAR(object->blendWeight, weight, 1e-5f) << object->time;
    }
    EXPECT_EQ(object->blending, 0);
    EXPECT_EQ(object->blendDuration, 0.0f);

    // A fade that started later than the clock (a backward jump) ends at once.
    object->blending = 1;
    object->blendDuration = 5;
    object->play.blendStart = 50;
    object->AdvanceTime();
    EXPECT_EQ(object->blendWeight, 1.0f);
    EXPECT_EQ(object->blending, 0);
    object->Release(true);
}

// A set with one track whose position x runs 0..10 and rotation turns about y, and a second
// track at x = 100.
ozmAnimSet* MakeSet()
{
    // Track 0 moves from x 0 to 10 and turns from 0 to 1 radian about y over times 0 to 10. Track
    // 1 holds x 100.
    auto* set = new ozmAnimSet;
    ozmAnimTrack* walk = set->AddTrack(nullptr);
    float a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    walk->AddPositionKey(0, a, true);
    walk->AddPositionKey(10, b, true);
    ozmQuat q0, q1;
    q1.FromAxisAngle(ozmVector3(0, 1, 0), 1.0f);
    walk->AddRotationKey(0, &q0, true);
    walk->AddRotationKey(10, &q1, true);
    ozmAnimTrack* side = set->AddTrack(nullptr);
    float c[3] = {100, 0, 0};
    side->AddPositionKey(0, c, true);
    return set;
}

TEST_F(AnimObjectTest, EvaluateWithBlendTrackAndCrossFade)
{
    auto* object = new ozmAnimObject;
    object->SetAnimSet(MakeSet());
    object->currentTrack = object->animSet->GetTrack(0);

    object->time = 5;
    // A negative time keeps the object's own time of 5, giving x 5 and half the turn, 0.5 radian.
    object->Evaluate(-1.0f);
    EXPECT_EQ(object->time, 5.0f);
    EXPECT_TRUE(object->position.EqualsXYZ(5, 0, 0, 1e-5f));
    ozmQuat half;
    half.FromAxisAngle(ozmVector3(0, 1, 0), 0.5f);
    EXPECT_TRUE(object->rotation.Equals(half, 1e-5f));
    EXPECT_TRUE(object->scale.EqualsXYZ(1, 1, 1, 0));

    object->Evaluate(2.0f);
    EXPECT_EQ(object->time, 2.0f);
    EXPECT_TRUE(object->position.EqualsXYZ(2, 0, 0, 1e-5f));

    // A quarter of the way to the blend track.
    object->blendTrack = object->animSet->GetTrack(1);
    object->blendFactor = 0.25f;
    object->Evaluate(2.0f);
    // 2 + 0.25 · (100 − 2) = 26.5.
    EXPECT_TRUE(object->position.EqualsXYZ(2 + 0.25f * 98, 0, 0, 1e-4f));

    // Half way from the held pose to the new one.
    object->blendTrack = nullptr;
    object->position = ozmVector3(0, 10, 0);
    object->blendWeight = 0.5f;
    // The pose at time 4 is (4, 0, 0). Blended half way from the held (0, 10, 0), it gives (2, 5,
    // 0).
    object->Evaluate(4.0f);
    EXPECT_TRUE(object->position.EqualsXYZ(2, 5, 0, 1e-5f));

    // An object on its own clock evaluates at its own time unless paused.
    object->blendWeight = 1.0f;
    object->flagWord = OZM_ANIM_OWN_CLOCK;
    object->time = 6;
    // The object's own time of 6 is used instead of the given 1. Once paused, the given time is
    // used.
    object->EvaluatePosition(1.0f);
    EXPECT_TRUE(object->position.EqualsXYZ(6, 0, 0, 1e-5f));
    object->play.flags = OZM_ANIM_PAUSED;
    object->EvaluatePosition(1.0f);
    EXPECT_TRUE(object->position.EqualsXYZ(1, 0, 0, 1e-5f));

    // Without a track: the rest pose.
    object->currentTrack = nullptr;
    object->Evaluate(3.0f);
    EXPECT_TRUE(object->position.EqualsXYZ(0, 0, 0, 0));
    EXPECT_TRUE(object->rotation.Equals(ozmQuat(), 0));
    object->Release(true);
}

TEST_F(AnimObjectTest, AnimationSetReferencesFollowTheObject)
{
    auto* object = new ozmAnimObject;
    object->AddRef(1); // two references
    ozmAnimSet* set = MakeSet();
    ozmAnimTrack* track = set->GetTrack(0);
    object->SetAnimSet(set);
    // The set's count of 1 from its creation is taken over by the object. Each further reference
    // of the object adds one: 1 + (2 − 1) = 2. Its tracks follow the same count.
    EXPECT_EQ(set->refCount, 2);
    EXPECT_EQ(track->refCount, 2);
    object->SetAnimSet(set); // the same set: nothing
    EXPECT_EQ(set->refCount, 2);
    EXPECT_EQ(object->AddRef(1), 3);
    EXPECT_EQ(set->refCount, 3);
    EXPECT_EQ(object->Release(true), 2);
    EXPECT_EQ(set->refCount, 2);

    // A new set reselects the tracks by index and drops the old set entirely.
    object->currentTrackIndex = 1;
    object->currentTrack = set->GetTrack(1);
    ozmAnimSet* other = MakeSet();
    other->AddRef(1); // held by the test too
    object->SetAnimSet(other);
    EXPECT_EQ(object->currentTrack, other->GetTrack(1));
    EXPECT_EQ(object->blendTrack, nullptr);
    // 1 from creation, 1 from the test, and 1 more for the object's second reference.
    EXPECT_EQ(other->refCount, 3);

    EXPECT_EQ(object->Release(true), 1);
    EXPECT_EQ(object->Release(true), 0); // object destroyed
    EXPECT_EQ(other->refCount, 1);
    other->Release(true);
}

class CountedMorph : public ozmMorphData {
public:
    // Counts live instances through alive. Clone makes another counted instance.
    explicit CountedMorph(int* alive) : alive_(alive) { ++*alive_; }
    ~CountedMorph() override { --*alive_; }
    ozmMorphData* Clone() const override { return new CountedMorph(alive_); }

private:
    int* alive_;
};

TEST_F(AnimObjectTest, CopyToKeepsOwnershipStraight)
{
    int morphs = 0;
    auto* source = new ozmAnimObject;
    source->SetAnimSet(MakeSet());
    source->currentTrack = source->animSet->GetTrack(0);
    source->SetMorph(new CountedMorph(&morphs));
    source->preTransform = new ozmMatrixPair;
    source->time = 7;
    source->play.fps = 24;
    source->rotation = ozmQuat(0, 1, 0, 0);
    source->looped = 1;

    auto* target = new ozmAnimObject;
    target->AddRef(1);
    ozmAnimSet* oldSet = MakeSet();
    oldSet->AddRef(1); // held by the test too
    target->SetAnimSet(oldSet);
    // 1 from creation, 1 held by the test, and 1 for the target's second reference.
    EXPECT_EQ(oldSet->refCount, 3);
    target->postTransform = new ozmMatrixPair;
    target->SetMorph(new CountedMorph(&morphs));
    EXPECT_EQ(morphs, 2);

    // CopyTo copies the source's values, drops the target's set, tracks and transforms, and
    // replaces its morph with a clone of the source's. The target's reference count is kept.
    source->CopyTo(target);
    EXPECT_EQ(target->refCount, 2);
    EXPECT_EQ(target->time, 7.0f);
    EXPECT_EQ(target->play.fps, 24.0f);
    EXPECT_EQ(target->looped, 1);
    EXPECT_TRUE(target->rotation.Equals(ozmQuat(0, 1, 0, 0), 0));
    EXPECT_EQ(target->animSet, nullptr);
    EXPECT_EQ(target->currentTrack, nullptr);
    EXPECT_EQ(target->preTransform, nullptr);
    EXPECT_EQ(target->postTransform, nullptr);
    EXPECT_EQ(oldSet->refCount, 1); // both of the target's references dropped
    ASSERT_NE(target->morph, nullptr);
    EXPECT_NE(target->morph, source->morph);
    EXPECT_EQ(morphs, 2); // the target's old morph went, a copy came

    // Assign alone copies values and leaves owned parts alone.
    auto* plain = new ozmAnimObject;
    // Assign copies only the plain values. The set, morph, transforms and reference count stay at
    // their defaults.
    plain->Assign(*source);
    EXPECT_EQ(plain->time, 7.0f);
    EXPECT_EQ(plain->animSet, nullptr);
    EXPECT_EQ(plain->morph, nullptr);
    EXPECT_EQ(plain->preTransform, nullptr);
    EXPECT_EQ(plain->refCount, 1);

    plain->Release(true);
    EXPECT_EQ(target->Release(true), 1);
    EXPECT_EQ(target->Release(true), 0);
    source->Release(true);
    // Both morphs went with their objects when the objects were destroyed.
    EXPECT_EQ(morphs, 0);
    oldSet->Release(true);

    // Releasing an object already at 0 does nothing.
    ozmAnimObject still;
    still.refCount = 0;
    EXPECT_EQ(still.Release(true), 0);
    EXPECT_EQ(still.refCount, 0);
}

} // namespace

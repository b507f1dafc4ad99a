/*
 * Exercises animation tracks and the sets that hold them, building keys through local helpers or
 * by appending key records straight into a channel's array, then checking evaluation,
 * linear-to-spline conversion, tangent setup, key reduction, clearing, cloning and reference
 * counts. Each track made with new ends with Release(true); after Release(false) the emptied
 * object still needs delete. Morph keys share CountedTarget objects, so refCount and the destroyed
 * counter show when each holder lets go. A set links its tracks through next, sets each one's
 * owner, and keeps their counts in step with its own.
 */
#include "engine/core/ozmanimset.h"
#include "engine/core/ozmanimtrack.h"

#include "animtestsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using animtest::CountedTarget;

// Rotation about the y axis, so every expected rotation in these tests is just an angle in
// radians.
ozmQuat Turn(float angle)
{
    ozmQuat q;
    q.FromAxisAngle(ozmVector3(0, 1, 0), angle);
    return q;
}

// Places one position key per value, 10 time units apart from time 0, with y and z zero; {0, 10,
// 30} gives keys at times 0, 10 and 20. Spline keys get null params.
void AddPositions(ozmAnimTrack* track, std::initializer_list<float> xs, bool spline = false)
{
    float t = 0;
    for (float x : xs) {
        float xyz[3] = {x, 0, 0};
        if (spline)
            track->AddPositionSplineKey(t, xyz, nullptr, true);
        else
            track->AddPositionKey(t, xyz, true);
        t += 10;
    }
}

// Position has three keys but rotation and scale only two, so past time 10 those two channels
// clamp while position still interpolates.
TEST(AnimTrack, EvaluatesLinearChannelsAndClampsAtTheEnds)
{
    ozmAnimTrack* track = new ozmAnimTrack;
    AddPositions(track, {0, 10, 30});
    ozmQuat a = Turn(0), b = Turn(1.0f);
    track->AddRotationKey(0, &a, true);
    track->AddRotationKey(10, &b, true);
    ozmScaleKey s0(0, ozmVector3(1, 1, 1)), s1(10, ozmVector3(3, 3, 3));
    track->scaleKeys.Append(&s0, 1);
    track->scaleKeys.Append(&s1, 1);
    // Worked rows: at t 5, x is halfway from 0 to 10, the angle halfway to 1 and the scale halfway
    // from 1 to 3, giving 2; at t 15, x is 10 + 0.5 × 20 = 20; at t 2.5 the scale is 1 + 0.25 × 2
    // = 1.5; times before 0 or after the last key hold the end values.
    struct Case {
        float t, x, angle, scale;
    } cases[] = {
        {-5, 0, 0, 1},  {0, 0, 0, 1},   {5, 5, 0.5f, 2},           {15, 20, 1, 3},
        {20, 30, 1, 3}, {99, 30, 1, 3}, {2.5f, 2.5f, 0.25f, 1.5f},
    };
    for (const Case& c : cases) {
        ozmVector3 p, s;
        ozmQuat r;
        track->EvaluatePosition(c.t, p, false);
        track->EvaluateRotation(c.t, r, false);
        track->EvaluateScale(c.t, s, false);
        // Streaming c.t names the failing sample time in the test output.
        EXPECT_TRUE(p.EqualsXYZ(c.x, 0, 0, 1e-5f)) << c.t;
        EXPECT_TRUE(r.Equals(Turn(c.angle), 1e-5f)) << c.t;
        EXPECT_TRUE(s.EqualsXYZ(c.scale, c.scale, c.scale, 1e-5f)) << c.t;
    }
    track->Release(true);

    // An empty track gives the rest pose.
    ozmAnimTrack* empty = new ozmAnimTrack;
    // The outputs start away from the rest pose, so passing shows that evaluation writes zero
    // position, identity rotation and unit scale rather than leaving them as they were.
    ozmVector3 p(5, 5, 5), s;
    ozmQuat r(1, 0, 0, 0);
    empty->EvaluatePosition(3, p, false);
    empty->EvaluateRotation(3, r, false);
    empty->EvaluateScale(3, s, false);
    EXPECT_TRUE(p.EqualsXYZ(0, 0, 0, 0));
    EXPECT_TRUE(r.Equals(ozmQuat(), 0));
    EXPECT_TRUE(s.EqualsXYZ(1, 1, 1, 0));
    empty->Release(true);
}

TEST(AnimTrack, ChannelConversion)
{
    ozmSplineParams params{0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    // Rows: three linear keys plus a linear one at 35 stay linear (4, 0); a spline key at 95 onto
    // ten linear keys moves the whole channel to splines, giving 11; at time 40 the new key lands
    // on an existing key's time, so the count stays 10; on an empty channel the spline key is
    // simply the first.
    struct Case {
        const char* what;
        int linearKeys;
        bool addSpline;
        float time;
        int expectLinear, expectSpline;
    } cases[] = {
        {"linear onto linear", 3, false, 35, 4, 0},
        {"spline onto 10 linear", 10, true, 95, 0, 11},
        {"spline onto 10 linear at a key's time", 10, true, 40, 0, 10},
        {"spline onto empty", 0, true, 5, 0, 1},
    };
    for (const Case& c : cases) {
        ozmAnimTrack* track = new ozmAnimTrack;
        for (int i = 0; i < c.linearKeys; ++i) {
            ozmQuat q = Turn(0.1f * i);
            track->AddRotationKey(10.0f * i, &q, true);
        }
        ozmQuat q = Turn(2.0f);
        ozmRotKey* stored = c.addSpline ? track->AddRotationSplineKey(c.time, &q, &params, false)
                                        : track->AddRotationKey(c.time, &q, false);
        ASSERT_NE(stored, nullptr) << c.what;
        EXPECT_EQ(stored->isSpline, c.addSpline ? 1 : 0) << c.what;
        EXPECT_EQ(track->rotationKeys.count, c.expectLinear) << c.what;
        EXPECT_EQ(track->rotationSplineKeys.count, c.expectSpline) << c.what;
        // Once the channel is spline, the linear array is expected to hold no block at all and the
        // tangents to be marked for recomputation.
        if (c.expectSpline > 0) {
            EXPECT_FALSE(track->rotationKeys.HasBlock()) << c.what;
            EXPECT_EQ(track->rotationTangentsDirty, 1) << c.what;
        }
        ozmRotKey* found = track->FindRotationKey(c.time, 0);
        ASSERT_NE(found, nullptr) << c.what;
        // q and -q describe the same rotation, so either sign counts as a match.
        EXPECT_TRUE(found->value.Equals(q, 1e-6f) || found->value.Equals(-q, 1e-6f)) << c.what;
        track->Release(true);
    }

    // A linear key added to a spline channel becomes a spline key with zero params.
    ozmAnimTrack* track = new ozmAnimTrack;
    // Spline keys sit at times 0 and 10, so the linear key at time 5 must be inserted between
    // them, at index 1.
    AddPositions(track, {1, 2}, true);
    float xyz[3] = {7, 8, 9};
    ozmPosKey* stored = track->AddPositionKey(5, xyz, false);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->isSpline, 1);
    EXPECT_EQ(track->positionKeys.count, 0);
    ASSERT_EQ(track->positionSplineKeys.count, 3);
    const ozmPosSplineKey& middle = track->positionSplineKeys.keys[1];
    EXPECT_EQ(middle.time, 5.0f);
    EXPECT_EQ(middle.params.tension, 0.0f);
    EXPECT_EQ(middle.params.easeTo, 0.0f);
    // FindPositionKey must hand back the very address inside the spline array that the insert
    // returned.
    EXPECT_EQ(track->FindPositionKey(5, 0), &middle);
    track->Release(true);
}

TEST(AnimTrack, SplineTangentsAreSetUpOnDemand)
{
    ozmAnimTrack* track = new ozmAnimTrack;
    AddPositions(track, {0, 10, 20}, true);
    // Spline keys at x 0, 10 and 20 keep zero tangents and a dirty flag until something evaluates
    // the channel.
    EXPECT_EQ(track->positionTangentsDirty, 1);
    EXPECT_TRUE(track->positionSplineKeys.keys[1].outTangent.EqualsXYZ(0, 0, 0, 0));
    ozmVector3 p;
    track->EvaluatePosition(5, p, false);
    EXPECT_EQ(track->positionTangentsDirty, 0);
    // With neighbours at x 0 and 20, the middle key's out tangent comes out as 10.
    EXPECT_TRUE(track->positionSplineKeys.keys[1].outTangent.EqualsXYZ(10, 0, 0, 1e-5f));
    EXPECT_NEAR(p.x, 5.0f, 1e-4f); // a straight line stays straight

    // Looping takes the channel as closed: the first key sees the key before the last.
    track->SetupPositionTangents(true);
    EXPECT_EQ(track->loop, 1);
    EXPECT_TRUE(track->positionSplineKeys.keys[0].outTangent.EqualsXYZ(0, 0, 0, 1e-5f))
        << "neighbours 10 and 10";
    track->Release(true);
}

// Each case runs once on linear and once on spline keys built by AddPositions, so both channel
// kinds must reduce alike.
TEST(AnimTrack, ReduceKeys)
{
    // Rows show the rule by example: in "A A A B" only the middle 1 goes; "A A" and "A A A A"
    // shrink to one key; "A B A" keeps all; in "B A A A B" one of the three 1s goes. With
    // tolerance 0.1, 1.05 lies within 0.1 of both 1 and 0.98 and is dropped; with tolerance 0
    // nothing is near enough.
    struct Case {
        const char* what;
        std::initializer_list<float> values;
        float tolerance;
        std::vector<float> expected;
    } cases[] = {
        {"A A A B", {1, 1, 1, 2}, 0.0f, {1, 1, 2}},
        {"A A", {1, 1}, 0.0f, {1}},
        {"A", {1}, 0.0f, {1}},
        {"A B A", {1, 2, 1}, 0.0f, {1, 2, 1}},
        {"A A A A", {1, 1, 1, 1}, 0.0f, {1}},
        {"near values with tolerance", {1, 1.05f, 0.98f, 2}, 0.1f, {1, 0.98f, 2}},
        {"near values exactly", {1, 1.05f, 0.98f, 2}, 0.0f, {1, 1.05f, 0.98f, 2}},
        {"B A A A B", {2, 1, 1, 1, 2}, 0.0f, {2, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        for (bool spline : {false, true}) {
            ozmAnimTrack* track = new ozmAnimTrack;
            AddPositions(track, c.values, spline);
            track->ReduceKeys(c.tolerance);
            std::vector<float> got;
            if (spline) {
                for (const ozmPosSplineKey& k : track->positionSplineKeys)
                    got.push_back(k.value.x);
            } else {
                for (const ozmPosKey& k : track->positionKeys)
                    got.push_back(k.value.x);
            }
            EXPECT_EQ(got, c.expected) << c.what << (spline ? " (spline)" : "");
            track->Release(true);
        }
    }

    // Rotations compare as quaternions; the first key is never removed.
    ozmAnimTrack* track = new ozmAnimTrack;
    ozmQuat a = Turn(0.5f), b = Turn(1.0f);
    // Using the current count as the time puts the four keys at 0, 1, 2 and 3.
    for (const ozmQuat* q : {&a, &a, &b, &b})
        track->AddRotationSplineKey(static_cast<float>(track->rotationSplineKeys.count), q, nullptr, true);
    track->ReduceKeys(0.0f);
    // Of a, a, b, b three keys remain, and reducing leaves the rotation tangents not dirty.
    EXPECT_EQ(track->rotationSplineKeys.count, 3);
    EXPECT_EQ(track->rotationTangentsDirty, 0);
    track->Release(true);
}

TEST(AnimTrack, RemoveAllKeysEmptiesEveryChannel)
{
    int destroyed = 0;
    ozmAnimTrack* track = new ozmAnimTrack;
    AddPositions(track, {1, 2});
    float xyz[3] = {1, 2, 3};
    ozmPosSplineKey ps(0, ozmVector3(1, 2, 3), {});
    track->positionSplineKeys.Append(&ps, 1);
    ozmQuat q;
    track->AddRotationKey(0, &q, true);
    ozmRotSplineKey rs(0, q, {});
    track->rotationSplineKeys.Append(&rs, 1);
    ozmScaleKey s(0, ozmVector3(xyz[0], xyz[1], xyz[2]));
    track->scaleKeys.Append(&s, 1);
    ozmScaleSplineKey ss(0, ozmVector3(2, 2, 2), {});
    track->scaleSplineKeys.Append(&ss, 1);
    ozmMorphKey mk(0, new CountedTarget(&destroyed));
    track->morphKeys.Append(&mk, 1);
    // Appending gave the track's key its own reference; clearing the local key leaves the track as
    // the only holder, so destroyed stays 0 until the track lets go.
    mk.SetTarget(nullptr);
    EXPECT_EQ(destroyed, 0);

    // Clearing must release the morph target, which is why destroyed goes to 1, and must free
    // every channel's block.
    track->RemoveAllKeys();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(track->positionKeys.HasBlock());
    EXPECT_FALSE(track->rotationKeys.HasBlock());
    EXPECT_FALSE(track->scaleKeys.HasBlock());
    EXPECT_FALSE(track->positionSplineKeys.HasBlock());
    EXPECT_FALSE(track->rotationSplineKeys.HasBlock());
    EXPECT_FALSE(track->scaleSplineKeys.HasBlock());
    EXPECT_FALSE(track->morphKeys.HasBlock());
    // With no keys left, evaluation falls back to the rest pose: zero position and unit scale.
    ozmVector3 p, sc;
    track->EvaluatePosition(0, p, false);
    track->EvaluateScale(0, sc, false);
    EXPECT_TRUE(p.EqualsXYZ(0, 0, 0, 0));
    EXPECT_TRUE(sc.EqualsXYZ(1, 1, 1, 0));
    track->Release(true);
}

TEST(AnimTrack, CloneCopiesEveryChannelAndSharesMorphTargets)
{
    int destroyed = 0;
    auto* target = new CountedTarget(&destroyed);
    ozmAnimTrack* track = new ozmAnimTrack;
    AddPositions(track, {1, 2, 3}, true);
    ozmQuat q = Turn(0.3f);
    track->AddRotationKey(4, &q, true);
    ozmScaleKey s(2, ozmVector3(2, 2, 2));
    track->scaleKeys.Append(&s, 1);
    ozmMorphKey mk(1, ozmShare(target));
    track->morphKeys.Append(&mk, 1);
    track->morphKeys.Append(&mk, 1);
    mk.SetTarget(nullptr);
    // One reference comes from new and one from each of the two appended keys; the local key's
    // share was dropped by SetTarget(nullptr), giving 3.
    EXPECT_EQ(target->refCount, 3);

    ozmAnimTrack* copy = track->Clone();
    EXPECT_EQ(copy->refCount, 1);
    EXPECT_EQ(copy->positionSplineKeys.count, 3);
    EXPECT_EQ(copy->rotationKeys.count, 1);
    EXPECT_EQ(copy->scaleKeys.count, 1);
    EXPECT_EQ(copy->morphKeys.count, 2);
    // The clone's two morph keys add one reference each, 3 + 2 = 5, so the target is shared rather
    // than duplicated.
    EXPECT_EQ(target->refCount, 5);
    EXPECT_TRUE(copy->rotationKeys.first->value.Equals(q, 0));
    // The copy's spline keys are held in a separate array from the original's.
    EXPECT_NE(copy->positionSplineKeys.keys, track->positionSplineKeys.keys);

    // Each track's release drops two references, one per morph key, leaving only the test's own
    // reference, whose release destroys the target.
    EXPECT_EQ(track->Release(true), 0);
    EXPECT_EQ(target->refCount, 3);
    EXPECT_EQ(copy->Release(true), 0);
    EXPECT_EQ(target->refCount, 1);
    target->Release(true);
    EXPECT_EQ(destroyed, 1);
}

TEST(AnimTrack, ReleaseWithoutDestroyEmptiesTheTrack)
{
    ozmAnimTrack* track = new ozmAnimTrack;
    AddPositions(track, {1, 2});
    AddPositions(track, {1, 2}, true);
    // Release(false) still returns 0 and frees the key blocks but leaves the object itself, which
    // the test then deletes.
    EXPECT_EQ(track->Release(false), 0);
    EXPECT_FALSE(track->positionKeys.HasBlock());
    EXPECT_FALSE(track->positionSplineKeys.HasBlock());
    delete track;
}

TEST(AnimSet, ReferenceCountsFollowTheSet)
{
    ozmAnimSet* set = new ozmAnimSet;
    ozmAnimTrack* first = set->AddTrack(nullptr);
    EXPECT_EQ(set->trackCount, 1);
    EXPECT_EQ(first->refCount, 1);
    EXPECT_EQ(first->owner, set);

    // Adding references to the set adds the same number to each of its tracks: 1 + 2 = 3.
    EXPECT_EQ(set->AddRef(2), 3);
    EXPECT_EQ(first->refCount, 3);

    // A chain added later gets the references it lacks.
    ozmAnimTrack* second = new ozmAnimTrack;
    // second and third come in with no set references and are raised to the set's count of 3.
    ozmAnimTrack* third = new ozmAnimTrack;
    second->next = third;
    EXPECT_EQ(set->AddTrack(second), second);
    EXPECT_EQ(set->trackCount, 3);
    EXPECT_EQ(second->refCount, 3);
    EXPECT_EQ(third->refCount, 3);
    EXPECT_EQ(third->owner, set);
    // GetTrack walks the chain by index; an index past the end or a negative one gives null.
    EXPECT_EQ(set->GetTrack(0), first);
    EXPECT_EQ(set->GetTrack(2), third);
    EXPECT_EQ(set->GetTrack(3), nullptr);
    EXPECT_EQ(set->GetTrack(-1), nullptr);

    // A track held elsewhere too outlives the set.
    third->AddRef(1);
    // third's extra reference puts it at 4; each set release lowers every track by one, so first
    // goes 3, 2, 1 and third 4, 3, 2.
    EXPECT_EQ(set->Release(true), 2);
    EXPECT_EQ(set->Release(true), 1);
    EXPECT_EQ(first->refCount, 1);
    EXPECT_EQ(third->refCount, 2);
    EXPECT_EQ(set->Release(true), 0); // set, first and second are gone
    // On the last release third keeps its extra reference and is detached from the set, with owner
    // and next cleared.
    EXPECT_EQ(third->refCount, 1);
    EXPECT_EQ(third->owner, nullptr);
    EXPECT_EQ(third->next, nullptr);
    third->Release(true);
}

TEST(AnimSet, CloneAndSavedSize)
{
    ozmAnimSet* set = new ozmAnimSet;
    ozmAnimTrack* track = set->AddTrack(nullptr);
    AddPositions(track, {1, 2});
    for (int i = 0; i < 3; ++i) {
        ozmQuat q = Turn(0.2f * i);
        track->AddRotationSplineKey(static_cast<float>(i), &q, nullptr, true);
    }
    EXPECT_EQ(set->GetSavedSize(), 4 + 4 + 48 + 240);
    ozmMorphKey mk;
    track->morphKeys.Append(&mk, 1); // morph keys are not saved with the set
    // Adding a morph key leaves the size at 296, while an empty second track adds 4, giving 300.
    EXPECT_EQ(set->GetSavedSize(), 296);
    set->AddTrack(nullptr);
    EXPECT_EQ(set->GetSavedSize(), 300);

    // The set holds 2 references when cloned, yet the copy and its tracks start at 1, and the
    // copy's tracks are new objects.
    set->AddRef(1);
    ozmAnimSet* copy = set->Clone();
    EXPECT_EQ(copy->refCount, 1);
    EXPECT_EQ(copy->trackCount, 2);
    EXPECT_EQ(copy->GetTrack(0)->refCount, 1);
    EXPECT_NE(copy->GetTrack(0), track);
    EXPECT_EQ(copy->GetSavedSize(), 300);
    EXPECT_EQ(copy->Release(true), 0);
    // The original still has its extra reference, so it needs two releases.
    EXPECT_EQ(set->Release(true), 1);
    EXPECT_EQ(set->Release(true), 0);
}

} // namespace

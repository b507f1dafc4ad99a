/*
 * Tests the interpolation layer: the ease curve, the TCB neighbour coefficients, spline tangent
 * setup, squad rotation curves, the quaternion hemisphere fix and linear key interpolation. Some
 * tests build key arrays by hand and call key methods directly. Others add keys through an
 * ozmAnimTrack and sample it with EvaluatePosition, EvaluateRotation or EvaluateScale. Most cases
 * are tables of inputs and hand-worked expected numbers, and the last test checks only that badly
 * ordered key times never give NaN or infinity.
 */
#include "engine/core/ozmanimkeys.h"
#include "engine/core/ozmanimtrack.h"
#include "engine/core/ozminterp.h"
#include "engine/core/ozmkeyarray.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds a quaternion from an axis and an angle so that the rotation tables below can be written
// inline.
ozmQuat AxisAngle(float ax, float ay, float az, float angle)
{
    ozmQuat q;
    q.FromAxisAngle(ozmVector3(ax, ay, az), angle);
    return q;
}

// Each row is u, easeFrom, easeTo and the expected value. For example, with a = 0.5, b = 0 and u =
// 0.25, the expected value is 0.0625 / (0.5 * 1.5), which is about 0.0833. The rows at u = 1 and u
// = -0.1 pin down the ends, where the curve must give exactly 1 and 0.
TEST(EaseCurve, Table)
{
    struct Case {
        float u, a, b, expected;
    } cases[] = {
        {0.3f, 0.0f, 0.0f, 0.3f}, // no easing: identity
        {1.0f, 0.0f, 0.0f, 1.0f},
        {0.25f, 0.5f, 0.5f, 0.125f}, // 2u^2 up to 0.5
        {0.5f, 0.5f, 0.5f, 0.5f},
        {0.75f, 0.5f, 0.5f, 0.875f}, // 1 - 2(1 - u)^2 after
        {0.25f, 1.0f, 1.0f, 0.125f}, // normalised to 0.5 each first
        {0.75f, 1.0f, 1.0f, 0.875f},
        {0.25f, 0.5f, 0.0f, 1.0f / 1.5f / 0.5f * 0.0625f},
        {0.75f, 0.5f, 0.0f, (2.0f * 0.75f - 0.5f) / 1.5f},
        {1.0f, 0.5f, 0.0f, 1.0f}, // a zero easeTo at u = 1 divided 0 by 0
        {1.0f, 0.3f, 0.0f, 1.0f},
        {0.0f, 0.0f, 0.5f, 0.0f},
        {1.0f, 0.0f, 0.5f, 1.0f},
        {0.5f, 0.0f, 0.5f, 1.0f - (1.0f / 1.5f / 0.5f) * 0.25f},
        {0.4f, 0.0f, 0.5f, (2.0f * 0.4f) / 1.5f},
        {-0.1f, 0.0f, 0.5f, 0.0f}, // before the key with a zero easeFrom
    };
    for (const Case& c : cases) {
        float v = EaseCurve(c.u, c.a, c.b);
        // The finiteness check runs before the near check so that a 0/0 result is reported with
        // its inputs rather than only as a failed comparison.
        EXPECT_TRUE(std::isfinite(v)) << c.u << " " << c.a << " " << c.b;
        EXPECT_NEAR(v, c.expected, 1e-6f) << "u " << c.u << " a " << c.a << " b " << c.b;
    }
}

// A spline array with the given times and zero values, and params on every key.
ozmKeyArray<ozmPosSplineKey>* MakeKeys(std::initializer_list<float> times, const ozmSplineParams& params = {})
{
    // The caller owns the returned array, and the test below wraps it in a unique_ptr. Every key
    // gets the same params and a zero value, so only the times and params shape the coefficients.
    auto* keys = new ozmKeyArray<ozmPosSplineKey>;
    for (float t : times) {
        ozmPosSplineKey key(t, ozmVector3(), params);
        keys->Append(&key, 1);
    }
    return keys;
}

// The uneven row has a spacing of 10 behind and 20 ahead. That gives 10/30 = 1/3 for k0 and k1 and
// 20/30 = 2/3 for k2 and k3. The duplicate-time and coincident-neighbour rows would divide by a
// zero span; they expect the same 0.5 as even spacing.
TEST(TcbCoefficients, Table)
{
    struct Case {
        const char* what;
        std::initializer_list<float> times;
        int key;
        bool previous, next;
        ozmSplineParams params;
        ozmTcb expected;
    } cases[] = {
        {"even spacing, zero params: Catmull-Rom", {0, 10, 20}, 1, true, true, {}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"missing neighbour", {0, 10, 20}, 0, false, true, {}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"uneven spacing", {0, 10, 30}, 1, true, true, {}, {1 / 3.0f, 1 / 3.0f, 2 / 3.0f, 2 / 3.0f}},
        {"tension halves", {0, 10, 20}, 1, true, true, {0.5f, 0, 0, 0, 0}, {0.25f, 0.25f, 0.25f, 0.25f}},
        {"bias", {0, 10, 20}, 1, true, true, {0, 0.5f, 0, 0, 0}, {0.75f, 0.25f, 0.75f, 0.25f}},
        {"continuity 1 on uneven spacing", {0, 10, 30}, 1, true, true, {0, 0, 1, 0, 0}, {0, 1, 1, 0}},
        {"duplicate times", {5, 5, 5}, 1, true, true, {}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"neighbours on one time", {0, 5, 0}, 1, true, true, {}, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ozmKeyArray<ozmPosSplineKey>> keys(MakeKeys(c.times, c.params));
        ozmPosSplineKey* k = keys->keys + c.key;
        // Passing nullptr for a neighbour that exists lets a middle key of the array stand in for
        // an end key.
        ozmTcb r = TcbCoefficients(c.previous ? k - 1 : nullptr, *k, c.next ? k + 1 : nullptr);
        EXPECT_NEAR(r.k0, c.expected.k0, 1e-6f) << c.what;
        EXPECT_NEAR(r.k1, c.expected.k1, 1e-6f) << c.what;
        EXPECT_NEAR(r.k2, c.expected.k2, 1e-6f) << c.what;
        EXPECT_NEAR(r.k3, c.expected.k3, 1e-6f) << c.what;
    }
}

// In a loop the last key repeats the first at the end of the cycle, so the first key's predecessor
// is last - 1, not last.
TEST(TcbCoefficients, LoopWrapKeepsTheSpacing)
{
    // Keys at 0, 10, 30, 40 (the last closes the loop). The first key's looped predecessor is
    // the key at 30, ten frames before the end: spacing 10 behind, 10 ahead.
    std::unique_ptr<ozmKeyArray<ozmPosSplineKey>> keys(MakeKeys({0, 10, 30, 40}));
    ozmPosSplineKey* first = keys->first;
    ozmTcb r = TcbCoefficients(keys->last - 1, *first, first + 1);
    EXPECT_NEAR(r.k0, 0.5f, 1e-6f);
    EXPECT_NEAR(r.k2, 0.5f, 1e-6f);
    // The last key's looped successor is the key at 10: 10 behind, 10 ahead.
    ozmPosSplineKey* last = keys->last;
    // The wrapped successor is first + 1 at time 10. The spacing is 40 - 30 = 10 behind and 10 - 0
    // = 10 ahead, so both coefficients stay at 0.5.
    r = TcbCoefficients(last - 1, *last, first + 1);
    EXPECT_NEAR(r.k0, 0.5f, 1e-6f);
    EXPECT_NEAR(r.k3, 0.5f, 1e-6f);
}

// At t = 15 the tangents are (4 - 0) / 2 = 2 and (9 - 1) / 2 = 4. Hermite at s = 0.5 gives 2.5 +
// (2 - 4) / 8 = 2.25. At t = 12.5 (s = 0.25) the basis weights 0.84375, 0.140625, 0.15625 and
// -0.046875 give 1.5625. The y channel is twice x to show each axis is interpolated on its own.
TEST(SplineKeys, ZeroParamsGiveCatmullRom)
{
    // Values 0, 1, 4, 9 every 10 frames: the middle segment at its half is the Catmull-Rom value.
    ozmAnimTrack* track = new ozmAnimTrack;
    const float values[] = {0, 1, 4, 9};
    for (int i = 0; i < 4; ++i) {
        float xyz[3] = {values[i], 2 * values[i], 0};
        track->AddPositionSplineKey(10.0f * i, xyz, nullptr, true);
    }
    struct Case {
        float t, expected;
    } cases[] = {{15.0f, 2.25f}, {10.0f, 1.0f}, {20.0f, 4.0f}, {12.5f, 1.5625f}};
    for (const Case& c : cases) {
        ozmVector3 out;
        track->EvaluatePosition(c.t, out, false);
        EXPECT_NEAR(out.x, c.expected, 1e-5f) << c.t;
        EXPECT_NEAR(out.y, 2 * c.expected, 1e-5f) << c.t;
    }
    const ozmPosSplineKey& k = track->positionSplineKeys.keys[1];
    // With neighbours 0 and 4 in x, and 0 and 8 in y, the tangent is (2, 4, 0).
    EXPECT_TRUE(k.inTangent.Equals(ozmVector3(2, 4, 0), 1e-6f)); // (n - p) / 2
    EXPECT_TRUE(k.outTangent.Equals(ozmVector3(2, 4, 0), 1e-6f));
    track->Release(true);
}

TEST(SplineKeys, OneNeighbour)
{
    ozmKeyArray<ozmPosSplineKey> pos;
    ozmPosSplineKey a(0, ozmVector3(1, 0, 0), {}), b(10, ozmVector3(3, 0, 0), {});
    pos.Append(&a, 1);
    pos.Append(&b, 1);
    // Position: the missing neighbour is reflected through the key, so the slope is (3 - 1).
    EXPECT_TRUE(pos.first->SetupTangents(nullptr, pos.last));
    EXPECT_TRUE(pos.first->outTangent.Equals(ozmVector3(2, 0, 0), 1e-6f));
    EXPECT_TRUE(pos.first->inTangent.Equals(ozmVector3(2, 0, 0), 1e-6f));

    ozmKeyArray<ozmScaleSplineKey> scale;
    ozmScaleSplineKey c(0, ozmVector3(1, 1, 1), {}), d(10, ozmVector3(3, 3, 3), {});
    scale.Append(&c, 1);
    scale.Append(&d, 1);
    // Scale: the neighbour's value stands on both sides, so the two slopes cancel.
    scale.first->inTangent = scale.first->outTangent = ozmVector3(7, 7, 7);
    EXPECT_TRUE(scale.first->SetupTangents(nullptr, scale.last));
    EXPECT_TRUE(scale.first->inTangent.Equals(ozmVector3(0, 0, 0), 1e-6f));
    EXPECT_TRUE(scale.first->outTangent.Equals(ozmVector3(0, 0, 0), 1e-6f));
    EXPECT_TRUE(scale.last->SetupTangents(scale.first, nullptr));
    EXPECT_TRUE(scale.last->inTangent.Equals(ozmVector3(0, 0, 0), 1e-6f));

    // No neighbour: zero tangents and false.
    ozmPosSplineKey lone(0, ozmVector3(5, 5, 5), {});
    // The 9s are placed beforehand so that the zero result shows the lone key's tangent was
    // cleared.
    lone.inTangent = ozmVector3(9, 9, 9);
    EXPECT_FALSE(lone.SetupTangents(nullptr, nullptr));
    EXPECT_TRUE(lone.inTangent.EqualsXYZ(0, 0, 0, 0));
}

// The params mix tension, bias, continuity and easing so that squad is tested away from the plain
// Catmull-Rom case.
TEST(SplineKeys, SquadHitsItsKeysAndStaysUnit)
{
    ozmAnimTrack* track = new ozmAnimTrack;
    const ozmQuat values[] = {ozmQuat(), AxisAngle(0, 1, 0, 1.0f), AxisAngle(1, 1, 0, 2.5f),
                              AxisAngle(0, 0, 1, -1.0f)};
    ozmSplineParams eased{0.2f, -0.3f, 0.1f, 0.5f, 0.5f};
    for (int i = 0; i < 4; ++i)
        track->AddRotationSplineKey(10.0f * i, &values[i], &eased, true);
    for (int i = 0; i < 4; ++i) {
        ozmQuat out;
        track->EvaluateRotation(10.0f * i, out, false);
        const ozmQuat& stored = track->rotationSplineKeys.keys[i].value;
        EXPECT_TRUE(out.Equals(stored, 1e-6f)) << i;
        // The stored value may be the negated input, because hemisphere fixing can flip a key; q
        // and -q give the same rotation.
        EXPECT_TRUE(stored.Equals(values[i], 1e-6f) || stored.Equals(-values[i], 1e-6f)) << i;
    }
    for (float t = 0.0f; t <= 30.0f; t += 0.5f) {
        ozmQuat out;
        track->EvaluateRotation(t, out, false);
        // Sampling every half frame across all three segments checks that the blended result stays
        // unit length.
        EXPECT_NEAR(out.Length(), 1.0f, 1e-4f) << t;
    }
    // Just after a key and just before the next, the curve is close to those keys.
    ozmQuat near;
    track->EvaluateRotation(10.01f, near, false);
    // A dot product of magnitude near 1 means the same rotation up to sign.
    EXPECT_NEAR(std::fabs(near.Dot(track->rotationSplineKeys.keys[1].value)), 1.0f, 1e-4f);
    track->EvaluateRotation(19.99f, near, false);
    EXPECT_NEAR(std::fabs(near.Dot(track->rotationSplineKeys.keys[2].value)), 1.0f, 1e-4f);
    track->Release(true);
}

// The rows show the rule: the key is negated only when its dot product with the predecessor is
// negative. The orthogonal row has a dot of 0 and is kept unchanged.
TEST(RotationKeys, FixHemisphere)
{
    ozmQuat a = AxisAngle(0, 1, 0, 0.5f);
    struct Case {
        const char* what;
        ozmQuat previous, key, expected;
    } cases[] = {
        {"negation of the predecessor", a, -a, a},
        {"already near", a, a, a},
        {"equally far both ways", ozmQuat(1, 0, 0, 0), ozmQuat(0, 1, 0, 0), ozmQuat(0, 1, 0, 0)},
        {"nearer when negated", ozmQuat(), ozmQuat(0.1f, 0.2f, 0.3f, -0.9f),
         ozmQuat(-0.1f, -0.2f, -0.3f, 0.9f)},
    };
    for (const Case& c : cases) {
        ozmKeyArray<ozmRotKey> keys;
        ozmRotKey p(0, c.previous), k(1, c.key);
        keys.Append(&p, 1);
        keys.Append(&k, 1);
        keys.last->FixHemisphere();
        // A zero tolerance requires a pure sign flip with no renormalising.
        EXPECT_TRUE(keys.last->value.Equals(c.expected, 0.0f)) << c.what;
        // The first key has no predecessor, so it must come out unchanged.
        keys.first->FixHemisphere(); // the first key has no predecessor
        EXPECT_TRUE(keys.first->value.Equals(c.previous, 0.0f)) << c.what;
    }
}

// The key at 0 interpolates towards the key at 10. At t = 2.5 that is a quarter of the way, giving
// (2.5, 5, 7.5). Before its time the key gives its own value, and the last key holds its value
// after its time.
TEST(Interpolation, KeysHoldTheirValueAtAndAfterTheirTime)
{
    ozmKeyArray<ozmPosKey> keys;
    ozmPosKey a(0, ozmVector3(0, 0, 0)), b(10, ozmVector3(10, 20, 30));
    keys.Append(&a, 1);
    keys.Append(&b, 1);
    ozmVector3 out;
    keys.first->Interpolate(0.0f, out);
    EXPECT_TRUE(out.EqualsXYZ(0, 0, 0, 0));
    keys.first->Interpolate(-5.0f, out);
    EXPECT_TRUE(out.EqualsXYZ(0, 0, 0, 0));
    keys.first->Interpolate(2.5f, out);
    EXPECT_TRUE(out.EqualsXYZ(2.5f, 5, 7.5f, 1e-6f));
    keys.last->Interpolate(100.0f, out);
    EXPECT_TRUE(out.EqualsXYZ(10, 20, 30, 0));
}

TEST(Interpolation, DuplicateKeyTimesStayFinite)
{
    // Appended keys are not checked for order; a file may repeat a time or go backwards.
    ozmAnimTrack* track = new ozmAnimTrack;
    const float times[] = {0, 5, 5, 5, 3, 10};
    for (int i = 0; i < 6; ++i) {
        float xyz[3] = {float(i), float(i * i), 1};
        ozmQuat q = AxisAngle(1, 0, 1, 0.3f * i);
        ozmSplineParams p{0.1f * i, 0.2f, -0.3f, 0.5f, 0.0f};
        track->AddPositionSplineKey(times[i], xyz, &p, true);
        track->AddRotationSplineKey(times[i], &q, &p, true);
        float sxyz[3] = {1, 2, 3};
        // Scale keys go straight into the key array, not through a track add method.
        ozmScaleSplineKey s(times[i], ozmVector3(sxyz[0], sxyz[1], sxyz[2]), p);
        track->scaleSplineKeys.Append(&s, 1);
    }
    for (bool loop : {false, true}) {
        // Both passes begin with all three dirty flags raised.
        track->positionTangentsDirty = track->rotationTangentsDirty = track->scaleTangentsDirty = 1;
        // The range runs from before the first time to after the last, so clamping at both ends is
        // exercised with the repeated and backward times.
        for (float t = -1.0f; t <= 11.0f; t += 0.25f) {
            ozmVector3 p, s;
            ozmQuat r;
            track->EvaluatePosition(t, p, loop);
            track->EvaluateRotation(t, r, loop);
            track->EvaluateScale(t, s, loop);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << t;
            EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) && std::isfinite(r.w))
                << t;
            EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z)) << t;
        }
    }
    track->Release(true);
}

} // namespace

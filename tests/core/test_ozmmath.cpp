/*
 * Checks the engine's vector, matrix, quaternion and color math against hand-computed values and
 * round trips. Matrices hold 16 floats in m, with the translation in elements 12 to 14, and a
 * product applies its left operand first, so scale then move maps (1,1,1) to (12,23,34). Most
 * operations write into an output that may also be one of their inputs, and several tests check
 * exactly that aliasing with a tolerance of 0. Degenerate input such as zero vectors, zero
 * quaternions, singular matrices or a w of 0 must give finite, defined results. Quaternions are
 * often compared up to sign because q and -q give the same rotation.
 */
#include "engine/core/ozmcolor.h"
#include "engine/core/ozmmatrix.h"
#include "engine/core/ozmquat.h"
#include "engine/core/ozmvector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kEps = 1e-5f;

// Copies the values in storage order, so each group of four in the literal lists fills m[0..3],
// m[4..7] and so on.
ozmMatrix MatrixOf(const float (&values)[16])
{
    ozmMatrix m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = values[i];
    return m;
}

void ExpectMatrixNear(const ozmMatrix& actual, const ozmMatrix& expected, float eps, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], eps) << what << ": element " << i;
}

// Two quaternions stand for the same rotation when they are equal or opposite.
bool SameRotation(const ozmQuat& a, const ozmQuat& b, float eps)
{
    return a.Equals(b, eps) || a.Equals(-b, eps);
}

ozmQuat Scaled(const ozmQuat& q, float s)
{
    return ozmQuat(q.x * s, q.y * s, q.z * s, q.w * s);
}

ozmQuat AxisAngle(float ax, float ay, float az, float angle)
{
    ozmQuat q;
    q.FromAxisAngle(ozmVector3(ax, ay, az), angle);
    return q;
}

TEST(Vector3, NormalizeEqualsAndCross)
{
    ozmVector3 v(3.0f, 0.0f, 4.0f);
    v.Normalize();
    // (3,0,4) has length 5, so normalizing gives (0.6,0,0.8).
    EXPECT_TRUE(v.EqualsXYZ(0.6f, 0.0f, 0.8f, kEps));
    ozmVector3 zero;
    // A zero vector stays exactly zero instead of being divided by its zero length.
    zero.Normalize();
    EXPECT_TRUE(zero.EqualsXYZ(0.0f, 0.0f, 0.0f, 0.0f));

    // Epsilon 0 means exact; a difference equal to epsilon counts as equal.
    ozmVector3 a(1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(a.Equals(ozmVector3(1.0f, 2.0f, 3.0f), 0.0f));
    EXPECT_FALSE(a.Equals(ozmVector3(1.0f, 2.0f, 3.0001f), 0.0f));
    // Here y and z match, and x differs by exactly 0.5, which passes with epsilon 0.5 and fails
    // with 0.25.
    EXPECT_TRUE(a.EqualsXYZ(1.5f, 2.0f, 3.0f, 0.5f));
    EXPECT_FALSE(a.EqualsXYZ(1.5f, 2.0f, 3.0f, 0.25f));

    // The output may be an input.
    ozmVector3 x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f);
    // x is overwritten with x cross y = (0,0,1) even though x is also the first input, so the
    // result must come out as if the inputs were read before writing.
    Vec3Cross(x, x, y);
    EXPECT_TRUE(x.EqualsXYZ(0.0f, 0.0f, 1.0f, 0.0f));
    ozmVector3 s(1.0f, 2.0f, 3.0f);
    // Trace: (1,2,3) doubled is (2,4,6), minus one is (1,3,5), scaled by 2 is (2,6,10).
    Vec3Add(s, s, s);
    Vec3Subtract(s, s, ozmVector3(1.0f, 1.0f, 1.0f));
    Vec3Scale(s, s, 2.0f);
    EXPECT_TRUE(s.EqualsXYZ(2.0f, 6.0f, 10.0f, 0.0f));
}

TEST(Matrix, ProductAppliesLeftOperandFirstAndMayAliasItsInputs)
{
    ozmMatrix scale, move;
    scale.MakeScale(2.0f, 3.0f, 4.0f);
    move.MakeTranslation(ozmVector3(10.0f, 20.0f, 30.0f));
    ozmMatrix product;
    // Trace: (1,1,1) is scaled to (2,3,4) and then moved by (10,20,30) to (12,23,34); the reverse
    // order would give (22,63,124).
    product.SetProduct(scale, move);
    ozmVector3 p;
    product.TransformCoord(p, ozmVector3(1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(p.EqualsXYZ(12.0f, 23.0f, 34.0f, kEps));

    ozmMatrix a = scale;
    // Passing the output as either input must give a result identical to the separate product,
    // with a tolerance of 0.
    a.SetProduct(a, move);
    ExpectMatrixNear(a, product, 0.0f, "this as left input");
    ozmMatrix b = move;
    b.SetProduct(scale, b);
    ExpectMatrixNear(b, product, 0.0f, "this as right input");
    ozmMatrix c = scale;
    // Squaring the scale matrix in place squares its diagonal: 2, 3 and 4 become 4, 9 and 16.
    MatrixMultiply(c, c, c);
    EXPECT_FLOAT_EQ(c.m[0], 4.0f);
    EXPECT_FLOAT_EQ(c.m[5], 9.0f);
    EXPECT_FLOAT_EQ(c.m[10], 16.0f);

    ozmMatrix t = MatrixOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    // Transposing swaps m[1] and m[4] (values 2 and 5) and leaves the diagonal element m[15] at
    // 16.
    t.Transpose();
    EXPECT_EQ(t.m[1], 5.0f);
    EXPECT_EQ(t.m[4], 2.0f);
    EXPECT_EQ(t.m[15], 16.0f);
}

TEST(Matrix, InverseUndoesTheMatrixAndMayOverwriteItsSource)
{
    // The cases are a diagonal scale with a translation, a permutation whose first pivot is zero,
    // and a general matrix.
    const ozmMatrix cases[] = {
        MatrixOf({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 2, 3, 1}),
        MatrixOf({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), // needs a row swap
        MatrixOf({1, 2, 0, 1, -1, 3, 2, 0, 4, 0, 1, 2, 0.5f, -2, 1, 3}),
    };
    for (const ozmMatrix& m : cases) {
        ozmMatrix inverse = m.Inverse();
        ozmMatrix product;
        product.SetProduct(m, inverse);
        // Multiplying by the inverse must give the identity within 1e-5, and inverting in place
        // must match the separate inverse exactly.
        ExpectMatrixNear(product, ozmMatrix(), 1e-5f, "m x inverse(m)");
        ozmMatrix self = m;
        self.SetInverse(self);
        ExpectMatrixNear(self, inverse, 0.0f, "inverse in place");
    }
}

TEST(Matrix, InverseOfAMatrixWithAZeroRowIsFinite)
{
    // Each case is singular: a zero row in various places, and finally all zeros; the inverse must
    // still contain no NaN or infinity.
    const ozmMatrix cases[] = {
        MatrixOf({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
        MatrixOf({1, 2, 3, 0, 0, 0, 0, 0, 4, 5, 6, 0, 0, 0, 0, 1}),
        MatrixOf({1, 2, 3, 4, 0, 0, 0, 0, 4, 5, 6, 7, 1, 1, 0, 1}),
        MatrixOf({0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}),
        MatrixOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
    };
    for (const ozmMatrix& m : cases) {
        ozmMatrix inverse = m.Inverse();
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(inverse.m[i])) << "element " << i << " = " << inverse.m[i];
    }
    // The regular part of the matrix is still inverted.
    ozmMatrix inverse = cases[0].Inverse();
    // In the first case only row 1 is zero, and the diagonal ones of the other three rows still
    // invert to 1.
    EXPECT_EQ(inverse.m[0], 1.0f);
    EXPECT_EQ(inverse.m[10], 1.0f);
    EXPECT_EQ(inverse.m[15], 1.0f);
}

TEST(Matrix, InverseTransformCoordUsesRotationAndTranslation)
{
    ozmMatrix m;
    // A 0.7 radian turn about y plus the translation (5,-2,1); InverseTransformCoord must undo
    // TransformCoord within 1e-5, even in place.
    AxisAngle(0, 1, 0, 0.7f).ToMatrix(m);
    m.m[12] = 5.0f;
    m.m[13] = -2.0f;
    m.m[14] = 1.0f;
    ozmVector3 p(1.0f, 2.0f, 3.0f), world, back;
    m.TransformCoord(world, p);
    m.InverseTransformCoord(back, world);
    EXPECT_TRUE(back.Equals(p, 1e-5f));
    m.InverseTransformCoord(world, world); // output aliases input
    EXPECT_TRUE(world.Equals(p, 1e-5f));
}

TEST(Matrix, TransformCoordWithZeroWStaysFinite)
{
    ozmMatrix projection;
    // Arguments are near 1, far 100, a vertical field of view of 90 degrees and aspect 1, matching
    // the hand-computed layout checked below.
    projection.SetPerspective(1.0f, 100.0f, kPi / 2.0f, 1.0f);
    ozmVector3 out;
    projection.TransformCoord(out, ozmVector3(1.0f, 2.0f, 0.0f)); // w = z = 0
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z));
    // The point's z of 0 gives w = 0; the result stays finite and keeps x and y as 1 and 2 instead
    // of dividing by zero.
    EXPECT_FLOAT_EQ(out.x, 1.0f);
    EXPECT_FLOAT_EQ(out.y, 2.0f);
}

TEST(Matrix, IdentityTestAcceptsNegativeZero)
{
    ozmMatrix m;
    EXPECT_TRUE(m.IsIdentity());
    // The identity test has no tolerance: -0.0 compares equal to 0, but 1e-30 off the diagonal or
    // 0.999999 on it fails.
    m.m[4] = -0.0f;
    EXPECT_TRUE(m.IsIdentity());
    m.m[4] = 1e-30f;
    EXPECT_FALSE(m.IsIdentity());
    m.SetIdentity();
    m.m[15] = 0.999999f;
    EXPECT_FALSE(m.IsIdentity());
}

TEST(Matrix, PerspectiveMatchesHandComputedValues)
{
    // fovY 90 degrees: h = 1; q = 101 / 100.
    ozmMatrix m;
    m.SetPerspective(1.0f, 101.0f, kPi / 2.0f, 2.0f);
    // m[0] = h / aspect = 1 / 2 = 0.5, m[10] = q = 1.01, m[11] = 1 copies the input z into w, and
    // m[14] = -near * q = -1.01.
    ozmMatrix expected = MatrixOf({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0});
    ExpectMatrixNear(m, expected, 1e-6f, "perspective");

    // Left-handed with depth 0..1: the near plane maps to 0, the far plane to 1.
    struct Case {
        ozmVector3 in;
        ozmVector3 out;
    } cases[] = {
        {{0, 0, 1}, {0, 0, 0}},
        {{0, 0, 101}, {0, 0, 1}},
        {{2, 1, 1}, {1, 1, 0}},
        {{-20, 10, 10}, {-1, 1, 0.909f}},
    };
    // Trace for (-20,10,10): x = -20 * 0.5 = -10, y = 10, z = 1.01 * 10 - 1.01 = 9.09 and w = 10,
    // so dividing by w gives (-1, 1, 0.909).
    for (const Case& c : cases) {
        ozmVector3 out;
        m.TransformCoord(out, c.in);
        EXPECT_TRUE(out.Equals(c.out, 1e-5f))
            << c.in.x << "," << c.in.y << "," << c.in.z << " -> " << out.x << "," << out.y << "," << out.z;
    }
}

TEST(Matrix, LookAtMatchesHandComputedValues)
{
    struct Case {
        ozmVector3 eye, at, up;
        float expected[16];
    } cases[] = {
        // Looking along +z from z = -5: the identity moved 5 forward.
        {{0, 0, -5}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}},
        // Looking along -x from x = 3: view x is world +z, view z is world -x.
        {{3, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 3, 1}},
        // Looking straight down from y = 10 with +z as up.
        {{0, 10, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 10, 1}},
    };
    for (const Case& c : cases) {
        ozmMatrix m;
        m.SetLookAt(c.eye, c.at, c.up);
        ExpectMatrixNear(m, MatrixOf(c.expected), 1e-6f, "look-at");
        ozmVector3 target;
        m.TransformCoord(target, c.at);
        // The look-at target lands on the view z axis at its distance from the eye, for example 5
        // for the first case.
        EXPECT_TRUE(target.Equals(ozmVector3(0, 0, (c.at - c.eye).Length()), 1e-5f));
    }
}

TEST(Matrix, SetOrientationBuildsOrthonormalRows)
{
    ozmMatrix m = MatrixOf({0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0, 7, 1, 2, 3, 4});
    // Only the upper 3x3 is rewritten: the 7s in the fourth column and the last row 1,2,3,4
    // survive; (0,0,2) is normalized into the z row, and (0,1,0.5) loses its z part to become the
    // y row.
    m.SetOrientation(ozmVector3(0, 0, 2), ozmVector3(0, 1, 0.5f));
    ozmMatrix expected = MatrixOf({1, 0, 0, 7, 0, 1, 0, 7, 0, 0, 1, 7, 1, 2, 3, 4});
    ExpectMatrixNear(m, expected, 1e-6f, "orientation");
}

TEST(Quat, ToMatrixUsesTheEngineLayout)
{
    // A quarter turn about z: element 1 = 2(xy - zw) = -1, element 4 = 2(xy + zw) = 1.
    ozmMatrix m;
    AxisAngle(0, 0, 1, kPi / 2.0f).ToMatrix(m);
    ozmMatrix expected = MatrixOf({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    ExpectMatrixNear(m, expected, 1e-6f, "quarter turn about z");

    // Half turns about each axis.
    struct Case {
        ozmQuat q;
        float diagonal[3];
    } cases[] = {
        {{1, 0, 0, 0}, {1, -1, -1}},
        {{0, 1, 0, 0}, {-1, 1, -1}},
        {{0, 0, 1, 0}, {-1, -1, 1}},
    };
    // A half turn about one axis keeps that axis at 1 and negates the other two, so the result
    // equals a scale matrix exactly.
    for (const Case& c : cases) {
        c.q.ToMatrix(m);
        ozmMatrix e;
        e.MakeScale(c.diagonal[0], c.diagonal[1], c.diagonal[2]);
        ExpectMatrixNear(m, e, 0.0f, "half turn");
    }
}

TEST(Quat, MatrixRoundTripsKeepTheRotation)
{
    const ozmQuat cases[] = {
        ozmQuat(),
        AxisAngle(1, 0, 0, 0.5f),
        AxisAngle(0, 1, 0, -2.0f),
        AxisAngle(0, 0, 1, 3.0f),
        AxisAngle(1, 2, 3, 1.0f),
        AxisAngle(1, 0, 0, kPi), // half turns: w is 0
        AxisAngle(0, 1, 0, kPi),
        AxisAngle(0, 0, 1, kPi),
        AxisAngle(1, 1, 0, kPi),
        AxisAngle(-1, 2, 5, kPi),
        ozmQuat(1, 0, 0, 0),
        ozmQuat(0, 1, 0, 0),
        ozmQuat(0, 0, 1, 0),
        AxisAngle(0, 1, 0, 3.1f),
    };
    for (const ozmQuat& q : cases) {
        ozmMatrix m;
        q.ToMatrix(m);
        ozmQuat back;
        // The half-turn cases have w = 0, and matrix trace 1 + 2cos(pi) = -1; the round trip must
        // stay finite, give the same rotation up to sign and rebuild the same matrix.
        back.FromMatrix(m, -1.0f);
        EXPECT_TRUE(std::isfinite(back.x) && std::isfinite(back.y) && std::isfinite(back.z) &&
                    std::isfinite(back.w));
        EXPECT_TRUE(SameRotation(back, q, 1e-5f))
            << "q = " << q.x << "," << q.y << "," << q.z << "," << q.w << " back = " << back.x << ","
            << back.y << "," << back.z << "," << back.w;
        ozmMatrix again;
        back.ToMatrix(again);
        ExpectMatrixNear(again, m, 1e-5f, "matrix after round trip");

        // -2 counts as -1.
        ozmQuat viaMinusTwo;
        viaMinusTwo.FromMatrix(m, -2.0f);
        EXPECT_TRUE(viaMinusTwo.Equals(back, 0.0f));
    }
}

TEST(Quat, FromMatrixKeepsTheBranchResultsOfOrdinaryRotations)
{
    // w largest: the conversion gives the negated quaternion (same rotation).
    ozmQuat q(0.0f, 0.0f, 0.5f, 0.8660254f);
    ozmMatrix m;
    // q is a 60 degree turn about z (sin 30 = 0.5, cos 30 = 0.866), and the conversion is expected
    // to return exactly -q.
    q.ToMatrix(m);
    ozmQuat back;
    back.FromMatrix(m, -1.0f);
    EXPECT_TRUE(back.Equals(ozmQuat(0.0f, 0.0f, -0.5f, -0.8660254f), 1e-5f));

    // x largest and positive: the quaternion itself.
    ozmQuat r(0.8f, 0.3f, 0.1f, 0.2f);
    r.Normalize();
    r.ToMatrix(m);
    back.FromMatrix(m, -1.0f);
    EXPECT_TRUE(back.Equals(r, 1e-5f));
    // y largest and negative: the negation.
    ozmQuat s(0.1f, -0.9f, 0.3f, 0.2f);
    s.Normalize();
    s.ToMatrix(m);
    back.FromMatrix(m, -1.0f);
    EXPECT_TRUE(back.Equals(-s, 1e-5f));
}

TEST(Quat, GuardsOnDegenerateInput)
{
    ozmQuat zero(0, 0, 0, 0);
    // A zero quaternion has no direction, so normalizing it yields the identity instead of NaN.
    zero.Normalize();
    EXPECT_TRUE(zero.Equals(ozmQuat(), 0.0f));

    // |w| slightly above 1 is out of acos's domain, which would give NaN, so ToAxisAngle must
    // still produce a finite angle and axis.
    for (float w : {1.0000001f, 1.00001f, -1.0000001f}) {
        ozmQuat q(0.0f, 0.0f, 0.0f, w);
        ozmVector3 axis;
        float angle = -1.0f;
        q.ToAxisAngle(axis, angle);
        EXPECT_TRUE(std::isfinite(angle)) << w;
        EXPECT_TRUE(std::isfinite(axis.x) && std::isfinite(axis.y) && std::isfinite(axis.z)) << w;
    }
    ozmVector3 axis;
    float angle = -1.0f;
    ozmQuat(0.0f, 0.0f, 0.0f, 1.0000001f).ToAxisAngle(axis, angle);
    EXPECT_EQ(angle, 0.0f);
    // For such a w the result is angle 0 with the default axis +y.
    EXPECT_TRUE(axis.EqualsXYZ(0, 1, 0, 0.0f));

    ozmQuat inverse;
    // The inverse of a zero quaternion stays zero, and CosAngle with a zero quaternion is 0 rather
    // than NaN.
    inverse.SetInverse(ozmQuat(0, 0, 0, 0));
    EXPECT_TRUE(inverse.Equals(ozmQuat(0, 0, 0, 0), 0.0f));
    EXPECT_EQ(ozmQuat(0, 0, 0, 0).CosAngle(ozmQuat()), 0.0f);
}

TEST(Quat, AxisAngleConversions)
{
    // The axis (0,0,2) is normalized, and the half angle pi/6 gives z = sin 30 = 0.5 and w = cos
    // 30 = 0.8660254.
    ozmQuat q = AxisAngle(0, 0, 2, kPi / 3.0f);
    EXPECT_TRUE(q.Equals(ozmQuat(0, 0, 0.5f, 0.8660254f), 1e-6f));
    ozmVector3 axis;
    float angle;
    q.ToAxisAngle(axis, angle);
    EXPECT_NEAR(angle, kPi / 3.0f, 1e-5f);
    EXPECT_TRUE(axis.Equals(ozmVector3(0, 0, 1), 1e-5f));

    ozmQuat().ToAxisAngle(axis, angle);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_TRUE(axis.EqualsXYZ(0, 1, 0, 0.0f));

    EXPECT_TRUE(AxisAngle(0, 0, 0, 2.0f).Equals(ozmQuat(), 0.0f));
    // A zero axis, a very short axis or a zero angle all yield exactly the identity.
    EXPECT_TRUE(AxisAngle(0.001f, 0, 0.001f, 1.0f).Equals(ozmQuat(), 0.0f));
    EXPECT_TRUE(AxisAngle(1, 0, 0, 0.0f).Equals(ozmQuat(), 0.0f));
}

TEST(Quat, ProductComposesAndMayAliasItsInputs)
{
    ozmQuat a = AxisAngle(0, 0, 1, 0.4f), b = AxisAngle(0, 0, 1, 0.6f);
    ozmQuat ab;
    // Turns about the same axis add: 0.4 + 0.6 = 1.0 radian.
    ab.Product(a, b);
    EXPECT_TRUE(ab.Equals(AxisAngle(0, 0, 1, 1.0f), 1e-6f));

    ozmQuat x = AxisAngle(1, 0, 0, 0.3f), y = AxisAngle(0, 1, 0, 0.9f);
    ozmQuat expected;
    expected.Product(x, y);
    ozmQuat left = x;
    left.Product(left, y);
    EXPECT_TRUE(left.Equals(expected, 0.0f));
    ozmQuat right = y;
    right.Product(x, right);
    EXPECT_TRUE(right.Equals(expected, 0.0f));
    ozmQuat by = x;
    by.MultiplyBy(y);
    // MultiplyBy must match Product with this object as the left operand.
    EXPECT_TRUE(by.Equals(expected, 0.0f));

    // The Hamilton product of the basis: i j = k.
    ozmQuat k;
    k.Product(ozmQuat(1, 0, 0, 0), ozmQuat(0, 1, 0, 0));
    EXPECT_TRUE(k.Equals(ozmQuat(0, 0, 1, 0), 0.0f));

    ozmQuat inv;
    // (0,0,1,1) has squared length 2, so its inverse is the conjugate halved, (0,0,-0.5,0.5);
    // inverting that in place returns to (0,0,1,1).
    inv.SetInverse(ozmQuat(0, 0, 1, 1));
    EXPECT_TRUE(inv.Equals(ozmQuat(0, 0, -0.5f, 0.5f), 0.0f));
    inv.SetInverse(inv);
    EXPECT_TRUE(inv.Equals(ozmQuat(0, 0, 1, 1), 1e-6f));
}

TEST(Quat, Slerp)
{
    ozmQuat a, b = AxisAngle(0, 0, 1, kPi / 2.0f);
    struct Case {
        float t;
        float angle;
    } cases[] = {{0.0f, 0.0f}, {0.25f, kPi / 8.0f}, {0.5f, kPi / 4.0f}, {1.0f, kPi / 2.0f}};
    // From the identity to a quarter turn about z, the angle grows linearly with t: t 0.25 gives
    // pi/8.
    for (const Case& c : cases) {
        ozmQuat r;
        r.Slerp(a, b, c.t, 0.0f, false);
        EXPECT_TRUE(r.Equals(AxisAngle(0, 0, 1, c.angle), 1e-5f)) << c.t;
    }

    // b in the far hemisphere is taken from the near side unless the long way is asked for.
    ozmQuat far = -b;
    ozmQuat r;
    r.Slerp(a, far, 0.5f, 0.0f, false);
    EXPECT_TRUE(r.Equals(AxisAngle(0, 0, 1, kPi / 4.0f), 1e-5f));
    // Asking for the long way goes around through pi/4 + pi, which gives the same rotation up to
    // sign.
    r.Slerp(a, far, 0.5f, 0.0f, true);
    EXPECT_TRUE(SameRotation(r, AxisAngle(0, 0, 1, kPi / 4.0f + kPi), 1e-5f));

    // A quaternion and its own negation, the short way: that quaternion for every t.
    ozmQuat q = AxisAngle(1, 2, 3, 0.8f);
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
        // q and -q have a dot product of -1 and are the same rotation, so the short way returns q
        // itself for every t.
        r.Slerp(q, -q, t, 0.0f, false);
        EXPECT_TRUE(r.Equals(q, 1e-6f)) << t;
    }

    // Nearly equal inputs blend linearly.
    ozmQuat p(0.0f, 0.0f, 0.0001f, 1.0f);
    // With inputs this close, z lands at the midpoint 0.00005 and w stays exactly 1.
    r.Slerp(ozmQuat(), p, 0.5f, 0.0f, false);
    EXPECT_TRUE(r.Equals(ozmQuat(0.0f, 0.0f, 0.00005f, 1.0f), 0.0f));

    // The output may be an input.
    ozmQuat self = a;
    self.Slerp(self, b, 0.5f, 0.0f, false);
    EXPECT_TRUE(self.Equals(AxisAngle(0, 0, 1, kPi / 4.0f), 1e-5f));
}

TEST(Quat, ExpOfLogDifferenceLeadsFromAToB)
{
    ozmQuat a = AxisAngle(1, 0, 0, 0.4f), b = AxisAngle(0, 1, 1, 1.1f);
    ozmQuat log;
    // The log difference is a pure quaternion with w exactly 0, and its Exp, multiplied onto a
    // with Product(a, e), reaches b.
    log.LogDifference(a, b);
    EXPECT_EQ(log.w, 0.0f);
    ozmQuat e = log;
    e.Exp(e);
    ozmQuat reached;
    reached.Product(a, e);
    EXPECT_TRUE(reached.Equals(b, 1e-5f));

    ozmQuat same;
    same.LogDifference(a, a);
    EXPECT_TRUE(same.Equals(ozmQuat(), 0.0f));

    ozmQuat one;
    one.Exp(one); // zero vector part: theta 0
    EXPECT_TRUE(one.Equals(ozmQuat(), 0.0f));
}

TEST(Quat, HemisphereStepNegatesAllFourComponents)
{
    ozmQuat key = AxisAngle(0, 1, 0, 0.5f);
    struct Case {
        ozmQuat in;
        ozmQuat out;
    } cases[] = {
        // Far side: scaled to unit length and negated whole.
        {ozmQuat(-0.2f, -0.4f, 0.0f, -0.8f), Scaled(ozmQuat(0.2f, 0.4f, 0.0f, 0.8f), 1.0f / 0.9165151f)},
        {ozmQuat(0.3f, -0.2f, 0.1f, -0.9f), Scaled(ozmQuat(-0.3f, 0.2f, -0.1f, 0.9f), 1.0f / 0.9746794f)},
        // Near side: left as it is.
        {ozmQuat(0.0f, 0.0f, 0.0f, 2.0f), ozmQuat(0.0f, 0.0f, 0.0f, 2.0f)},
    };
    // Both far-side inputs have a negative dot product with the key, a turn of 0.5 about y; their
    // lengths are sqrt(0.84) = 0.9165151 and sqrt(0.95) = 0.9746794, and the near-side input is
    // returned unnormalized with w = 2.
    for (const Case& c : cases) {
        ozmQuat r;
        r.SetHemisphere(c.in, key);
        EXPECT_TRUE(r.Equals(c.out, 1e-6f)) << r.x << "," << r.y << "," << r.z << "," << r.w;
        EXPECT_GE(r.Dot(key), 0.0f);
        ozmMatrix before, after;
        c.in.ToMatrix(before);
        r.ToMatrix(after);
        // The test scales every element of after by the ratio of squared lengths, 0.84 / 1 for the
        // first case, and resets m[15] before requiring it to match before, so the rotation is
        // unchanged.
        float scale = c.in.Dot(c.in) / r.Dot(r);
        for (float& e : after.m)
            e *= scale;
        after.m[15] = 1.0f;
        ExpectMatrixNear(after, before, 1e-5f, "same rotation");
    }
    ozmQuat self = ozmQuat(0.0f, 0.0f, 0.0f, -1.0f);
    // Input and output are the same object: (0,0,0,-1) lies on the far side of the identity and
    // becomes (0,0,0,1).
    self.SetHemisphere(self, ozmQuat());
    EXPECT_TRUE(self.Equals(ozmQuat(), 0.0f));
}

TEST(Color, FromARGB)
{
    ozmColor c;
    // A default color is opaque.
    EXPECT_EQ(c.a, 1.0f);
    // The bytes are alpha 0x80 = 128, red 0xFF = 255, green 0 and blue 0x33 = 51, each divided by
    // 255.
    c.FromARGB(0x80FF0033u);
    EXPECT_NEAR(c.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(c.r, 1.0f, 1e-6f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_NEAR(c.b, 51.0f / 255.0f, 1e-6f);
}

} // namespace

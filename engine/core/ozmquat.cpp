/*
 * Implements the engine's quaternion arithmetic, spherical blending and conversions to and from
 * axis-angle and 4x4 matrices. Each setter builds its result in locals before assigning *this, so
 * the object may also be passed as one of its own inputs. Zero-length inputs are handled case by
 * case: Normalize falls back to the identity, SetInverse gives zero and CosAngle gives 0. ToMatrix
 * and FromMatrix share one element layout, which is why FromMatrix with sign -1 reads a written
 * rotation back.
 */
#include "engine/core/ozmquat.h"

#include <algorithm>
#include <cmath>
#include <numbers>

bool ozmQuat::Equals(const ozmQuat& other, float epsilon) const
{
    return std::fabs(x - other.x) <= epsilon && std::fabs(y - other.y) <= epsilon &&
           std::fabs(z - other.z) <= epsilon && std::fabs(w - other.w) <= epsilon;
}

float ozmQuat::Length() const
{
    return std::sqrt(x * x + y * y + z * z + w * w);
}

void ozmQuat::Normalize()
{
    float length = Length();
    if (length == 0.0f) {
        SetIdentity();
        return;
    }
    x /= length;
    y /= length;
    z /= length;
    w /= length;
}

void ozmQuat::SetInverse(const ozmQuat& q)
{
    float lengthSq = q.Dot(q);
    if (lengthSq == 0.0f) {
        *this = ozmQuat(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    *this = ozmQuat(-q.x / lengthSq, -q.y / lengthSq, -q.z / lengthSq, q.w / lengthSq);
}

void ozmQuat::Add(const ozmQuat& q)
{
    x += q.x;
    y += q.y;
    z += q.z;
    w += q.w;
}

void ozmQuat::Subtract(const ozmQuat& q)
{
    x -= q.x;
    y -= q.y;
    z -= q.z;
    w -= q.w;
}

void ozmQuat::Product(const ozmQuat& a, const ozmQuat& b)
{
    // Built in a local first: a or b may be *this, and assigning x before computing y would feed
    // the new x into the later terms.
    ozmQuat r(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
              a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z));
    *this = r;
}

void ozmQuat::MultiplyBy(const ozmQuat& b)
{
    // Works with *this as the left input because Product reads both inputs fully before it
    // assigns.
    Product(*this, b);
}

float ozmQuat::Dot(const ozmQuat& b) const
{
    return x * b.x + y * b.y + z * b.z + w * b.w;
}

float ozmQuat::CosAngle(const ozmQuat& b) const
{
    float lengths = Length() * b.Length();
    if (lengths == 0.0f)
        return 0.0f;
    return Dot(b) / lengths;
}

void ozmQuat::Slerp(const ozmQuat& a, const ozmQuat& b, float t, float spin, bool longWay)
{
    float c = a.Dot(b);
    bool flip = false;
    // A negative dot product puts b on the far side; blending towards -b, done by negating wb,
    // takes the shorter of the two arcs for the same rotation.
    if (c < 0.0f && !longWay) {
        c = -c;
        flip = true;
    }
    float wa, wb;
    // With a and b nearly parallel, sin(theta) is close to 0, so plain linear weights replace the
    // division; spin has no effect there.
    if (1.0f - std::fabs(c) < 0.000001f) {
        wa = 1.0f - t;
        wb = t;
    } else {
        float theta = std::acos(c);
        // At t = 1 with spin 0, phi equals theta, so wa = 0 and wb = 1 and the result is b; each
        // unit of spin adds half a turn to the arc swept.
        float phi = t * (theta + spin * std::numbers::pi_v<float>);
        float s = std::sin(theta);
        wa = std::sin(theta - phi) / s;
        wb = std::sin(phi) / s;
    }
    if (flip)
        wb = -wb;
    *this = ozmQuat(wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w);
}

void ozmQuat::FromAxisAngle(const ozmVector3& axis, float angle)
{
    // Example: axis (0, 0, 2) and angle pi normalise to (0, 0, 1) and give (0, 0, 1, cos(pi/2)), a
    // half turn about z; an axis shorter than 0.01 gives the identity.
    if (axis.x * axis.x + axis.y * axis.y + axis.z * axis.z < 0.0001f) {
        SetIdentity();
        return;
    }
    ozmVector3 n = axis;
    n.Normalize();
    float s = std::sin(angle / 2.0f);
    *this = ozmQuat(n.x * s, n.y * s, n.z * s, std::cos(angle / 2.0f));
}

void ozmQuat::ToAxisAngle(ozmVector3& axis, float& angle) const
{
    // Rounding leaves |w| of a unit quaternion slightly above 1 at times; acos would give NaN.
    float cw = std::clamp(w, -1.0f, 1.0f);
    angle = 2.0f * std::acos(cw);
    // At angle 0 any axis would do, and s would be 0; +y is returned instead of dividing. Example:
    // w = 0 gives angle pi, s = 1 and the axis (x, y, z) unchanged.
    if (std::fabs(angle) < 0.000001f) {
        axis = ozmVector3(0.0f, 1.0f, 0.0f);
        return;
    }
    float s = std::sin(angle / 2.0f);
    axis = ozmVector3(x / s, y / s, z / s);
}

void ozmQuat::ToMatrix(ozmMatrix& m) const
{
    // For a quaternion that is not unit length, this form yields the rotation scaled by the
    // squared length.
    float ww = w * w, xx = x * x, yy = y * y, zz = z * z;
    float r[16] = {ww + xx - yy - zz,
                   2.0f * (x * y - z * w),
                   2.0f * (x * z + y * w),
                   0.0f,
                   2.0f * (x * y + z * w),
                   ww - xx + yy - zz,
                   2.0f * (y * z - x * w),
                   0.0f,
                   2.0f * (x * z - y * w),
                   2.0f * (y * z + x * w),
                   ww - xx - yy + zz,
                   0.0f,
                   0.0f,
                   0.0f,
                   0.0f,
                   1.0f};
    for (int i = 0; i < 16; ++i)
        m.m[i] = r[i];
}

void ozmQuat::FromMatrix(const ozmMatrix& matrix, float sign)
{
    const float* m = matrix.m;
    if (sign == -2.0f)
        sign = -1.0f;
    // Each candidate is half the square root of a sum of diagonal elements; the identity matrix,
    // for example, gives trace 3, W = 1 and X = Y = Z = 0.
    float trace = m[0] + m[5] + m[10];
    // A slightly negative sum from rounding counts as 0 instead of giving NaN.
    auto root = [](float v) { return v > 0.0f ? std::sqrt(v) / 2.0f : 0.0f; };
    float W = root(trace + 1.0f);
    float X = root(2.0f * m[0] + 1.0f - trace);
    float Y = root(2.0f * m[5] + 1.0f - trace);
    float Z = root(2.0f * m[10] + 1.0f - trace);

    // Each branch divides only by the largest candidate (at least 1/2 for a rotation), so
    // half turns, where w is 0, convert as well as any other rotation.
    ozmQuat r;
    if (W >= X && W >= Y && W >= Z) {
        float d = 4.0f * W;
        r = ozmQuat((m[6] - m[9]) / d, (m[8] - m[2]) / d, (m[1] - m[4]) / d, W);
    } else if (X >= Y && X >= Z) {
        float d = 4.0f * X;
        r = ozmQuat(X, (m[1] + m[4]) / d, (m[2] + m[8]) / d, (m[6] - m[9]) / d);
    } else if (Y >= Z) {
        float d = 4.0f * Y;
        r = ozmQuat((m[1] + m[4]) / d, Y, (m[6] + m[9]) / d, (m[8] - m[2]) / d);
    } else {
        float d = 4.0f * Z;
        r = ozmQuat((m[2] + m[8]) / d, (m[6] + m[9]) / d, Z, (m[1] - m[4]) / d);
    }
    // For a matrix from ToMatrix the W branch yields (-x, -y, -z, |w|), so sign -1 gives -q, the
    // same rotation; the identity reads back as (0, 0, 0, -1).
    r.w *= sign;
    *this = r;
}

void ozmQuat::Exp(const ozmQuat& v)
{
    float theta = std::sqrt(x * x + y * y + z * z);
    float s = theta == 0.0f ? 1.0f : std::sin(theta) / theta;
    *this = ozmQuat(s * v.x, s * v.y, s * v.z, std::cos(theta));
}

void ozmQuat::LogDifference(const ozmQuat& a, const ozmQuat& b)
{
    if (&a == &b) {
        SetIdentity();
        return;
    }
    float c = a.CosAngle(b);
    ozmQuat inverse;
    inverse.SetInverse(a);
    ozmQuat d;
    d.Product(inverse, b);
    float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // For unit a and b, d's w part equals c and s is the sine of the half angle between them, so
    // atan(s / c) gives that half angle; c = 0 takes pi/2 instead of dividing by zero.
    float theta = c == 0.0f ? std::numbers::pi_v<float> / 2.0f : std::atan(s / c);
    // Scaling the vector part by theta / s gives it length theta; when s is 0 the vector is zero
    // anyway, so multiplying by theta avoids the division.
    float f = s == 0.0f ? theta : theta / s;
    *this = ozmQuat(d.x * f, d.y * f, d.z * f, 0.0f);
}

void ozmQuat::SetHemisphere(const ozmQuat& q, const ozmQuat& reference)
{
    ozmQuat r = q;
    if (r.Dot(reference) < 0.0f) {
        r.Normalize();
        r = -r;
    }
    *this = r;
}

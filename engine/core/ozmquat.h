// Quaternion (x, y, z, w), the engine's rotation type; (0, 0, 0, 1) is the identity.
//
// Conversions to and from matrices use the engine's own element layout (see ToMatrix), which
// model files rely on: FromMatrix(ToMatrix(q), -1) gives back the same rotation. Unless said
// otherwise the object is the output, and it may also be one of the inputs.
#pragma once

#include "engine/core/ozmmatrix.h"
#include "engine/core/ozmvector3.h"

struct ozmQuat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    ozmQuat() = default;
    ozmQuat(float qx, float qy, float qz, float qw) : x(qx), y(qy), z(qz), w(qw) {}

    void SetIdentity() { *this = ozmQuat(); }
    bool Equals(const ozmQuat& other, float epsilon) const;
    float Length() const;

    // Divides by the length. A zero quaternion is no rotation at all; it becomes the identity.
    void Normalize();
    // (-x, -y, -z, w) / squared length; a zero quaternion gives zero rather than infinities.
    void SetInverse(const ozmQuat& q);
    void Add(const ozmQuat& q);
    void Subtract(const ozmQuat& q);
    // this = a b (Hamilton product, a first).
    void Product(const ozmQuat& a, const ozmQuat& b);
    void MultiplyBy(const ozmQuat& b);
    float Dot(const ozmQuat& b) const;
    // Dot product over both lengths; 0 when either length is 0.
    float CosAngle(const ozmQuat& b) const;

    // Spherical blend from a (t = 0) to b (t = 1) with spin extra half turns. Unless longWay
    // is set, b is taken from the hemisphere nearer a.
    void Slerp(const ozmQuat& a, const ozmQuat& b, float t, float spin, bool longWay);

    void FromAxisAngle(const ozmVector3& axis, float angle);
    void ToAxisAngle(ozmVector3& axis, float& angle) const;

    // Writes the rotation into m (zero translation).
    void ToMatrix(ozmMatrix& m) const;
    // Reads the rotation part of m; callers pass sign -1 (-2 counts as -1) to undo ToMatrix.
    void FromMatrix(const ozmMatrix& m, float sign);

    // Exponential of the pure quaternion v's vector part: (sin(t)/t v.xyz, cos t).
    void Exp(const ozmQuat& v);
    // Logarithm of inverse(a) b, used for rotation spline tangents.
    void LogDifference(const ozmQuat& a, const ozmQuat& b);

    // this = q; when q lies on the far side of reference (negative dot product) it is scaled
    // to unit length and negated in all four components: the same rotation, on reference's side.
    void SetHemisphere(const ozmQuat& q, const ozmQuat& reference);

    ozmQuat operator-() const { return {-x, -y, -z, -w}; }
};

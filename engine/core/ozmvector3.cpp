/*
 * Length, normalisation and tolerance comparison for ozmVector3, plus free add, subtract, scale,
 * cross and dot functions that write into a caller-given output and return it so calls can be
 * chained or nested.
 */
#include "engine/core/ozmvector3.h"

#include <cmath>

float ozmVector3::Length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

ozmVector3& ozmVector3::Normalize()
{
    float length = Length();
    // Only an exact zero takes this branch; any nonzero length, however small, still divides.
    if (length == 0.0f) {
        x = y = z = 0.0f;
        return *this;
    }
    x /= length;
    y /= length;
    z /= length;
    return *this;
}

bool ozmVector3::EqualsXYZ(float vx, float vy, float vz, float epsilon) const
{
    // The exact path also counts equal infinities as equal, where inf minus inf would give NaN and
    // fail the tolerance test below.
    if (epsilon == 0.0f)
        return x == vx && y == vy && z == vz;
    return std::fabs(x - vx) <= epsilon && std::fabs(y - vy) <= epsilon && std::fabs(z - vz) <= epsilon;
}

bool ozmVector3::Equals(const ozmVector3& other, float epsilon) const
{
    return EqualsXYZ(other.x, other.y, other.z, epsilon);
}

ozmVector3& Vec3Add(ozmVector3& out, const ozmVector3& a, const ozmVector3& b)
{
    out = a + b;
    return out;
}

ozmVector3& Vec3Subtract(ozmVector3& out, const ozmVector3& a, const ozmVector3& b)
{
    out = a - b;
    return out;
}

ozmVector3& Vec3Scale(ozmVector3& out, const ozmVector3& v, float s)
{
    out = v * s;
    return out;
}

ozmVector3& Vec3Cross(ozmVector3& out, const ozmVector3& a, const ozmVector3& b)
{
    // Computed into a local first: out may be a or b.
    ozmVector3 r(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    out = r;
    return out;
}

float Vec3Dot(const ozmVector3& a, const ozmVector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Three-float vector, the engine's point and direction type.
//
// Points are row vectors (they multiply a matrix from the left, see ozmMatrix). The free
// functions take their output first and return it; the output may be one of the inputs.
#pragma once

struct ozmVector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    ozmVector3() = default;
    ozmVector3(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}

    // Divides by the length; a vector of length exactly 0 becomes (0, 0, 0).
    ozmVector3& Normalize();
    float Length() const;

    // With epsilon 0 the components must be exactly equal; otherwise each may differ by at
    // most epsilon.
    bool Equals(const ozmVector3& other, float epsilon) const;
    bool EqualsXYZ(float vx, float vy, float vz, float epsilon) const;

    ozmVector3 operator+(const ozmVector3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    ozmVector3 operator-(const ozmVector3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    ozmVector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    ozmVector3 operator-() const { return {-x, -y, -z}; }
    ozmVector3& operator+=(const ozmVector3& b) { return *this = *this + b; }
    ozmVector3& operator-=(const ozmVector3& b) { return *this = *this - b; }
    ozmVector3& operator*=(float s) { return *this = *this * s; }
};

ozmVector3& Vec3Add(ozmVector3& out, const ozmVector3& a, const ozmVector3& b);
ozmVector3& Vec3Subtract(ozmVector3& out, const ozmVector3& a, const ozmVector3& b);
ozmVector3& Vec3Scale(ozmVector3& out, const ozmVector3& v, float s);
ozmVector3& Vec3Cross(ozmVector3& out, const ozmVector3& a, const ozmVector3& b);
float Vec3Dot(const ozmVector3& a, const ozmVector3& b);

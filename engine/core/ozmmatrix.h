// 4 x 4 float matrix with the engine's conventions.
//
// Sixteen floats in rows of four: the element of row r and column c is m[4r + c]. Points are
// row vectors multiplied on the left (p' = p M), so the translation sits in elements 12, 13, 14
// and a product a x b applies a first. View and projection matrices are left-handed. This
// memory layout is also what the OpenGL device uploads unchanged.
//
// Every operation that writes a matrix works on locals first, so its output may be one of its
// inputs.
#pragma once

#include "engine/core/ozmvector3.h"

struct ozmMatrix {
    float m[16];

    ozmMatrix() { SetIdentity(); }

    float& operator()(int row, int column) { return m[4 * row + column]; }
    float operator()(int row, int column) const { return m[4 * row + column]; }

    void SetIdentity();
    void MakeTranslation(const ozmVector3& v);
    void MakeScale(float x, float y, float z);
    // Rotations about one axis (row vectors): Y has 0 = cos, 2 = -sin, 8 = sin, 10 = cos;
    // X has 5 = cos, 6 = sin, 9 = -sin, 10 = cos; Z has 0 = cos, 1 = sin, 4 = -sin, 5 = cos.
    void MakeRotationX(float angle);
    void MakeRotationY(float angle);
    void MakeRotationZ(float angle);

    // Row 2 along direction, row 1 along up, then both made orthonormal with row 0 = 1 x 2.
    // The fourth column and row 3 are left as they were.
    void SetOrientation(const ozmVector3& direction, const ozmVector3& up);

    void Transpose();
    // this = a x b (a applied first to a row vector).
    void SetProduct(const ozmMatrix& a, const ozmMatrix& b);

    // (in, 1) M, divided by the resulting w. A w of 0 (a point on the projection's eye plane)
    // leaves x, y, z undivided rather than producing infinities.
    ozmVector3& TransformCoord(ozmVector3& out, const ozmVector3& in) const;
    // A direction through rows 0 to 2, divided by element 15.
    ozmVector3& TransformNormal(ozmVector3& out, const ozmVector3& in) const;
    // A direction through the transposed rotation part (the inverse of a pure rotation).
    ozmVector3& InverseTransformNormal(ozmVector3& out, const ozmVector3& in) const;
    ozmVector3& InverseTransformNormal(ozmVector3& inOut) const
    {
        return InverseTransformNormal(inOut, inOut);
    }
    // this = transpose of m (m may be this).
    void SetTranspose(const ozmMatrix& m);
    // For a rotation-plus-translation matrix: the point expressed in the matrix's own frame.
    ozmVector3& InverseTransformCoord(ozmVector3& out, const ozmVector3& in) const;

    // this = inverse of source, by LU decomposition with partial pivoting. A singular matrix
    // still gives finite values (a zero pivot is replaced by a tiny number) and no report.
    void SetInverse(const ozmMatrix& source);
    ozmMatrix Inverse() const;

    // Diagonal exactly 1 and everything else equal to 0 (-0 counts as 0).
    bool IsIdentity() const;

    // Left-handed perspective projection, depth mapped to 0..1.
    void SetPerspective(float zNear, float zFar, float fovY, float aspect);
    // Left-handed view matrix looking from eye towards at.
    void SetLookAt(const ozmVector3& eye, const ozmVector3& at, const ozmVector3& up);
};

// out = a x b; out may be a or b.
ozmMatrix& MatrixMultiply(ozmMatrix& out, const ozmMatrix& a, const ozmMatrix& b);

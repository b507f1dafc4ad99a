/*
 * Implements 4x4 matrix operations on sixteen floats stored row by row and used with row vectors:
 * a point multiplies from the left, translation sits in m[12..14], and SetProduct(a, b) applies a
 * first, then b. Most builders write all sixteen entries; SetOrientation writes only the
 * upper-left 3x3. Products, transposes and inverses are built in a temporary, so a matrix may be
 * combined with itself.
 */
#include "engine/core/ozmmatrix.h"

#include <cmath>
#include <utility>

void ozmMatrix::SetIdentity()
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void ozmMatrix::MakeTranslation(const ozmVector3& v)
{
    SetIdentity();
    m[12] = v.x;
    m[13] = v.y;
    m[14] = v.z;
}

void ozmMatrix::MakeScale(float x, float y, float z)
{
    SetIdentity();
    m[0] = x;
    m[5] = y;
    m[10] = z;
}

void ozmMatrix::SetOrientation(const ozmVector3& direction, const ozmVector3& up)
{
    // Rows 2, 0 and 1 become the normalised direction, up × direction, and direction × row 0.
    ozmVector3 row2 = direction;
    row2.Normalize();
    ozmVector3 row1 = up;
    row1.Normalize();
    ozmVector3 row0;
    Vec3Cross(row0, row1, row2);
    Vec3Cross(row1, row2, row0);
    row0.Normalize();
    row1.Normalize();
    const ozmVector3* rows[3] = {&row0, &row1, &row2};
    for (int r = 0; r < 3; ++r) {
        m[4 * r + 0] = rows[r]->x;
        m[4 * r + 1] = rows[r]->y;
        m[4 * r + 2] = rows[r]->z;
    }
}

void ozmMatrix::Transpose()
{
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(m[4 * r + c], m[4 * c + r]);
}

void ozmMatrix::SetProduct(const ozmMatrix& a, const ozmMatrix& b)
{
    // Summing into a temporary lets this be a or b.
    ozmMatrix result;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[4 * i + k] * b.m[4 * k + j];
            result.m[4 * i + j] = sum;
        }
    }
    *this = result;
}

ozmMatrix& MatrixMultiply(ozmMatrix& out, const ozmMatrix& a, const ozmMatrix& b)
{
    out.SetProduct(a, b);
    return out;
}

ozmVector3& ozmMatrix::TransformCoord(ozmVector3& out, const ozmVector3& in) const
{
    // w divides only when nonzero, so an affine matrix (w 1) gives the plain transformed point.
    float x = in.x * m[0] + in.y * m[4] + in.z * m[8] + m[12];
    float y = in.x * m[1] + in.y * m[5] + in.z * m[9] + m[13];
    float z = in.x * m[2] + in.y * m[6] + in.z * m[10] + m[14];
    float w = in.x * m[3] + in.y * m[7] + in.z * m[11] + m[15];
    if (w != 0.0f) {
        x /= w;
        y /= w;
        z /= w;
    }
    out = ozmVector3(x, y, z);
    return out;
}

ozmVector3& ozmMatrix::InverseTransformCoord(ozmVector3& out, const ozmVector3& in) const
{
    // Removes the translation, then multiplies by the transposed 3x3; this undoes the transform
    // only when that 3x3 is a pure rotation.
    ozmVector3 d(in.x - m[12], in.y - m[13], in.z - m[14]);
    ozmVector3 r(d.x * m[0] + d.y * m[1] + d.z * m[2], d.x * m[4] + d.y * m[5] + d.z * m[6],
                 d.x * m[8] + d.y * m[9] + d.z * m[10]);
    out = r;
    return out;
}

void ozmMatrix::SetInverse(const ozmMatrix& source)
{
    constexpr int n = 4;
    constexpr float kTinyPivot = 1.0e-20f;
    float a[n][n];
    for (int i = 0; i < 16; ++i)
        a[i / 4][i % 4] = source.m[i];

    // Crout's decomposition with implicit row scaling and partial pivoting.
    float scale[n];
    for (int i = 0; i < n; ++i) {
        float big = 0.0f;
        for (int j = 0; j < n; ++j)
            big = std::fmax(big, std::fabs(a[i][j]));
        // Each row's scale is 1 over its largest magnitude, or 0 for an all-zero row, so pivots
        // are compared relative to their row's size.
        scale[i] = big == 0.0f ? 0.0f : 1.0f / big;
    }
    int pivotRow[n];
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            float sum = a[i][j];
            for (int k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        float big = 0.0f;
        int imax = j;
        for (int i = j; i < n; ++i) {
            float sum = a[i][j];
            for (int k = 0; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            float magnitude = scale[i] * std::fabs(sum);
            // Of equal candidates the last one wins, but a zero candidate never displaces the
            // diagonal: swapping between zero rows of a singular matrix would stack two tiny
            // pivots and overflow the result.
            if (magnitude >= big && magnitude > 0.0f) {
                big = magnitude;
                imax = i;
            }
        }
        if (imax != j) {
            for (int k = 0; k < n; ++k)
                std::swap(a[imax][k], a[j][k]);
            // Row j's scale moves with its row to imax; scale[j] is not read again.
            scale[imax] = scale[j];
        }
        pivotRow[j] = imax;
        // A zero pivot becomes 1e-20, so a singular matrix yields huge finite entries instead of
        // dividing by zero.
        if (a[j][j] == 0.0f)
            a[j][j] = kTinyPivot;
        if (j != n - 1) {
            float inv = 1.0f / a[j][j];
            for (int i = j + 1; i < n; ++i)
                a[i][j] *= inv;
        }
    }

    // Solve for each unit vector; each solution is one column of the inverse.
    ozmMatrix result;
    for (int c = 0; c < n; ++c) {
        float b[n] = {0.0f, 0.0f, 0.0f, 0.0f};
        b[c] = 1.0f;
        // first marks the first nonzero entry of the permuted right-hand side; forward
        // substitution skips the zeros before it.
        int first = -1;
        for (int i = 0; i < n; ++i) {
            int ip = pivotRow[i];
            float sum = b[ip];
            b[ip] = b[i];
            if (first >= 0) {
                for (int j = first; j < i; ++j)
                    sum -= a[i][j] * b[j];
            } else if (sum != 0.0f) {
                first = i;
            }
            b[i] = sum;
        }
        for (int i = n - 1; i >= 0; --i) {
            float sum = b[i];
            for (int j = i + 1; j < n; ++j)
                sum -= a[i][j] * b[j];
            b[i] = sum / a[i][i];
        }
        // The solution for unit vector c is column c of the inverse; the identity needs no swaps
        // and comes back unchanged.
        for (int r = 0; r < n; ++r)
            result.m[4 * r + c] = b[r];
    }
    *this = result;
}

ozmMatrix ozmMatrix::Inverse() const
{
    ozmMatrix result;
    result.SetInverse(*this);
    return result;
}

bool ozmMatrix::IsIdentity() const
{
    for (int i = 0; i < 16; ++i) {
        if (i % 5 == 0) {
            if (m[i] != 1.0f)
                return false;
        } else if (m[i] != 0.0f) {
            return false;
        }
    }
    return true;
}

void ozmMatrix::SetPerspective(float zNear, float zFar, float fovY, float aspect)
{
    // h is the cotangent of half the field of view: fovY π/2 gives h 1 and, with aspect 2, m[0]
    // 0.5. Near 1 and far 101 give q 1.01, so depth 1 maps to 0 and 101 to (1.01·101 − 1.01)/101 =
    // 1 after dividing by w, which m[11] makes z.
    float h = std::cos(fovY / 2.0f) / std::sin(fovY / 2.0f);
    float q = zFar / (zFar - zNear);
    for (float& e : m)
        e = 0.0f;
    m[0] = h / aspect;
    m[5] = h;
    m[10] = q;
    m[11] = 1.0f;
    m[14] = -q * zNear;
}

void ozmMatrix::SetLookAt(const ozmVector3& eye, const ozmVector3& at, const ozmVector3& up)
{
    // The camera axes fill the columns of the 3x3 and each translation entry is minus an axis
    // dotted with eye: eye (0, 0, −5) looking at the origin with up (0, 1, 0) gives identity axes
    // and m[14] 5, moving eye to the origin.
    ozmVector3 z = at - eye;
    z.Normalize();
    ozmVector3 x, y;
    Vec3Cross(x, up, z);
    Vec3Cross(y, z, x);
    x.Normalize();
    y.Normalize();
    m[0] = x.x;
    m[4] = x.y;
    m[8] = x.z;
    m[1] = y.x;
    m[5] = y.y;
    m[9] = y.z;
    m[2] = z.x;
    m[6] = z.y;
    m[10] = z.z;
    m[3] = 0.0f;
    m[7] = 0.0f;
    m[11] = 0.0f;
    m[12] = -Vec3Dot(x, eye);
    m[13] = -Vec3Dot(y, eye);
    m[14] = -Vec3Dot(z, eye);
    m[15] = 1.0f;
}

ozmVector3& ozmMatrix::TransformNormal(ozmVector3& out, const ozmVector3& in) const
{
    ozmVector3 r(in.x * m[0] + in.y * m[4] + in.z * m[8], in.x * m[1] + in.y * m[5] + in.z * m[9],
                 in.x * m[2] + in.y * m[6] + in.z * m[10]);
    // Scaled by 1 / m[15] only when it is neither 0 nor 1; translation is ignored.
    if (m[15] != 0.0f && m[15] != 1.0f)
        r *= 1.0f / m[15];
    out = r;
    return out;
}

ozmVector3& ozmMatrix::InverseTransformNormal(ozmVector3& out, const ozmVector3& in) const
{
    ozmVector3 r(in.x * m[0] + in.y * m[1] + in.z * m[2], in.x * m[4] + in.y * m[5] + in.z * m[6],
                 in.x * m[8] + in.y * m[9] + in.z * m[10]);
    out = r;
    return out;
}

void ozmMatrix::SetTranspose(const ozmMatrix& source)
{
    ozmMatrix t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.m[4 * c + r] = source.m[4 * r + c];
    *this = t;
}

void ozmMatrix::MakeRotationX(float angle)
{
    SetIdentity();
    // With row vectors (0, 1, 0) goes to (0, cos, sin): an angle of π/2 turns the y axis onto z.
    m[5] = m[10] = std::cos(angle);
    m[6] = std::sin(angle);
    m[9] = -m[6];
}

void ozmMatrix::MakeRotationY(float angle)
{
    SetIdentity();
    // (1, 0, 0) goes to (cos, 0, −sin) and (0, 0, 1) to (sin, 0, cos).
    m[0] = m[10] = std::cos(angle);
    m[8] = std::sin(angle);
    m[2] = -m[8];
}

void ozmMatrix::MakeRotationZ(float angle)
{
    SetIdentity();
    m[0] = m[5] = std::cos(angle);
    m[1] = std::sin(angle);
    m[4] = -m[1];
}

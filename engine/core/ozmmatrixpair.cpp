#include "engine/core/ozmmatrixpair.h"

#include <algorithm>

void ozmMatrixPair::RotateYawPitchRoll(float yaw, float pitch, float roll, int order, bool local)
{
    ozmMatrix ry;
    ry.MakeRotationY(yaw);
    ozmMatrix rx;
    rx.MakeRotationX(pitch);
    ozmMatrix rz;
    rz.MakeRotationZ(roll);

    // Orders: 0 Ry Rx Rz, 1 Ry Rz Rx, 2 Rx Ry Rz, 3 Rx Rz Ry, 4 Rz Ry Rx, 5 Rz Rx Ry; the leftmost
    // acts first on a row vector.
    const ozmMatrix* factors[6][3] = {{&ry, &rx, &rz}, {&ry, &rz, &rx}, {&rx, &ry, &rz},
                                      {&rx, &rz, &ry}, {&rz, &ry, &rx}, {&rz, &rx, &ry}};
    int row = std::clamp(order, 0, 5);
    ozmMatrix r;
    r.SetProduct(*factors[row][0], *factors[row][1]);
    r.SetProduct(r, *factors[row][2]);

    ozmMatrix& t = transform;
    if (local)
        t.SetProduct(r, t);
    else
        t.SetProduct(t, r);
    // Row 0 = row 1 x row 2 keeps the basis right-handed after accumulated rotations.
    ozmVector3 x;
    Vec3Cross(x, {t.m[4], t.m[5], t.m[6]}, {t.m[8], t.m[9], t.m[10]});
    t.m[0] = x.x;
    t.m[1] = x.y;
    t.m[2] = x.z;
}

// Two matrices that travel together: a base and the transform made from it. Entities and
// cameras build their placements on it; animated objects and cameras own optional pairs that
// wrap their world or view matrix.
#pragma once

#include "engine/core/ozmmatrix.h"

struct ozmMatrixPair {
    // Rotates the transform by yaw (about y), pitch (about x) and roll (about z), composed in
    // the given order (0..5, see the source); local applies the rotation in the pair's own
    // space (on the left), otherwise in the world's (on the right). Row 0 is then rebuilt as
    // row 1 x row 2, so accumulated rotations keep a right-handed basis.
    void RotateYawPitchRoll(float yaw, float pitch, float roll, int order, bool local);

    ozmMatrix base;
    ozmMatrix transform;
};

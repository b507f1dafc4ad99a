// Two matrices that travel together: a base and the transform made from it. Entities and
// cameras build their placements on it; animated objects and cameras own optional pairs that
// wrap their world or view matrix.
#pragma once

#include "engine/core/ozmmatrix.h"

struct ozmMatrixPair {
    ozmMatrix base;
    ozmMatrix transform;
};

// The shape functions behind key interpolation: the ease curve of spline keys and the
// Kochanek-Bartels (tension, continuity, bias) tangent coefficients.
#pragma once

#include "engine/core/ozmanimkeys.h"

// Remaps the normalised time u (0..1) of a spline segment: a is the key's easeFrom, b the next
// key's easeTo. Zero ease values give u itself; u at or past 1 gives 1.
float EaseCurve(float u, float a, float b);

struct ozmTcb {
    float k0, k1, k2, k3;
};

// Coefficients of the key's tangents from its neighbours' spacing (either may be null) and
// its params. With tension, continuity and bias 0 and even spacing all four are 0.5.
template <class Key> ozmTcb TcbCoefficients(const Key* previous, const Key& key, const Key* next);

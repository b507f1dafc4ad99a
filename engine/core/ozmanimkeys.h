// Animation key records: the keys of the position, rotation, scale and morph channels, each
// in a linear and (but morph) a Kochanek-Bartels spline form.
//
// Key times are in animation frames. Keys of one channel live side by side in an ozmKeyArray,
// which keeps them in time order and marks its first and last record (isFirst, isLast); a
// key's successor is the next record of its array and its predecessor the one before, so the
// interpolation and tangent operations below are only meaningful on records inside an array
// (or on a lone key, which carries both marks). A spline key adds its in and out tangents,
// computed from its neighbours (SetupTangents), and five shape parameters.
//
// A morph key owns one reference to its target, an engine object supplied by the morph data.
// Copying a morph key shares the target (one more reference); moving it or Detach hands the
// reference over; destroying it or replacing its target releases the old one once.
#pragma once

#include "engine/core/ozmobject.h"
#include "engine/core/ozmquat.h"
#include "engine/core/ozmvector3.h"

#include <cstdint>

struct ozmSplineParams {
    float tension = 0.0f;
    float bias = 0.0f;
    float continuity = 0.0f;
    float easeFrom = 0.0f;
    float easeTo = 0.0f;
};

// The header every key record starts with.
struct ozmKey {
    float time = 0.0f;
    uint8_t isFirst = 1;
    uint8_t isLast = 1;
    uint8_t isSpline = 0;
    char type = 0; // 'p' position, 'r' rotation, 's' scale, 'm' morph

    // Only morph keys hold anything to hand over; the key array calls this on the records it
    // leaves behind.
    void Detach() {}
};

struct ozmPosKey : ozmKey {
    ozmVector3 value;

    ozmPosKey() { type = 'p'; }
    ozmPosKey(float t, const ozmVector3& v) : value(v)
    {
        type = 'p';
        time = t;
    }
    bool Interpolate(float t, ozmVector3& out) const;
};

struct ozmScaleKey : ozmKey {
    ozmVector3 value{1.0f, 1.0f, 1.0f};

    ozmScaleKey() { type = 's'; }
    ozmScaleKey(float t, const ozmVector3& v) : value(v)
    {
        type = 's';
        time = t;
    }
    bool Interpolate(float t, ozmVector3& out) const;
};

struct ozmRotKey : ozmKey {
    ozmQuat value;

    ozmRotKey() { type = 'r'; }
    ozmRotKey(float t, const ozmQuat& q) : value(q)
    {
        type = 'r';
        time = t;
    }
    bool Interpolate(float t, ozmQuat& out) const;
    // Negates the value when that brings it closer to the previous key of its array.
    void FixHemisphere();
};

struct ozmPosSplineKey : ozmPosKey {
    ozmVector3 inTangent;
    ozmVector3 outTangent;
    ozmSplineParams params;

    ozmPosSplineKey() { isSpline = 1; }
    ozmPosSplineKey(float t, const ozmVector3& v, const ozmSplineParams& p) : ozmPosKey(t, v), params(p)
    {
        isSpline = 1;
    }
    // Takes the linear key's time, value and marks.
    ozmPosSplineKey(const ozmPosKey& key, const ozmSplineParams& p) : ozmPosKey(key), params(p)
    {
        isSpline = 1;
    }

    bool Interpolate(float t, ozmVector3& out) const;
    // Tangents from the neighbours (either may be null); false when there is neither.
    bool SetupTangents(const ozmPosSplineKey* previous, const ozmPosSplineKey* next);
};

struct ozmScaleSplineKey : ozmScaleKey {
    ozmVector3 inTangent;
    ozmVector3 outTangent;
    ozmSplineParams params;

    ozmScaleSplineKey() { isSpline = 1; }
    ozmScaleSplineKey(float t, const ozmVector3& v, const ozmSplineParams& p) : ozmScaleKey(t, v), params(p)
    {
        isSpline = 1;
    }
    ozmScaleSplineKey(const ozmScaleKey& key, const ozmSplineParams& p) : ozmScaleKey(key), params(p)
    {
        isSpline = 1;
    }

    bool Interpolate(float t, ozmVector3& out) const;
    bool SetupTangents(const ozmScaleSplineKey* previous, const ozmScaleSplineKey* next);
};

struct ozmRotSplineKey : ozmRotKey {
    ozmQuat inTangent;
    ozmQuat outTangent;
    ozmSplineParams params;

    ozmRotSplineKey() { isSpline = 1; }
    ozmRotSplineKey(float t, const ozmQuat& q, const ozmSplineParams& p) : ozmRotKey(t, q), params(p)
    {
        isSpline = 1;
    }
    ozmRotSplineKey(const ozmRotKey& key, const ozmSplineParams& p) : ozmRotKey(key), params(p)
    {
        isSpline = 1;
    }

    bool Interpolate(float t, ozmQuat& out) const;
    bool SetupTangents(const ozmRotSplineKey* previous, const ozmRotSplineKey* next);
    // Recomputes the tangents of the predecessor, the successor and then this key.
    void SetupNeighbours();
    // As ozmRotKey::FixHemisphere, then the neighbours' and own tangents are set up again.
    void FixHemisphere();
};

struct ozmMorphKey : ozmKey {
    ozmObject* target = nullptr; // one reference owned

    ozmMorphKey() { type = 'm'; }
    // Takes over one reference to target.
    ozmMorphKey(float t, ozmObject* object) : target(object)
    {
        type = 'm';
        time = t;
    }
    ozmMorphKey(const ozmMorphKey& other);
    ozmMorphKey(ozmMorphKey&& other) noexcept;
    ozmMorphKey& operator=(const ozmMorphKey& other);
    ozmMorphKey& operator=(ozmMorphKey&& other) noexcept;
    ~ozmMorphKey();

    // Releases the previous target, then takes over the caller's reference to object.
    void SetTarget(ozmObject* object);
    // Forgets the target without releasing it (its reference went with a copy).
    void Detach() { target = nullptr; }
    // The next morph key of the array, or null for the last.
    ozmMorphKey* GetNext() { return isLast ? nullptr : this + 1; }
};

// Saved record sizes of the model formats (bytes per key).
constexpr int kSavedPosKeySize = 24;
constexpr int kSavedScaleKeySize = 24;
constexpr int kSavedRotKeySize = 28;
constexpr int kSavedPosSplineKeySize = 68;
constexpr int kSavedScaleSplineKeySize = 68;
constexpr int kSavedRotSplineKeySize = 80;

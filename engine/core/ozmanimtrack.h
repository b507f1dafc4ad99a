// The keys of one animated object's channels: position, rotation and scale in a linear and a
// spline form each, and morph keys.
//
// A channel uses its linear array when that array has a block, otherwise its spline array;
// adding a key of the other form converts the channel, so one channel never has both forms
// filled. Spline tangents are set up lazily: every spline addition marks the channel dirty
// and the next evaluation (or an explicit Setup*Tangents) computes them, treating the channel
// as a closed loop when asked to.
//
// A track is reference counted. The animation set it was added to holds as many references as
// the set itself has (AddTrack, ozmAnimSet::AddRef) and links the tracks through `next`.
// Release to 0 with destroy deletes the track; without destroy it only empties it.
#pragma once

#include "engine/core/ozmanimkeys.h"
#include "engine/core/ozmkeyarray.h"
#include "engine/core/ozmobject.h"

class ozmAnimSet;

class ozmAnimTrack : public ozmObject {
public:
    ozmAnimTrack() = default;
    ~ozmAnimTrack() override;

    int Release(bool destroy) override;

    // Each adds a key and returns the stored record (null when the array could not grow).
    ozmPosKey* AddPositionKey(float time, const float xyz[3], bool append);
    ozmRotKey* AddRotationKey(float time, const ozmQuat* q, bool append);
    // Null params means all zero.
    ozmPosKey* AddPositionSplineKey(float time, const float xyz[3], const ozmSplineParams* params,
                                    bool append);
    ozmRotKey* AddRotationSplineKey(float time, const ozmQuat* q, const ozmSplineParams* params, bool append);
    // A ready record, linear or spline (a record with isSpline set must be the spline type).
    ozmPosKey* AddPositionKeyRecord(const ozmPosKey& key, bool append);
    ozmRotKey* AddRotationKeyRecord(const ozmRotKey& key, bool append);

    ozmPosKey* FindPositionKey(float time, uint32_t flags);
    ozmRotKey* FindRotationKey(float time, uint32_t flags);

    // The channel's value at t; with no keys (0, 0, 0), the identity and (1, 1, 1).
    void EvaluatePosition(float t, ozmVector3& out, bool loop);
    void EvaluateRotation(float t, ozmQuat& out, bool loop);
    void EvaluateScale(float t, ozmVector3& out, bool loop);

    void SetupRotationTangents(bool loop);
    void SetupPositionTangents(bool loop);
    void SetupScaleTangents(bool loop);
    void FixRotationHemispheres();

    // Removes keys that repeat their neighbours' values within tolerance (never the first).
    void ReduceKeys(float tolerance);
    // Empties all seven channels.
    void RemoveAllKeys();
    // A new track (count 1) with copies of every channel; morph targets are shared.
    ozmAnimTrack* Clone() const;
    // Bytes this track takes in a saved model (morph keys are not saved with it).
    int32_t GetSavedSize() const;

    ozmKeyArray<ozmPosKey> positionKeys;
    ozmKeyArray<ozmRotKey> rotationKeys;
    ozmKeyArray<ozmScaleKey> scaleKeys;
    ozmKeyArray<ozmPosSplineKey> positionSplineKeys;
    ozmKeyArray<ozmRotSplineKey> rotationSplineKeys;
    ozmKeyArray<ozmScaleSplineKey> scaleSplineKeys;
    ozmKeyArray<ozmMorphKey> morphKeys;

    uint8_t rotationTangentsDirty = 1;
    uint8_t positionTangentsDirty = 1;
    uint8_t scaleTangentsDirty = 1;
    uint8_t loop = 0; // whether the last tangent set-up closed the channels into loops
    ozmAnimSet* owner = nullptr;
    ozmAnimTrack* next = nullptr; // next track of the set
};

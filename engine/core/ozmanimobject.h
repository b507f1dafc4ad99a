// The animated part of every scene-graph frame.
//
// An animated object holds an animation set and plays one clip of it: `play` says which track,
// the clip's range and speed and how it ends (stop, loop, ping-pong); AdvanceTime moves the
// clip clock `time` (in animation frames) by the engine timer's frame time, and the Evaluate
// operations turn the current track's keys at that time into `position`, `rotation` and
// `scale`. Two blends shape the result: `blendFactor` mixes in a second track, and a timed
// cross-fade (`blending`, `blendWeight`) fades from the pose held before the clip started.
//
// Ownership: the object holds one reference on its animation set per reference of its own
// (AddRef and Release pass through); it owns its morph data and its two optional matrix
// pairs. `currentTrack` and `blendTrack` point into the set without holding references.
// Assign copies value state only; CopyTo copies onto another object and fixes up what the
// other object owns.
#pragma once

#include "engine/core/ozmanimset.h"
#include "engine/core/ozmmatrix.h"
#include "engine/core/ozmmatrixpair.h"
#include "engine/core/ozmmorphdata.h"
#include "engine/core/ozmobject.h"
#include "engine/core/ozmquat.h"
#include "engine/core/ozmvector3.h"

#include <cfloat>
#include <cstdint>

// ozmAnimParams::flags
enum : uint32_t {
    OZM_ANIM_NO_STOP = 1, // run past stopTime
    OZM_ANIM_LOOP = 2,
    OZM_ANIM_PINGPONG = 4,
    OZM_ANIM_KEEP_TIME = 8, // keep the current time when the clip starts
    OZM_ANIM_PAUSED = 16,
};

// The play record of a clip.
struct ozmAnimParams {
    int32_t trackIndex = 0;
    uint32_t flags = 0;
    float blendStart = 0.0f; // clip time at which the cross-fade began
    float rangeStart = 0.0f; // frames
    float rangeEnd = 0.0f;
    float fps = 30.0f;
    float stopTime = FLT_MAX;
    float unused[8] = {};
    int32_t direction = 1; // 1 forward, -1 backward
};

// ozmAnimObject::flagWord: the object plays its own clip and runs its own clock.
constexpr uint32_t OZM_ANIM_OWN_CLOCK = 1;

class ozmAnimObject : public ozmObject {
public:
    ozmAnimObject() = default;
    ~ozmAnimObject() override;

    int AddRef(int n) override;
    int Release(bool destroy) override;

protected:
    // One reference less on the object and on its animation set (forgotten when that set goes,
    // with the tracks taken from it); the object itself is not deleted here. Returns the count.
    int DropReference(bool destroy);

public:
    // Takes over the caller's reference to set and raises it to this object's count.
    void SetAnimSet(ozmAnimSet* set);
    // Takes ownership of morph; the previous morph data is deleted.
    bool SetMorph(ozmMorphData* newMorph);

    // One step of the clip clock by the engine timer's frame time.
    void AdvanceTime();
    // t = -1 evaluates at the object's own time; otherwise time becomes t first.
    void Evaluate(float t);
    void EvaluatePosition(float t);
    void EvaluateRotation(float t);
    void EvaluateScale(float t);

    // Copies the value state (clock, play record, pose, blends, matrices, event bytes) of
    // other; references, the set, the tracks, the morph data and the matrix pairs stay.
    void Assign(const ozmAnimObject& other);
    // Assign onto target, whose set and tracks are then dropped and whose matrix pairs are
    // deleted; target gets its own copy of this object's morph data.
    void CopyTo(ozmAnimObject* target) const;

    int32_t currentTrackIndex = 0;
    int32_t blendTrackIndex = 0;
    ozmAnimTrack* currentTrack = nullptr;
    ozmAnimTrack* blendTrack = nullptr;
    ozmAnimSet* animSet = nullptr;
    ozmMatrixPair* preTransform = nullptr;  // owned
    ozmMatrixPair* postTransform = nullptr; // owned
    uint8_t skipMatrixPairs = 0;

    // Working values of the frame update.
    ozmVector3 updateVector;
    ozmMatrix localMatrix;
    ozmMatrix worldMatrix;
    ozmVector3 worldScale{1.0f, 1.0f, 1.0f};
    ozmMatrix bindPoseInverse;
    ozmMatrix skinMatrix;

    ozmVector3 position;
    ozmVector3 positionOffset;
    float positionScale = 1.0f;
    uint8_t usePositionOffset = 0;
    ozmVector3 scale{1.0f, 1.0f, 1.0f};
    ozmQuat rotation;

    uint8_t blending = 0;
    float blendDuration = 0.0f;
    float blendWeight = 1.0f;
    float blendFactor = 0.0f;

    ozmMorphData* morph = nullptr; // owned
    uint32_t flagWord = 0;
    ozmAnimParams play;
    float time = 0.0f;

    uint8_t poseChanged = 0;
    uint8_t looped = 0;
    uint8_t directionChanged = 0;
    uint8_t reverseRequest = 0;
    uint8_t restarted = 0;
    uint8_t updateEvent = 0;

private:
    // The time evaluations use: the own clock when the object runs it and is not paused.
    float EvaluationTime(float t) const;
    void EvaluateVector(float t, ozmVector3& value, const ozmVector3& rest,
                        void (ozmAnimTrack::*evaluate)(float, ozmVector3&, bool));
    void StopAtEnd(bool forward);
    // The clock wrapped around the clip: a loop, which ends a reversal, blend or bounce.
    void MarkLooped();
};

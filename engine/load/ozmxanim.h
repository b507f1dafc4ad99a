// Animation of .X models: matrix keys into the engine's tracks and sets.
//
// A .X animation names its frame and holds key lists; the engine takes the matrix keys
// (type 4) only: each becomes a position and a rotation key at the key's time / 30, the matrix
// first changed to the engine's handedness. ConvertXAnimations gives every frame that an
// animation names an ozmAnimSet with one track per animation (in file order), then re-expresses
// the keys relative to the parent frame, time by time, as the engine's frames expect: at each
// key time every animated frame's pose matrix (rotation and position from its first track,
// times the offset matrix of the skin bone of the same name when there is one) is taken
// relative to its parent's pose matrix; a frame without animation takes its parent's matrix.
// The frames' transforms in the model end as those pose matrices (what the engine's frames
// start from), so build the meshes (ozmxmesh) before converting.
//
// Sets come with one reference that the caller owns (Release(true) when done, or hand it to the
// frame). Animation targets and skin bone names are looked up under the frame name rule, as
// the frames were named; animations whose frame is not in the model are dropped.
#pragma once

#include "engine/core/ozmanimset.h"
#include "engine/load/ozmxmodel.h"

#include <string>
#include <vector>

// The .X key time unit: ticks at 30 a second become the engine's frames.
constexpr float kXTimeScale = 0.033333335f;

struct ozmXFrameAnimSet {
    std::string frameName;
    ozmAnimSet* set = nullptr; // one reference owned by the holder
};

// Turns the matrix into the engine's handedness, keeping its translation (scale is lost).
void ConvertXHandedness(float m[16]);
// Position = the translation; quaternion = the rotation part (FromMatrix with sign -1).
void DecomposeXMatrix(const ozmMatrix& m, ozmQuat& rotation, ozmVector3& position);

// One animation's matrix keys as a new track (count 1). largestTime grows to the largest key
// time (any key type) once scaled.
ozmAnimTrack* ConvertXAnimationKeys(const ozmXAnimation& animation, float& largestTime);

// The whole conversion described above; returns the largest key time (the clip's end).
float ConvertXAnimations(ozmXModel& model, std::vector<ozmXFrameAnimSet>& sets);

// For binary files: a frame without a mesh whose transform is a turn and a move other than the
// identity keeps its pose as a track (position key when the position is not zero, rotation key
// when the rotation is not the identity, both at time 0). Null when the frame needs none, and
// for a matrix that scales or mirrors (keys cannot hold it: the frame keeps the matrix).
ozmAnimTrack* MakeXPoseTrack(const ozmXFrame& frame);
// The same for a frame known to have no mesh, from its local matrix.
ozmAnimTrack* MakeXPoseTrack(const ozmMatrix& local);

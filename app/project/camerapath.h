// A camera path: what one of a scene's five cameras does over the clip.
//
// A path holds up to five key poses (rotation in rows 0-2, position in row 3) with their times
// in animation frames at 30 a second, the pose of the target, whether the keys play forward and
// back again, how the target is chosen (free, along the eye frame, or an actor of the scene) and
// the camera's two fields of view. The scene fills its paths from the cameras of a screen, turns
// each path into key animation on the camera's eye and target frames, and writes the paths into
// its "camedit" take file.
//
// The first fill keeps a copy of the camera's settings and of its eye frame's animation, which
// ApplyToCamera puts back before it applies the path; a path that is not in use then leaves the
// camera as the location made it. Both point into the model the path was filled from, so a
// reset forgets them: a path not filled since gives a camera the default settings.
#pragma once

#include "app/project/takefiles.h"
#include "engine/core/ozmcamerasettings.h"
#include "engine/core/ozmmatrix.h"
#include "engine/core/ozmvector3.h"

#include <cstdint>

class ozmAnimSet;
class ozmCamera;
class ozmFrame;
class VideoScene;

class CameraPath {
public:
    static constexpr int kKeys = 5;
    static constexpr float kNoKeysTime = 1000000.0f;

    CameraPath();
    ~CameraPath();
    CameraPath(const CameraPath&) = delete;
    CameraPath& operator=(const CameraPath&) = delete;

    void Reset();
    void FillFromCamera(ozmCamera* camera);
    void ApplyToCamera(ozmCamera* camera, bool keepAnimation);
    void AimKeysAtTarget(ozmCamera* camera);
    void SetTarget(ozmCamera* camera);

    // Key animation on frame's track 0 from the used keys below n; with ping-pong the keys
    // come back in reverse after the last one, so the clip ends where it started.
    static void BuildAnimation(ozmFrame* frame, int n, const ozmMatrix* matrices, const bool* used,
                               const float* times, bool pingPong);
    // The first rotation and position key of frame's track 0 as key 0 (later keys are cut from
    // the track); keys 1 to n - 1 unused.
    static void ReadKeys(ozmFrame* frame, int n, ozmMatrix* matrices, bool* used, float* times,
                         float* lastKeyTime, bool* pingPong);

    // The 42-line block of the "camedit" file, as the take writer takes it.
    CameraPathTake ToTake() const;

    ozmMatrix keyMatrices[kKeys];
    ozmMatrix targetMatrix;
    ozmVector3 targetOffset;
    ozmVector3 reservedVector;
    bool keyUsed[kKeys] = {};
    float keyTimes[kKeys] = {};
    int32_t keyCount = 1;
    int32_t reservedIndex = -1;
    float lastKeyTime = kNoKeysTime;
    float fieldOfViewA = 0.0f;
    float fieldOfViewB = 0.0f;
    bool pingPong = false;
    int32_t reservedNumber = -1;
    bool freeTarget = true;
    bool targetFollowsActor = false;
    int32_t followedActor = 0;
    bool lookAlongEyeFrame = false;
    ozmCameraSettings savedSettings;
    ozmAnimSet* savedAnimation = nullptr; // owned copy
    bool initialised = false;
    bool inUse = false;
    VideoScene* owner = nullptr;
};

// A pose at eye looking at target with up (0, 1, 0); a zero direction gives no rotation.
ozmMatrix LookAtPose(const ozmVector3& eye, const ozmVector3& target);

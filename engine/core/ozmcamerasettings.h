// The value record that describes a camera.
//
// Where the eye and the target are (fixed points, offsets from frames or from a followed
// entity), how the eye orbits, the zoom, the projection and two animated field-of-view tracks.
// Model files carry such records, the application's camera paths fill them, and every engine
// camera owns one. Copies copy every field, both tracks included; the frames and the entity
// are referenced, not held.
#pragma once

#include "engine/core/ozmfloattrack.h"
#include "engine/core/ozmvector3.h"

#include <cstdint>

class ozmEntity;
class ozmFrame;

enum ozmCameraMode : int32_t {
    OZM_CAMERA_ATTACHED = 0, // eye and target ride on the followed entity or target frame
    OZM_CAMERA_ORBIT = 1,    // the eye orbits round a followed target
    OZM_CAMERA_LOOK_AT = 2,  // free look-at from eye to target
    OZM_CAMERA_FRAMES = 3,   // eye and target follow frames
};

struct ozmCameraSettings {
    ozmCameraSettings() { Reset(); }

    // Back to the defaults, except the planes and fields of view, which only construction sets.
    void Reset();

    ozmVector3 eye;
    ozmVector3 target;
    ozmFrame* eyeFrame = nullptr;
    ozmFrame* targetFrame = nullptr;
    ozmVector3 eyeOffset;
    ozmVector3 targetOffset;
    bool offsetsInFrameSpace = true;
    bool lookAlongEyeFrame = false;
    float zoom = 1.0f;
    float orbitY = 0.0f;
    float orbitZ = 0.0f;
    float orbitX = 0.0f;
    bool perspective = true;
    float zNear = 1.0f;
    float zFar = 100000.0f;
    float fovA = 3.14159265358979f / 6.0f;
    float fovB = 3.14159265358979f / 6.0f; // vertical field of view of the projection
    ozmFloatTrack trackA;
    ozmFloatTrack trackB;
    int32_t mode = OZM_CAMERA_LOOK_AT;
    ozmEntity* followedEntity = nullptr;
};

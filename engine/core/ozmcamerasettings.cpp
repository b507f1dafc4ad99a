/*
 * Restores a free look-at from (0,0,10) to the origin with perspective, no frames, orbit, zoom or
 * entity, and empty tracks; the planes and fields of view stay.
 */
#include "engine/core/ozmcamerasettings.h"

void ozmCameraSettings::Reset()
{
    eye = {0.0f, 0.0f, 10.0f};
    target = {};
    eyeFrame = targetFrame = nullptr;
    eyeOffset = targetOffset = {};
    offsetsInFrameSpace = true;
    lookAlongEyeFrame = false;
    zoom = 1.0f;
    orbitY = orbitZ = orbitX = 0.0f;
    perspective = true;
    trackA.Clear();
    trackB.Clear();
    mode = OZM_CAMERA_LOOK_AT;
    followedEntity = nullptr;
}

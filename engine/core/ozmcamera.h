// The engine camera: one per viewport slot of an engine scene.
//
// Once per rendered viewport Update turns the settings into an eye, a target and an up vector
// (the mode step writes them into sample rings, whose current entry is used) and from them
// into the view, projection, screen and view-projection matrices that the renderer, the
// lights and the culling read. Reset copies new settings in and makes the camera the engine's
// current camera. Two optional view transforms wrap the view matrix (the on-screen camera
// controls use them). Owned by its scene; not reference counted.
#pragma once

#include "engine/core/ozmcamerasettings.h"
#include "engine/core/ozmmatrix.h"
#include "engine/core/ozmmatrixpair.h"
#include "engine/core/ozmvector3.h"

#include <cstdint>

class ozmCamera {
public:
    static constexpr int kRingCapacity = 50;

    ozmCamera();
    ~ozmCamera();
    ozmCamera(const ozmCamera&) = delete;
    ozmCamera& operator=(const ozmCamera&) = delete;

    // Restarts the rings, drops the view transforms, copies settings (when given), becomes the
    // engine's current camera and updates for viewport 0. True.
    bool Reset(const ozmCameraSettings* newSettings);
    void Update(int viewport);

    ozmMatrixPair* GetPreViewTransform(bool create);
    ozmMatrixPair* GetPostViewTransform(bool create);
    void ClearViewTransforms();
    // Whether the camera shows the world mirrored: its view matrix (with the view transforms)
    // turns the world's handedness, or its projection flips one screen axis. Triangles then
    // appear with the opposite winding.
    bool IsMirrored() const;

    int32_t sampleIndex = 0;
    int32_t samplesFilled = 0;
    int32_t ringLength = 10;
    ozmVector3 eyeSamples[kRingCapacity];
    ozmVector3 targetSamples[kRingCapacity];
    ozmVector3 upSamples[kRingCapacity];
    ozmVector3 eye;
    ozmVector3 target;
    ozmVector3 up;
    ozmMatrix lookAtMatrix;
    ozmMatrix viewMatrix;
    ozmMatrix projection;
    ozmMatrix screenMatrix;
    ozmMatrix viewProjection;
    ozmMatrixPair* preView = nullptr;  // owned
    ozmMatrixPair* postView = nullptr; // owned
    ozmCameraSettings settings;

private:
    void StepMode(int slot);
    void BuildMatrices(int viewport);
};

// The up vector the camera uses for a viewing direction (zero for a zero direction).
ozmVector3 ozmCameraUpVector(const ozmVector3& direction);
// R = Rz(z) x Rx(x) x Ry(y) applied to v; a zero angle skips its factor.
ozmVector3 ozmOrbitRotate(const ozmVector3& v, float angleY, float angleZ, float angleX);

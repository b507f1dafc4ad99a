/*
 * Turns a camera's settings into an eye, a target and an up vector, and from them into the view,
 * projection, view-projection and screen matrices. Update evaluates the field-of-view tracks and
 * lets StepMode write one slot of the three sample rings for the current mode. It copies that slot
 * into eye, target and up and hands them to BuildMatrices. Reset and the destructor keep the
 * engine's current-camera pointer in step with this object.
 */
#include "engine/core/ozmcamera.h"

#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmentity.h"
#include "engine/core/ozmframe.h"

#include <algorithm>
#include <cmath>

namespace {

ozmVector3 Transform(const ozmMatrix& m, const ozmVector3& p)
{
    ozmVector3 out;
    m.TransformCoord(out, p);
    return out;
}

ozmVector3 WorldPosition(const ozmFrame* frame)
{
    return {frame->worldMatrix.m[12], frame->worldMatrix.m[13], frame->worldMatrix.m[14]};
}

ozmVector3 Row(const ozmMatrix& m, int row)
{
    return {m.m[4 * row], m.m[4 * row + 1], m.m[4 * row + 2]};
}

// A point given relative to a frame, in the world.
ozmVector3 FramePoint(const ozmFrame* frame, const ozmVector3& offset, bool frameSpace)
{
    return frameSpace ? Transform(frame->worldMatrix, offset) : WorldPosition(frame) + offset;
}

} // namespace

// The rotation is built by multiplying onto r in the order Z, X, Y; with row vectors, as the
// translation layout in WorldPosition implies, v turns about Z first, then X, then Y.
ozmVector3 ozmOrbitRotate(const ozmVector3& v, float angleY, float angleZ, float angleX)
{
    ozmMatrix r;
    ozmMatrix factor;
    if (angleZ != 0.0f)
        r.MakeRotationZ(angleZ);
    if (angleX != 0.0f) {
        factor.MakeRotationX(angleX);
        r.SetProduct(r, factor);
    }
    if (angleY != 0.0f) {
        factor.MakeRotationY(angleY);
        r.SetProduct(r, factor);
    }
    return Transform(r, v);
}

ozmVector3 ozmCameraUpVector(const ozmVector3& direction)
{
    ozmVector3 d = direction;
    d.Normalize();
    // A horizontal vector at right angles to d; when d points straight up or down that formula
    // gives zero, so the X axis scaled by d.y takes its place.
    ozmVector3 side =
        (d.x == 0.0f && d.z == 0.0f) ? ozmVector3(d.y, 0.0f, 0.0f) : ozmVector3(d.z, 0.0f, -d.x);
    ozmVector3 up;
    Vec3Cross(up, d, side);
    return up.Normalize();
}

ozmCamera::ozmCamera()
{
    // Entries not yet written read as the default camera.
    std::fill(std::begin(eyeSamples), std::end(eyeSamples), settings.eye);
    std::fill(std::begin(targetSamples), std::end(targetSamples), settings.target);
    std::fill(std::begin(upSamples), std::end(upSamples), ozmVector3(0.0f, 1.0f, 0.0f));
    eye = settings.eye;
    up = {0.0f, 1.0f, 0.0f};
}

ozmCamera::~ozmCamera()
{
    ClearViewTransforms();
    if (gEngine && gEngine->currentCamera == this)
        gEngine->currentCamera = nullptr;
}

bool ozmCamera::IsMirrored() const
{
    const ozmMatrix& v = viewMatrix;
    const float det = v(0, 0) * (v(1, 1) * v(2, 2) - v(1, 2) * v(2, 1)) -
                      v(0, 1) * (v(1, 0) * v(2, 2) - v(1, 2) * v(2, 0)) +
                      v(0, 2) * (v(1, 0) * v(2, 1) - v(1, 1) * v(2, 0));
    const bool screenFlip = projection(0, 0) * projection(1, 1) < 0.0f;
    return (det < 0.0f) != screenFlip;
}

ozmMatrixPair* ozmCamera::GetPreViewTransform(bool create)
{
    // Created only on a request with create set; with create false a missing transform stays null.
    if (!preView && create)
        preView = new ozmMatrixPair;
    return preView;
}

ozmMatrixPair* ozmCamera::GetPostViewTransform(bool create)
{
    if (!postView && create)
        postView = new ozmMatrixPair;
    return postView;
}

void ozmCamera::ClearViewTransforms()
{
    delete preView;
    delete postView;
    preView = postView = nullptr;
}

bool ozmCamera::Reset(const ozmCameraSettings* newSettings)
{
    sampleIndex = 0;
    samplesFilled = 0;
    ClearViewTransforms();
    if (newSettings)
        settings = *newSettings;
    if (gEngine)
        gEngine->currentCamera = this;
    // Builds the matrices at once for viewport 0, so the new settings show before the next frame.
    Update(0);
    return true;
}

void ozmCamera::StepMode(int slot)
{
    const ozmCameraSettings& s = settings;
    ozmVector3& eyeSample = eyeSamples[slot];
    ozmVector3& targetSample = targetSamples[slot];
    ozmVector3& upSample = upSamples[slot];

    // The matrix of what modes 0 and 1 follow: the entity, else the target frame.
    const ozmMatrix* follow = nullptr;
    if (s.followedEntity)
        follow = &s.followedEntity->placement.transform;
    else if (s.targetFrame)
        follow = &s.targetFrame->worldMatrix;

    switch (s.mode) {
    case OZM_CAMERA_ATTACHED:
        if (follow) {
            eyeSample = Transform(*follow, ozmOrbitRotate(s.eyeOffset, s.orbitY, s.orbitZ, s.orbitX));
            targetSample = Transform(*follow, s.targetOffset);
            // The follow matrix's Y axis without its translation: the image of (0,1,0) minus the
            // image of the origin.
            upSample = Transform(*follow, {0.0f, 1.0f, 0.0f}) - Transform(*follow, {});
        }
        break;
    case OZM_CAMERA_ORBIT:
        // The eye turns about targetOffset as its pivot; with nothing to follow, targetSample
        // keeps whatever this slot held before.
        eyeSample = s.targetOffset + ozmOrbitRotate(s.eye - s.targetOffset, s.orbitY, s.orbitZ, s.orbitX);
        if (follow)
            targetSample = Transform(*follow, s.targetOffset);
        upSample = ozmCameraUpVector(targetSample - eyeSample);
        break;
    case OZM_CAMERA_FRAMES: {
        ozmVector3 from = s.eye;
        ozmVector3 to = s.target;
        if (s.eyeFrame)
            from = FramePoint(s.eyeFrame, s.eyeOffset, s.offsetsInFrameSpace);
        if (s.targetFrame)
            to = FramePoint(s.targetFrame, s.targetOffset, s.offsetsInFrameSpace);
        else if (s.eyeFrame && s.lookAlongEyeFrame)
            to = from + Row(s.eyeFrame->worldMatrix, 2);
        targetSample = to;
        eyeSample = to + ozmOrbitRotate(from - to, s.orbitY, s.orbitZ, s.orbitX);
        upSample = ozmCameraUpVector(targetSample - eyeSample);
        break;
    }
    default: // free look-at
        targetSample = s.target;
        eyeSample = s.target + ozmOrbitRotate(s.eye - s.target, s.orbitY, s.orbitZ, s.orbitX);
        upSample = ozmCameraUpVector(targetSample - eyeSample);
        break;
    }
    // Zoom divides the eye-to-target distance: eye (0,0,10), target at the origin and zoom 2 give
    // eye (0,0,5); zero is skipped because it would divide by zero.
    if (s.zoom != 1.0f && s.zoom != 0.0f)
        eyeSample = targetSample - (targetSample - eyeSample) * (1.0f / s.zoom);
}

void ozmCamera::Update(int viewport)
{
    float now = gEngine ? gEngine->animationTime : 0.0f;
    settings.trackA.Evaluate(now, &settings.fovA);
    settings.trackB.Evaluate(now, &settings.fovB);

    // The length is kept within 1 to the capacity and the slot within that length, so a changed
    // ringLength cannot index past the arrays; with length 10, slot 9 is followed by slot 0.
    int length = std::clamp(ringLength, 1, kRingCapacity);
    int slot = std::clamp(sampleIndex, 0, length - 1);
    StepMode(slot);
    samplesFilled = std::min(samplesFilled + 1, length);
    eye = eyeSamples[slot];
    target = targetSamples[slot];
    up = upSamples[slot];
    up.Normalize();
    sampleIndex = (slot + 1) % length;

    // Looking along the eye frame overrides the ring: the eye sits at the frame's origin, the
    // target at that origin plus the Z row, and up takes the Y row.
    if (settings.mode == OZM_CAMERA_FRAMES && settings.eyeFrame && settings.lookAlongEyeFrame) {
        eye = WorldPosition(settings.eyeFrame);
        target = eye + Row(settings.eyeFrame->worldMatrix, 2);
        up = Row(settings.eyeFrame->worldMatrix, 1);
    }
    BuildMatrices(viewport);
}

void ozmCamera::BuildMatrices(int viewport)
{
    ozmViewportRect rect = gEngine ? gEngine->GetViewportRect(viewport) : ozmViewportRect{};
    float width = static_cast<float>(rect.width);
    float height = static_cast<float>(rect.height);
    // Width over height gives NaN for 0/0 and infinity for a zero height; the planes are clamped
    // to at least zero.
    float aspect = width / height;
    float zNear = std::max(settings.zNear, 0.0f);
    float zFar = std::max(settings.zFar, 0.0f);
    // An empty viewport or equal planes would fill the matrices with infinities: keep the
    // previous ones until the numbers make sense again.
    if (!std::isfinite(aspect) || aspect == 0.0f || (settings.perspective && zNear == zFar))
        return;

    // Pre-view multiplies on the left of the look-at matrix and post-view on the right; eye is
    // moved by each inverse in turn.
    lookAtMatrix.SetLookAt(eye, target, up);
    viewMatrix = lookAtMatrix;
    if (preView) {
        viewMatrix.SetProduct(preView->transform, viewMatrix);
        preView->transform.InverseTransformCoord(eye, eye);
    }
    if (postView) {
        viewMatrix.SetProduct(viewMatrix, postView->transform);
        postView->transform.InverseTransformCoord(eye, eye);
    }

    // Orthographic: x scales by zoom, y by aspect times zoom and depth by zoom scaled down; an 800
    // by 600 viewport with zoom 1 gives 1 and 1.333.
    if (settings.perspective) {
        projection.SetPerspective(zNear, zFar, settings.fovB, aspect);
    } else {
        projection.SetIdentity();
        projection.m[0] = settings.zoom;
        projection.m[5] = aspect * settings.zoom;
        projection.m[10] = settings.zoom * 0.0001f;
    }
    viewProjection.SetProduct(viewMatrix, projection);
    // Afterwards up holds the view matrix's second row, not the vector passed to SetLookAt.
    up = Row(viewMatrix, 1);

    // Maps the -1..1 square to the viewport's pixels with y flipped: for a viewport at (0,0) of
    // 800 by 600, the point (-1,1) goes to x -400+400 = 0 and y -300+300 = 0, the top-left corner.
    ozmMatrix scale;
    scale.m[0] = width / 2.0f;
    scale.m[5] = -height / 2.0f;
    scale.m[10] = 1.0f;
    ozmMatrix offset;
    offset.MakeTranslation(
        {static_cast<float>(rect.x) + width / 2.0f, static_cast<float>(rect.y) + height / 2.0f, 0.0f});
    screenMatrix.SetProduct(scale, offset);
}

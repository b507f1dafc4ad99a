/*
 * Holds a camera move as key poses (matrices with times and used flags) plus a target pose. It
 * moves these between a camera's settings and the animation tracks of its eye and target frames.
 * FillFromCamera reads a camera in; on the first fill since Reset, it also saves the camera's
 * settings and a clone of its eye frame's animation. ApplyToCamera restores those and then writes
 * the keys back as fresh tracks. SetTarget, called by both, decides whether the camera follows an
 * actor or a named target frame.
 */
#include "app/project/camerapath.h"

#include "app/project/videoscene.h"
#include "engine/core/ozmanimset.h"
#include "engine/core/ozmcamera.h"
#include "engine/core/ozmfile.h"
#include "engine/core/ozmframe.h"

#include <algorithm>
#include <string>

namespace {

ozmVector3 Position(const ozmMatrix& m)
{
    return {m.m[12], m.m[13], m.m[14]};
}

void SetPosition(ozmMatrix& m, const ozmVector3& p)
{
    m.m[12] = p.x;
    m.m[13] = p.y;
    m.m[14] = p.z;
}

// Rows 0-2 of m become the rotation of q; row 3 stays.
void SetRotation(ozmMatrix& m, const ozmQuat& q)
{
    ozmMatrix r;
    q.ToMatrix(r);
    for (int i = 0; i < 12; ++i)
        if (i % 4 != 3)
            m.m[i] = r.m[i];
}

// The translation is zeroed first so that only the rotation part is converted.
ozmQuat RotationOf(const ozmMatrix& m)
{
    ozmMatrix r = m;
    SetPosition(r, {0.0f, 0.0f, 0.0f});
    ozmQuat q;
    q.FromMatrix(r, -1.0f);
    return q;
}

// The frame's track 0, made (empty) with its animation set when missing.
ozmAnimTrack* EnsureTrack(ozmFrame* frame)
{
    if (!frame->animSet)
        frame->SetAnimSet(new ozmAnimSet);
    ozmAnimTrack* track = frame->animSet->GetTrack(0);
    if (!track)
        track = frame->animSet->AddTrack(nullptr);
    frame->currentTrackIndex = 0;
    frame->currentTrack = track;
    return track;
}

template <class Array> void CutToFirst(Array& keys)
{
    if (keys.count > 1)
        keys.RemoveKeys(keys.begin() + 1, keys.count - 1);
}

// Finds a frame of that name anywhere in the file, or adds a new one under the top frame. Returns
// null without a file or top frame, or when the frame cannot be made.
ozmFrame* FindOrMakeChild(ozmFile* file, const std::string& name)
{
    if (!file || !file->topFrame)
        return nullptr;
    if (ozmFrame* found = file->FindFrame(name.c_str()))
        return found;
    ozmFrame* frame = NewFrameArray(1);
    if (!frame)
        return nullptr;
    frame->SetName(name.c_str());
    file->topFrame->AddChild(frame);
    return frame;
}

} // namespace

// Places the pose at eye facing target, with +y as up; when eye and target coincide, only the
// position is set.
ozmMatrix LookAtPose(const ozmVector3& eye, const ozmVector3& target)
{
    ozmMatrix pose;
    ozmVector3 direction = target - eye;
    if (direction.Length() > 0.0f)
        pose.SetOrientation(direction, ozmVector3(0.0f, 1.0f, 0.0f));
    SetPosition(pose, eye);
    return pose;
}

CameraPath::CameraPath()
{
    Reset();
}

CameraPath::~CameraPath()
{
    if (savedAnimation)
        savedAnimation->Release(true);
}

// Leaves a one-key path: key 0 used at time 0, identity matrices, a free target, no followed
// actor, and the default settings' fields of view.
void CameraPath::Reset()
{
    for (int i = 0; i < kKeys; ++i) {
        keyMatrices[i].SetIdentity();
        keyUsed[i] = i == 0;
        keyTimes[i] = 0.0f;
    }
    keyCount = 1;
    reservedIndex = -1;
    targetMatrix.SetIdentity();
    targetOffset = ozmVector3();
    pingPong = targetFollowsActor = lookAlongEyeFrame = initialised = false;
    freeTarget = true;
    followedActor = 0;
    lastKeyTime = kNoKeysTime;
    reservedNumber = -1;
    const ozmCameraSettings defaults;
    fieldOfViewA = defaults.fovA;
    fieldOfViewB = defaults.fovB;
    // What the last fill saved points into the frames of the model the path was filled from,
    // which may be released now.
    savedSettings = defaults;
    if (savedAnimation)
        savedAnimation->Release(true);
    savedAnimation = nullptr;
}

// Reads back key 0 only. Each key array of the frame's track 0 is first cut to its first key on
// the frame itself. Linear keys win over spline keys, and a position time overrides a rotation
// time. last is the larger time, or kNoKeysTime when that is 0, as for one key at time 0.
void CameraPath::ReadKeys(ozmFrame* frame, int n, ozmMatrix* matrices, bool* used, float* times, float* last,
                          bool* pingPongOut)
{
    if (!frame)
        return;
    ozmAnimTrack* track = EnsureTrack(frame);
    CutToFirst(track->rotationKeys);
    CutToFirst(track->rotationSplineKeys);
    CutToFirst(track->positionKeys);
    CutToFirst(track->positionSplineKeys);
    *pingPongOut = false;
    if (n < 1) {
        *last = kNoKeysTime;
        return;
    }
    for (int i = 0; i < n && i < kKeys; ++i)
        used[i] = false;
    float largest = 0.0f;
    const ozmRotKey* rotation = track->rotationKeys.count
                                    ? static_cast<const ozmRotKey*>(track->rotationKeys.begin())
                                : track->rotationSplineKeys.count ? track->rotationSplineKeys.begin()
                                                                  : nullptr;
    const ozmPosKey* position = track->positionKeys.count
                                    ? static_cast<const ozmPosKey*>(track->positionKeys.begin())
                                : track->positionSplineKeys.count ? track->positionSplineKeys.begin()
                                                                  : nullptr;
    if (rotation) {
        SetRotation(matrices[0], rotation->value);
        times[0] = rotation->time;
        used[0] = true;
        largest = std::max(largest, rotation->time);
    }
    if (position) {
        SetPosition(matrices[0], position->value);
        times[0] = position->time;
        used[0] = true;
        largest = std::max(largest, position->time);
    }
    *last = largest == 0.0f ? kNoKeysTime : largest;
}

// Replaces track 0 with a linear rotation key and a spline position key for each used key.
// Ping-pong mirrors each key not at the last time about that time: keys at 0, 2 and 5 gain copies
// at 8 and 10, and the looping clip runs 0..10. Without ping-pong, the clip runs 0..5 once.
void CameraPath::BuildAnimation(ozmFrame* frame, int n, const ozmMatrix* matrices, const bool* used,
                                const float* times, bool withPingPong)
{
    if (!frame)
        return;
    ozmAnimTrack* track = EnsureTrack(frame);
    track->RemoveAllKeys();
    n = std::min(n, kKeys);
    float last = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (!used[i])
            continue;
        const ozmQuat q = RotationOf(matrices[i]);
        const ozmVector3 p = Position(matrices[i]);
        const float xyz[3] = {p.x, p.y, p.z};
        track->AddRotationKey(times[i], &q, false);
        track->AddPositionSplineKey(times[i], xyz, nullptr, false);
        last = std::max(last, times[i]);
    }
    if (withPingPong) {
        for (int i = 0; i < n; ++i) {
            if (!used[i] || times[i] == last)
                continue;
            const ozmQuat q = RotationOf(matrices[i]);
            const ozmVector3 p = Position(matrices[i]);
            const float xyz[3] = {p.x, p.y, p.z};
            track->AddRotationSplineKey(2.0f * last - times[i], &q, nullptr, false);
            track->AddPositionSplineKey(2.0f * last - times[i], xyz, nullptr, false);
        }
    }
    ozmAnimParams clip;
    clip.rangeStart = 0.0f;
    clip.rangeEnd = withPingPong ? 2.0f * last : last;
    clip.fps = 30.0f;
    clip.flags = withPingPong ? OZM_ANIM_LOOP : 0u;
    // The clip starts at time 0 and is left paused; poseChanged marks the new pose.
    frame->PlayAnimation(&clip, 0.0f);
    frame->play.flags |= OZM_ANIM_PAUSED;
    frame->poseChanged = 1;
}

void CameraPath::FillFromCamera(ozmCamera* camera)
{
    if (!camera)
        return;
    ozmCameraSettings& s = camera->settings;
    // Only the first fill since a reset saves the settings and eye animation that ApplyToCamera
    // restores; later fills keep that first copy.
    if (!initialised) {
        savedSettings = s;
        if (savedAnimation)
            savedAnimation->Release(true);
        savedAnimation = s.eyeFrame && s.eyeFrame->animSet ? s.eyeFrame->animSet->Clone() : nullptr;
        initialised = true;
    }
    fieldOfViewA = s.fovA;
    fieldOfViewB = s.fovB;
    lookAlongEyeFrame = s.lookAlongEyeFrame;
    // A camera without an eye frame becomes one key at its eye looking at its target, with a fixed
    // target and lastKeyTime 100000.
    if (!s.eyeFrame) {
        for (int i = 0; i < kKeys; ++i) {
            keyMatrices[i].SetIdentity();
            keyUsed[i] = i == 0;
        }
        keyTimes[0] = 0.0f;
        keyMatrices[0] = LookAtPose(s.eye, s.target);
        pingPong = false;
        reservedNumber = 0;
        freeTarget = false;
        lastKeyTime = 100000.0f;
    } else {
        ReadKeys(s.eyeFrame, keyCount, keyMatrices, keyUsed, keyTimes, &lastKeyTime, &pingPong);
    }
    SetTarget(camera);
    // Only the target frame's first key is kept, in targetMatrix; its other outputs are dropped.
    if (s.targetFrame) {
        bool targetUsed = false;
        float targetTime = 0.0f;
        float targetLast = 0.0f;
        bool targetPingPong = false;
        ReadKeys(s.targetFrame, 1, &targetMatrix, &targetUsed, &targetTime, &targetLast, &targetPingPong);
    }
}

// Acts only with a fixed target and a target frame. Unless the camera looks along its eye frame,
// every key matrix, used or not, is turned to face the target's position. In both cases the target
// frame is then detached.
void CameraPath::AimKeysAtTarget(ozmCamera* camera)
{
    if (!camera || freeTarget || !camera->settings.targetFrame)
        return;
    if (!lookAlongEyeFrame)
        for (ozmMatrix& key : keyMatrices)
            key = LookAtPose(Position(key), Position(targetMatrix));
    camera->settings.targetFrame = nullptr;
}

// A free target turns looking along the eye frame off, and a fixed one turns it on. A free target
// following an actor attaches the owner's actor with targetOffset and offsetsInFrameSpace off, or
// stops following when there is no such actor. Without following, the target frame becomes the eye
// frame's child named with .Target appended, made when missing; for an eye frame Cam1 that is
// Cam1.Target.
void CameraPath::SetTarget(ozmCamera* camera)
{
    if (!camera)
        return;
    ozmCameraSettings& s = camera->settings;
    if (freeTarget)
        lookAlongEyeFrame = s.lookAlongEyeFrame = false;
    if (freeTarget && targetFollowsActor) {
        ozmEntity* actor = owner ? owner->GetActor(followedActor) : nullptr;
        if (actor) {
            s.followedEntity = actor;
            s.targetOffset = targetOffset;
            s.offsetsInFrameSpace = false;
        } else {
            targetFollowsActor = false;
        }
    }
    if (!targetFollowsActor && s.eyeFrame && owner)
        s.targetFrame = FindOrMakeChild(owner->model, std::string(s.eyeFrame->GetName()) + ".Target");
    if (!freeTarget)
        lookAlongEyeFrame = s.lookAlongEyeFrame = true;
}

void CameraPath::ApplyToCamera(ozmCamera* camera, bool keepAnimation)
{
    if (!camera)
        return;
    // When both exist, the saved eye frame gets a fresh clone, so the saved animation survives for
    // later applies. The camera then returns to savedSettings. A path not in use stops after this
    // restore.
    if (!keepAnimation) {
        if (savedSettings.eyeFrame && savedAnimation)
            savedSettings.eyeFrame->SetAnimSet(savedAnimation->Clone());
        // A path never filled since its reset gives the camera the default settings, so the
        // camera lets go of the frames of a location that may be released.
        camera->Reset(&savedSettings);
    }
    if (!inUse)
        return;
    ozmCameraSettings& s = camera->settings;
    s.trackA.Clear();
    s.trackB.Clear();
    s.fovA = fieldOfViewA;
    s.fovB = fieldOfViewB;
    s.lookAlongEyeFrame = lookAlongEyeFrame;
    // Without an eye frame, only key 0's position reaches the camera, as its eye.
    if (!s.eyeFrame) {
        s.eye = Position(keyMatrices[0]);
        return;
    }
    BuildAnimation(s.eyeFrame, keyCount, keyMatrices, keyUsed, keyTimes, pingPong);
    SetTarget(camera);
    if (s.targetFrame) {
        const bool one = true;
        const float zero = 0.0f;
        BuildAnimation(s.targetFrame, 1, &targetMatrix, &one, &zero, false);
    }
}

// Copies every field, each matrix as its 16 elements in ozmMatrix::m order.
CameraPathTake CameraPath::ToTake() const
{
    CameraPathTake t;
    for (int k = 0; k < kKeys; ++k)
        std::copy(keyMatrices[k].m, keyMatrices[k].m + 16, t.keyMatrices[k].begin());
    std::copy(targetMatrix.m, targetMatrix.m + 16, t.targetMatrix.begin());
    t.reservedVector = {reservedVector.x, reservedVector.y, reservedVector.z};
    for (int k = 0; k < kKeys; ++k) {
        t.keyUsed[k] = keyUsed[k];
        t.keyTimes[k] = keyTimes[k];
    }
    t.keyCount = keyCount;
    t.lastKeyTime = lastKeyTime;
    t.fieldOfViewA = fieldOfViewA;
    t.fieldOfViewB = fieldOfViewB;
    t.pingPong = pingPong;
    t.reservedNumber = reservedNumber;
    t.freeTarget = freeTarget;
    t.targetFollowsActor = targetFollowsActor;
    t.followedActor = followedActor;
    t.targetOffset = {targetOffset.x, targetOffset.y, targetOffset.z};
    t.lookAlongEyeFrame = lookAlongEyeFrame;
    t.inUse = inUse;
    return t;
}

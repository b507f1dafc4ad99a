/*
 * Runs an animated object's playback clock and pose. AdvanceTime moves time by the engine timer's
 * delta times fps and direction. It then applies loop, ping-pong or stop at the range ends and
 * updates the blend weight and the per-step flags. Evaluate samples the current track, mixes it
 * towards the blend track by blendFactor, and fades from the value held before by blendWeight. The
 * object's references are mirrored onto its anim set: AddRef and Release pass each change to the
 * set, and SetAnimSet moves the count across.
 */
#include "engine/core/ozmanimobject.h"

#include "engine/core/ozmenginecore.h"

#include <cmath>

namespace {

// Remainder of a non-negative distance over a positive length, 0 for what fmod cannot take.
float WrapDistance(float distance, float length)
{
    // fmod of an infinite distance or a zero length gives NaN; that, or a negative result, falls
    // back to 0, the range start. Example: distance 13, length 10 gives 3.
    float r = std::fmod(distance, length);
    return std::isfinite(r) && r >= 0.0f ? r : 0.0f;
}

} // namespace

ozmAnimObject::~ozmAnimObject()
{
    OZM_CHECK_REFS();
    delete morph;
    delete preTransform;
    delete postTransform;
}

int ozmAnimObject::AddRef(int n)
{
    // Each reference to the object is also one to its anim set.
    int count = ozmObject::AddRef(n);
    if (animSet)
        animSet->AddRef(n);
    return count;
}

int ozmAnimObject::DropReference(bool destroy)
{
    int count = ozmObject::Release(destroy);
    // When the set's count reaches 0, the set and the tracks taken from it are forgotten, so they
    // are not used after it goes.
    if (animSet && animSet->Release(destroy) == 0) {
        animSet = nullptr;
        currentTrack = blendTrack = nullptr;
    }
    return count;
}

int ozmAnimObject::Release(bool destroy)
{
    // A count already at 0 is not dropped again.
    if (refCount == 0)
        return 0;
    int count = DropReference(destroy);
    // Deleted only when destroy is true; with false the object stays at count 0.
    if (count == 0 && destroy)
        delete this;
    return count;
}

void ozmAnimObject::SetAnimSet(ozmAnimSet* set)
{
    if (set == animSet)
        return;
    if (animSet) {
        // Gives back to the old set as many references as this object holds, stopping early once
        // the set reaches 0.
        for (int i = 0; i < refCount; ++i)
            if (animSet->Release(true) == 0)
                break;
    }
    animSet = set;
    if (animSet)
        animSet->AddRef(refCount - 1);

    // Tracks belong to the set, so they are fetched again by index from the new set; an empty slot
    // stays empty, and a blend track equal to the current one is not kept as a separate blend.
    bool hadCurrent = currentTrack != nullptr;
    bool hadBlend = blendTrack != nullptr && blendTrack != currentTrack;
    currentTrack = blendTrack = nullptr;
    if (hadCurrent && animSet)
        currentTrack = animSet->GetTrack(currentTrackIndex);
    if (hadBlend && animSet)
        blendTrack = animSet->GetTrack(blendTrackIndex);
}

bool ozmAnimObject::SetMorph(ozmMorphData* newMorph)
{
    // Assigning the same morph again returns early, so it is not deleted while still held.
    if (newMorph == morph)
        return true;
    delete morph;
    morph = newMorph;
    return true;
}

void ozmAnimObject::MarkLooped()
{
    looped = 1;
    reverseRequest = 0;
    blending = 0;
    directionChanged = 0;
}

void ozmAnimObject::StopAtEnd(bool forward)
{
    reverseRequest = 0;
    blending = 0;
    directionChanged = 0;
    // A forward stop clamps to rangeEnd and sets direction 1; a backward stop clamps to rangeStart
    // and leaves the direction as it is.
    if (forward) {
        time = play.rangeEnd;
        play.direction = 1;
    } else {
        time = play.rangeStart;
    }
}

void ozmAnimObject::AdvanceTime()
{
    const float old = time;
    const float start = play.rangeStart, end = play.rangeEnd;
    const float length = end - start;
    // An empty or inverted range has nowhere to loop or bounce: it stops at its end.
    const bool usableRange = length > 0.0f && std::isfinite(length);

    if (!(play.flags & OZM_ANIM_PAUSED)) {
        // Without an engine the delta is 0, so time changes only through the range handling below.
        float delta = gEngine ? gEngine->GetTimer().delta : 0.0f;
        time += delta * play.fps * static_cast<float>(play.direction);
    }
    // stopTime is only an upper bound, in both directions, unless OZM_ANIM_NO_STOP is set.
    if (time >= play.stopTime && !(play.flags & OZM_ANIM_NO_STOP))
        time = play.stopTime;
    // These flags are cleared on each call, so they report only this step.
    looped = 0;
    directionChanged = 0;

    if (play.direction == 1) {
        if (time >= end) {
            if (play.flags & OZM_ANIM_LOOP) {
                // An end of 0 pins time at 0 but still counts as a loop.
                if (end == 0.0f) {
                    time = end; // no range to loop over
                } else if (!usableRange) {
                    StopAtEnd(true);
                } else {
                    // Example: start 10, end 20, time 23 gives 10 + fmod(13, 10) = 13.
                    time = start + WrapDistance(time - start, length);
                    if (time >= end) // rounding of start + remainder
                        time = start;
                }
                if (end == 0.0f || usableRange)
                    MarkLooped();
            } else if ((play.flags & OZM_ANIM_PINGPONG) && usableRange) {
                reverseRequest = 0;
                play.direction = -1;
                // The overshoot is reflected back off the end: with end 20, time 23 becomes 17.
                time = end - (time - end);
                if (!(time >= start)) // bounced further than the whole range
                    time = start;
                directionChanged = 1;
            } else {
                StopAtEnd(true);
            }
        }
    } else if (time < start) {
        if (play.flags & OZM_ANIM_LOOP) {
            if (end == 0.0f) {
                time = start;
            } else if (!usableRange) {
                StopAtEnd(false);
            } else {
                // Example: start 10, end 20, time 7 gives r = 3 and time 17; an exact multiple (r
                // = 0) lands on start.
                float r = WrapDistance(start - time, length);
                time = r == 0.0f ? start : end - r;
                if (time < start || time >= end)
                    time = start;
            }
            if (end == 0.0f || usableRange)
                MarkLooped();
        } else if ((play.flags & OZM_ANIM_PINGPONG) && usableRange) {
            play.direction = 1;
            // Reflected off the start: with start 10, time 7 becomes 13.
            time = start - (time - start);
            if (!(time <= end))
                time = end;
            directionChanged = 1;
            reverseRequest = 0;
        } else {
            StopAtEnd(false);
        }
    }

    // A pending reversal flips the direction only after the range handling, so an end reached in
    // this step is handled in the old direction first.
    if (reverseRequest) {
        play.direction = -play.direction;
        directionChanged = 1;
        reverseRequest = 0;
    }

    // The weight rises linearly from blendStart over blendDuration: blendStart 5, duration 10,
    // time 8 gives 0.3. Once it leaves [0, 1) the blend ends at full weight. It is not updated
    // while time sits at stopTime.
    if (blending && blendDuration != 0.0f && time != play.stopTime) {
        blendWeight = (time - play.blendStart) / blendDuration;
        if (!(blendWeight >= 0.0f && blendWeight < 1.0f)) {
            blending = 0;
            blendDuration = 0.0f;
            blendWeight = 1.0f;
        }
    }

    if (time != old)
        poseChanged = 1;
    // A restart forces a pose update and clears the flags set in this step, so the restart itself
    // is not reported as a loop or a reversal.
    if (restarted) {
        poseChanged = 1;
        looped = 0;
        directionChanged = 0;
        reverseRequest = 0;
        restarted = 0;
    }
}

void ozmAnimObject::Evaluate(float t)
{
    // -1 keeps the object's own time.
    if (t != -1.0f)
        time = t;
    EvaluatePosition(time);
    EvaluateRotation(time);
    EvaluateScale(time);
}

float ozmAnimObject::EvaluationTime(float t) const
{
    // With its own clock and not paused, the object samples its own time and ignores t.
    if ((flagWord & OZM_ANIM_OWN_CLOCK) && !(play.flags & OZM_ANIM_PAUSED))
        return time;
    return t;
}

// Position and scale: the current track, mixed towards the blend track, then faded in from
// the held value.
void ozmAnimObject::EvaluateVector(float t, ozmVector3& value, const ozmVector3& rest,
                                   void (ozmAnimTrack::*evaluate)(float, ozmVector3&, bool))
{
    if (!currentTrack) {
        value = rest;
        return;
    }
    t = EvaluationTime(t);
    bool loop = (play.flags & OZM_ANIM_LOOP) != 0;
    ozmVector3 a;
    (currentTrack->*evaluate)(t, a, loop);
    if (blendTrack && blendTrack != currentTrack) {
        ozmVector3 b;
        (blendTrack->*evaluate)(t, b, loop);
        // A blendFactor of 0 gives the current track alone; 1 gives the blend track alone.
        a = a + (b - a) * blendFactor;
    }
    // Below full weight the result moves from the value held before towards the sampled one by
    // blendWeight, so a new pose fades in over the blend.
    value = blendWeight >= 1.0f ? a : value + (a - value) * blendWeight;
}

void ozmAnimObject::EvaluatePosition(float t)
{
    EvaluateVector(t, position, ozmVector3(), &ozmAnimTrack::EvaluatePosition);
}

void ozmAnimObject::EvaluateRotation(float t)
{
    if (!currentTrack) {
        rotation = ozmQuat();
        return;
    }
    t = EvaluationTime(t);
    bool loop = (play.flags & OZM_ANIM_LOOP) != 0;
    ozmQuat a;
    currentTrack->EvaluateRotation(t, a, loop);
    if (blendTrack && blendTrack != currentTrack) {
        ozmQuat b;
        blendTrack->EvaluateRotation(t, b, loop);
        a.Slerp(a, b, blendFactor, 0.0f, false);
    }
    // The same mix and fade as EvaluateVector, done by slerp for rotations.
    if (blendWeight >= 1.0f)
        rotation = a;
    else
        rotation.Slerp(rotation, a, blendWeight, 0.0f, false);
}

void ozmAnimObject::EvaluateScale(float t)
{
    EvaluateVector(t, scale, ozmVector3(1.0f, 1.0f, 1.0f), &ozmAnimTrack::EvaluateScale);
}

void ozmAnimObject::Assign(const ozmAnimObject& other)
{
    if (&other == this)
        return;
    // Copies the playback, pose and matrix state but not refCount, animSet, the track pointers,
    // morph or the transforms, which stay as the target had them.
    currentTrackIndex = other.currentTrackIndex;
    blendTrackIndex = other.blendTrackIndex;
    skipMatrixPairs = other.skipMatrixPairs;
    updateVector = other.updateVector;
    localMatrix = other.localMatrix;
    worldMatrix = other.worldMatrix;
    worldScale = other.worldScale;
    bindPoseInverse = other.bindPoseInverse;
    skinMatrix = other.skinMatrix;
    position = other.position;
    positionOffset = other.positionOffset;
    positionScale = other.positionScale;
    usePositionOffset = other.usePositionOffset;
    scale = other.scale;
    rotation = other.rotation;
    blending = other.blending;
    blendDuration = other.blendDuration;
    blendWeight = other.blendWeight;
    blendFactor = other.blendFactor;
    flagWord = other.flagWord;
    play = other.play;
    time = other.time;
    poseChanged = other.poseChanged;
    looped = other.looped;
    directionChanged = other.directionChanged;
    reverseRequest = other.reverseRequest;
    restarted = other.restarted;
    updateEvent = other.updateEvent;
}

void ozmAnimObject::CopyTo(ozmAnimObject* target) const
{
    if (!target || target == this)
        return;
    target->Assign(*this);
    // The target keeps only the track indices, with no set and no tracks, and drops its own
    // transforms.
    target->SetAnimSet(nullptr);
    target->currentTrack = target->blendTrack = nullptr;
    delete target->preTransform;
    delete target->postTransform;
    target->preTransform = target->postTransform = nullptr;
    // The target gets a clone, since each object deletes its own morph in its destructor.
    target->SetMorph(morph ? morph->Clone() : nullptr);
}

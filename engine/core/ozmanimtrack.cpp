/*
 * Stores and evaluates one track's keyed channels. Adding a key picks the linear or spline array
 * of its channel, converts the channel to spline form when needed and marks its tangents dirty.
 * Evaluation sets the tangents up on first use, then interpolates whichever array holds a block,
 * falling back to a default value. ReduceKeys thins repeated values and rebuilds tangents. The
 * anonymous helpers are templates, so the position, rotation and scale channels share one
 * implementation.
 */
#include "engine/core/ozmanimtrack.h"

#include <cstddef>
#include <vector>

namespace {

// Moves a linear channel into its spline array (zero params) and frees the linear array.
template <class Linear, class Spline>
void ConvertToSpline(ozmKeyArray<Linear>& linear, ozmKeyArray<Spline>& spline)
{
    // A channel with no linear block has nothing to convert; its spline array is left as it is.
    if (!linear.HasBlock())
        return;
    spline.Free();
    std::vector<Spline> converted;
    converted.reserve(static_cast<size_t>(linear.count));
    for (const Linear& key : linear)
        converted.emplace_back(key, ozmSplineParams());
    spline.Append(converted.data(), static_cast<int>(converted.size()));
    // Freeing the linear array makes the spline array the channel's active form, since lookups
    // prefer the linear array only while it has a block.
    linear.Free();
}

template <class Key> Key* Store(ozmKeyArray<Key>& keys, const Key& key, bool append)
{
    // Append puts the key at the end; otherwise ozmKeyArray::Insert decides its place.
    return append ? keys.Append(&key, 1) : keys.Insert(key);
}

template <class Key> void SetupSplineTangents(ozmKeyArray<Key>& keys, bool loop)
{
    if (!keys.HasBlock() || keys.count == 0)
        return;
    for (Key* key = keys.first;; ++key) {
        Key* previous = key->isFirst ? nullptr : key - 1;
        Key* next = key->isLast ? nullptr : key + 1;
        if (loop) {
            // In a loop the ends wrap as if the last key repeated the first: with keys A B C D, A
            // gets C before it and D gets B after it; a single key gets no neighbours.
            if (!previous && keys.last != keys.first)
                previous = keys.last - 1;
            if (!next && keys.first != keys.last)
                next = keys.first + 1;
        }
        key->SetupTangents(previous, next);
        if (key == keys.last)
            break;
    }
}

// Evaluates the linear array when it has a block, otherwise the spline array.
template <class Linear, class Spline, class Value>
bool EvaluateChannel(ozmKeyArray<Linear>& linear, ozmKeyArray<Spline>& spline, float t, Value& out)
{
    // A missing key reports false so the caller substitutes the channel's default value.
    if (linear.HasBlock()) {
        if (const Linear* key = linear.FindKeyCached(t, OZM_FIND_EVALUATE))
            return key->Interpolate(t, out);
        return false;
    }
    if (const Spline* key = spline.FindKeyCached(t, OZM_FIND_EVALUATE))
        return key->Interpolate(t, out);
    return false;
}

bool SameValue(const ozmVector3& a, const ozmVector3& b, float tolerance)
{
    return a.Equals(b, tolerance);
}

bool SameValue(const ozmQuat& a, const ozmQuat& b, float tolerance)
{
    return a.Equals(b, tolerance);
}

// Keeps the first key; drops each later key equal to its predecessor and, unless it is the
// last one left, to its successor too. Decided from the last key down, as one pass.
template <class Key> void ReduceChannel(ozmKeyArray<Key>& keys, float tolerance)
{
    if (keys.count < 2)
        return;
    std::vector<bool> keep(static_cast<size_t>(keys.count), true);
    int successor = -1;
    // successor holds the nearest later kept key (-1 before any). For values 5 5 5 7: 7 differs
    // from 5 and stays; the third 5 differs from 7 and stays; the second 5 matches both neighbours
    // and goes, leaving 5 5 7.
    for (int i = keys.count - 1; i >= 1; --i) {
        const Key& key = keys.keys[i];
        bool drop = SameValue(key.value, keys.keys[i - 1].value, tolerance) &&
                    (successor < 0 || SameValue(key.value, keys.keys[successor].value, tolerance));
        keep[static_cast<size_t>(i)] = !drop;
        if (!drop)
            successor = i;
    }
    std::vector<Key> kept;
    for (int i = 0; i < keys.count; ++i)
        if (keep[static_cast<size_t>(i)])
            kept.push_back(keys.keys[i]);
    // When nothing was dropped the array is left untouched instead of rebuilt.
    if (static_cast<int>(kept.size()) == keys.count)
        return;
    keys.Free();
    keys.Append(kept.data(), static_cast<int>(kept.size()));
}

template <class Linear, class Spline>
void ReduceChannel(ozmKeyArray<Linear>& linear, ozmKeyArray<Spline>& spline, float tolerance)
{
    if (linear.HasBlock())
        ReduceChannel(linear, tolerance);
    else
        ReduceChannel(spline, tolerance);
}

template <class Key> void CopyKeys(ozmKeyArray<Key>& to, const ozmKeyArray<Key>& from)
{
    // Keys are appended after any the target already holds.
    if (from.count > 0)
        to.Append(from.keys, from.count);
}

} // namespace

ozmAnimTrack::~ozmAnimTrack()
{
    OZM_CHECK_REFS();
}

int ozmAnimTrack::Release(bool destroy)
{
    int count = ozmObject::Release(destroy);
    if (count == 0) {
        // With destroy the object is gone, so nothing is touched after delete; without it the keys
        // are freed but the track stays alive for its set to unlink.
        if (destroy) {
            delete this;
            return 0;
        }
        RemoveAllKeys();
    }
    return count;
}

ozmPosKey* ozmAnimTrack::AddPositionKey(float time, const float xyz[3], bool append)
{
    return AddPositionKeyRecord(ozmPosKey(time, ozmVector3(xyz[0], xyz[1], xyz[2])), append);
}

ozmRotKey* ozmAnimTrack::AddRotationKey(float time, const ozmQuat* q, bool append)
{
    return AddRotationKeyRecord(ozmRotKey(time, q ? *q : ozmQuat()), append);
}

ozmPosKey* ozmAnimTrack::AddPositionSplineKey(float time, const float xyz[3], const ozmSplineParams* params,
                                              bool append)
{
    ozmPosSplineKey key(time, ozmVector3(xyz[0], xyz[1], xyz[2]), params ? *params : ozmSplineParams());
    return AddPositionKeyRecord(key, append);
}

ozmRotKey* ozmAnimTrack::AddRotationSplineKey(float time, const ozmQuat* q, const ozmSplineParams* params,
                                              bool append)
{
    ozmRotSplineKey key(time, q ? *q : ozmQuat(), params ? *params : ozmSplineParams());
    return AddRotationKeyRecord(key, append);
}

ozmPosKey* ozmAnimTrack::AddPositionKeyRecord(const ozmPosKey& key, bool append)
{
    // Spline storage is used when the key is a spline or the channel is already in spline form; a
    // linear key joining a spline channel gets default params, and a spline key joining a linear
    // channel converts the existing keys first.
    if (key.isSpline || (!positionKeys.HasBlock() && positionSplineKeys.HasBlock())) {
        ozmPosSplineKey spline =
            key.isSpline ? static_cast<const ozmPosSplineKey&>(key) : ozmPosSplineKey(key, ozmSplineParams());
        // Dirty makes the next evaluation recompute the tangents including the added key.
        positionTangentsDirty = 1;
        ConvertToSpline(positionKeys, positionSplineKeys);
        return Store(positionSplineKeys, spline, append);
    }
    return Store(positionKeys, key, append);
}

ozmRotKey* ozmAnimTrack::AddRotationKeyRecord(const ozmRotKey& key, bool append)
{
    if (key.isSpline || (!rotationKeys.HasBlock() && rotationSplineKeys.HasBlock())) {
        ozmRotSplineKey spline =
            key.isSpline ? static_cast<const ozmRotSplineKey&>(key) : ozmRotSplineKey(key, ozmSplineParams());
        rotationTangentsDirty = 1;
        ConvertToSpline(rotationKeys, rotationSplineKeys);
        ozmRotSplineKey* stored = Store(rotationSplineKeys, spline, append);
        if (stored)
            stored->FixHemisphere();
        return stored;
    }
    ozmRotKey* stored = Store(rotationKeys, key, append);
    if (stored)
        stored->FixHemisphere();
    return stored;
}

ozmPosKey* ozmAnimTrack::FindPositionKey(float time, uint32_t flags)
{
    if (positionKeys.HasBlock())
        return positionKeys.FindKey(time, flags);
    if (positionSplineKeys.HasBlock())
        return positionSplineKeys.FindKey(time, flags);
    return nullptr;
}

ozmRotKey* ozmAnimTrack::FindRotationKey(float time, uint32_t flags)
{
    if (rotationKeys.HasBlock())
        return rotationKeys.FindKey(time, flags);
    if (rotationSplineKeys.HasBlock())
        return rotationSplineKeys.FindKey(time, flags);
    return nullptr;
}

void ozmAnimTrack::EvaluatePosition(float t, ozmVector3& out, bool loopChannels)
{
    // Tangents are recomputed only while dirty, so the loop flag of the first evaluation after a
    // change stays in effect until the next spline addition or explicit set-up.
    if (positionTangentsDirty)
        SetupPositionTangents(loopChannels);
    if (!EvaluateChannel(positionKeys, positionSplineKeys, t, out))
        out = ozmVector3();
}

void ozmAnimTrack::EvaluateRotation(float t, ozmQuat& out, bool loopChannels)
{
    if (rotationTangentsDirty)
        SetupRotationTangents(loopChannels);
    if (!EvaluateChannel(rotationKeys, rotationSplineKeys, t, out))
        out = ozmQuat();
}

void ozmAnimTrack::EvaluateScale(float t, ozmVector3& out, bool loopChannels)
{
    if (scaleTangentsDirty)
        SetupScaleTangents(loopChannels);
    if (!EvaluateChannel(scaleKeys, scaleSplineKeys, t, out))
        out = ozmVector3(1.0f, 1.0f, 1.0f);
}

void ozmAnimTrack::SetupRotationTangents(bool loopChannels)
{
    // The flag is cleared even when the channel holds only linear keys; the spline walk then
    // returns at once. All three channels share `loop`, so it records the most recent set-up.
    rotationTangentsDirty = 0;
    loop = loopChannels;
    SetupSplineTangents(rotationSplineKeys, loopChannels);
}

void ozmAnimTrack::SetupPositionTangents(bool loopChannels)
{
    positionTangentsDirty = 0;
    loop = loopChannels;
    SetupSplineTangents(positionSplineKeys, loopChannels);
}

void ozmAnimTrack::SetupScaleTangents(bool loopChannels)
{
    scaleTangentsDirty = 0;
    loop = loopChannels;
    SetupSplineTangents(scaleSplineKeys, loopChannels);
}

void ozmAnimTrack::FixRotationHemispheres()
{
    if (rotationKeys.HasBlock()) {
        for (ozmRotKey& key : rotationKeys)
            key.FixHemisphere();
    } else {
        for (ozmRotSplineKey& key : rotationSplineKeys)
            key.FixHemisphere();
    }
}

void ozmAnimTrack::ReduceKeys(float tolerance)
{
    // Each reduced channel has its tangents rebuilt with the stored loop flag, as removed keys
    // change neighbours; rotation keys get their hemispheres fixed again before their tangents.
    ReduceChannel(positionKeys, positionSplineKeys, tolerance);
    SetupPositionTangents(loop);
    ReduceChannel(rotationKeys, rotationSplineKeys, tolerance);
    FixRotationHemispheres();
    SetupRotationTangents(loop);
    ReduceChannel(scaleKeys, scaleSplineKeys, tolerance);
    SetupScaleTangents(loop);
}

void ozmAnimTrack::RemoveAllKeys()
{
    positionKeys.Free();
    rotationKeys.Free();
    scaleKeys.Free();
    positionSplineKeys.Free();
    rotationSplineKeys.Free();
    scaleSplineKeys.Free();
    morphKeys.Free();
}

ozmAnimTrack* ozmAnimTrack::Clone() const
{
    // The copy starts with all tangents dirty and with no owner or next, so it belongs to no set
    // and sets up its tangents at first evaluation.
    auto* copy = new ozmAnimTrack;
    CopyKeys(copy->positionKeys, positionKeys);
    CopyKeys(copy->rotationKeys, rotationKeys);
    CopyKeys(copy->scaleKeys, scaleKeys);
    CopyKeys(copy->positionSplineKeys, positionSplineKeys);
    CopyKeys(copy->rotationSplineKeys, rotationSplineKeys);
    CopyKeys(copy->scaleSplineKeys, scaleSplineKeys);
    CopyKeys(copy->morphKeys, morphKeys); // each copied key shares its target
    return copy;
}

int32_t ozmAnimTrack::GetSavedSize() const
{
    // Four bytes plus a fixed size per key of the six position, rotation and scale arrays.
    return 4 + kSavedPosKeySize * positionKeys.count + kSavedScaleKeySize * scaleKeys.count +
           kSavedRotKeySize * rotationKeys.count + kSavedPosSplineKeySize * positionSplineKeys.count +
           kSavedScaleSplineKeySize * scaleSplineKeys.count +
           kSavedRotSplineKeySize * rotationSplineKeys.count;
}

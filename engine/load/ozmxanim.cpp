/*
 * Turns the matrix keys of a .X animation set into engine tracks grouped by frame name, then
 * re-expresses them relative to each frame's parent. ConvertXAnimations builds one track per
 * animation, fetches the skin offset of each animated frame, gathers the animated frames in tree
 * order with their distinct key times, and at each time walks every frame tree through Converter,
 * which stores each frame's pose in its transform and rewrites that time's keys against the
 * parent's pose. MakeXPoseTrack separately turns one rigid matrix into keys at time 0.
 */
#include "engine/load/ozmxanim.h"

#include "engine/core/ozmquat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// Depth first, a frame before its children: the first frame whose name matches exactly, or null.
const ozmXFrame* FindFrameIn(const std::vector<ozmXFrame>& frames, const std::string& name)
{
    for (const auto& frame : frames) {
        if (frame.name == name)
            return &frame;
        if (const ozmXFrame* found = FindFrameIn(frame.children, name))
            return found;
    }
    return nullptr;
}

// The first skin entry naming this bone, over every mesh of the model.
const ozmXSkinWeights* FindSkin(const std::vector<ozmXFrame>& frames, const std::string& bone)
{
    // Each frame's meshes are searched before its children, so a skin on a frame higher in the
    // tree wins over one deeper down.
    for (const auto& frame : frames) {
        for (const auto& mesh : frame.meshes)
            for (const auto& skin : mesh.skins)
                if (ApplyXFrameNameRule(skin.boneName) == bone)
                    return &skin;
        if (const ozmXSkinWeights* found = FindSkin(frame.children, bone))
            return found;
    }
    return nullptr;
}

// The key times of a track's first channel that has keys: position, rotation, scale, linear
// before spline.
template <typename F> void ForEachKeyTime(const ozmAnimTrack& track, F f)
{
    auto each = [&](const auto& array) {
        if (!array.HasBlock() || array.count == 0)
            return false;
        for (const auto& key : array)
            f(key.time);
        return true;
    };
    // The || chain stops at the first channel that has keys, so only that channel's times reach f.
    each(track.positionKeys) || each(track.positionSplineKeys) || each(track.rotationKeys) ||
        each(track.rotationSplineKeys) || each(track.scaleKeys) || each(track.scaleSplineKeys);
}

void CollectAnimated(const std::vector<ozmXFrame>& frames, const std::map<std::string, ozmAnimSet*>& sets,
                     std::vector<std::string>& order)
{
    for (const auto& frame : frames) {
        // A name already in order is not added twice, as when two frames share a name; parents
        // always land before their children.
        if (sets.count(frame.name) && std::find(order.begin(), order.end(), frame.name) == order.end())
            order.push_back(frame.name);
        CollectAnimated(frame.children, sets, order);
    }
}

struct Converter {
    std::map<std::string, ozmAnimSet*> sets;
    std::map<std::string, ozmMatrix> boneOffsets;

    // Only the set's first track is evaluated, even when several animations target the frame.
    ozmAnimTrack* CurrentTrack(const std::string& name) const
    {
        auto it = sets.find(name);
        return it == sets.end() ? nullptr : it->second->firstTrack;
    }

    void Visit(ozmXFrame& frame, const ozmXFrame* parent, float t)
    {
        ozmAnimTrack* track = CurrentTrack(frame.name);
        if (track) {
            ozmVector3 position;
            ozmQuat rotation;
            track->EvaluatePosition(t, position, false);
            track->EvaluateRotation(t, rotation, false);
            ozmMatrix local;
            rotation.ToMatrix(local);
            local.m[12] = position.x;
            local.m[13] = position.y;
            local.m[14] = position.z;
            auto offset = boneOffsets.find(frame.name);
            if (offset != boneOffsets.end())
                MatrixMultiply(local, local, offset->second);
            // The pose is evaluated before this time's keys are rewritten below, so
            // frame.transform holds the whole pose that the children at this time are taken
            // relative to.
            frame.transform = local;
            // A root frame's keys stay as evaluated; a child's key at exactly t, when there is
            // one, gets the translation and rotation of its pose relative to the parent's pose.
            if (parent) {
                ozmMatrix relative;
                MatrixMultiply(relative, local, parent->transform.Inverse());
                if (ozmPosKey* key = track->FindPositionKey(t, 0))
                    key->value = ozmVector3(relative.m[12], relative.m[13], relative.m[14]);
                if (ozmRotKey* key = track->FindRotationKey(t, 0))
                    key->value.FromMatrix(relative, -1.0f);
            }
        } else if (parent) {
            // A frame without a track passes its parent's pose down unchanged; a root without one
            // keeps its own transform.
            frame.transform = parent->transform;
        }
        for (auto& child : frame.children)
            Visit(child, &frame, t);
    }
};

} // namespace

void ConvertXHandedness(float m[16])
{
    // The translation is set aside so that the quaternion is built from the 3 x 3 part alone; any
    // scale in that part is lost there.
    float t[3] = {m[12], m[13], m[14]};
    m[12] = m[13] = m[14] = 0.0f;
    ozmMatrix matrix;
    std::memcpy(matrix.m, m, sizeof matrix.m);
    ozmQuat q;
    q.FromMatrix(matrix, -1.0f);
    ozmVector3 axis;
    float angle = 0.0f;
    q.ToAxisAngle(axis, angle);
    q.FromAxisAngle(axis, angle);
    // Negating w alone gives the quaternion of the inverse rotation, since (x, y, z, -w) is the
    // negated conjugate of (x, y, z, w).
    q.w = -q.w;
    q.ToMatrix(matrix);
    std::memcpy(m, matrix.m, sizeof matrix.m);
    m[12] = t[0];
    m[13] = t[1];
    m[14] = t[2];
}

void DecomposeXMatrix(const ozmMatrix& m, ozmQuat& rotation, ozmVector3& position)
{
    position = ozmVector3(m.m[12], m.m[13], m.m[14]);
    ozmMatrix rotationOnly = m;
    rotationOnly.m[12] = rotationOnly.m[13] = rotationOnly.m[14] = 0.0f;
    rotation.FromMatrix(rotationOnly, -1.0f);
}

ozmAnimTrack* ConvertXAnimationKeys(const ozmXAnimation& animation, float& largestTime)
{
    auto* track = new ozmAnimTrack();
    for (const auto& keys : animation.keys) {
        // at walks the flat value array: it advances by every key's value count whatever the key's
        // type, so the values of keys that are not matrices are passed over.
        size_t at = 0;
        for (size_t k = 0; k < keys.times.size(); ++k) {
            // Ticks scale by 1/30, so key time 30 becomes about 1; every key counts toward
            // largestTime, matrix or not.
            float time = keys.times[k] * kXTimeScale;
            if (time > largestTime)
                largestTime = time;
            // Only the first 16 values of a matrix key are read; a key with fewer gives neither a
            // position nor a rotation key.
            if (keys.type == 4 && keys.valueCounts[k] >= 16) {
                ozmMatrix m;
                std::memcpy(m.m, keys.values.data() + at, sizeof m.m);
                ConvertXHandedness(m.m);
                ozmQuat rotation;
                ozmVector3 position;
                DecomposeXMatrix(m, rotation, position);
                const float xyz[3] = {position.x, position.y, position.z};
                track->AddPositionKey(time, xyz, true);
                track->AddRotationKey(time, &rotation, true);
            }
            at += keys.valueCounts[k];
        }
    }
    return track;
}

float ConvertXAnimations(ozmXModel& model, std::vector<ozmXFrameAnimSet>& out)
{
    float largestTime = 0.0f;
    if (!model.hasAnimSet)
        return largestTime;
    Converter c;
    for (const auto& animation : model.animSet.animations) {
        // The keys are converted and counted into largestTime before the target is checked, so an
        // animation dropped below still lengthens the clip.
        ozmAnimTrack* track = ConvertXAnimationKeys(animation, largestTime);
        // The frames were named by the frame name rule; their references are looked up the same way.
        const std::string target = ApplyXFrameNameRule(animation.frameName);
        if (!FindFrameIn(model.frames, target)) {
            track->Release(true);
            continue;
        }
        // For a new name operator [] makes a null entry; a second animation on the same frame adds
        // its track to the same set.
        ozmAnimSet*& set = c.sets[target];
        if (!set)
            set = new ozmAnimSet();
        set->AddTrack(track);
    }
    for (const auto& [name, set] : c.sets) {
        // Offsets are kept only for animated frames whose name some skin uses as its bone, turned
        // to the engine's handedness like the keys.
        if (const ozmXSkinWeights* skin = FindSkin(model.frames, name)) {
            ozmMatrix offset = skin->offset;
            ConvertXHandedness(offset.m);
            c.boneOffsets[name] = offset;
        }
    }

    // The animated frames, a frame before its children, and their distinct key times.
    std::vector<std::string> order;
    CollectAnimated(model.frames, c.sets, order);
    std::vector<float> times;
    times.reserve(200);
    // Times keep their order of first appearance, unsorted, and exact float equality decides which
    // ones are duplicates.
    for (const auto& name : order) {
        ForEachKeyTime(*c.sets[name]->firstTrack, [&](float t) {
            if (std::find(times.begin(), times.end(), t) == times.end())
                times.push_back(t);
        });
    }
    for (float t : times)
        for (auto& frame : model.frames)
            c.Visit(frame, nullptr, t);

    // Each set's single reference passes to out here; Converter's maps hold plain pointers and
    // release nothing.
    for (const auto& name : order)
        out.push_back({name, c.sets[name]});
    return largestTime;
}

ozmAnimTrack* MakeXPoseTrack(const ozmXFrame& frame)
{
    return frame.meshes.empty() ? MakeXPoseTrack(frame.transform) : nullptr;
}

namespace {

// Whether the matrix's 3 x 3 part is a turn alone (no scale, no mirror), which a position and a
// rotation key hold whole.
bool IsRigid(const ozmMatrix& m)
{
    constexpr float kTolerance = 1e-4f;
    const ozmVector3 x(m.m[0], m.m[1], m.m[2]), y(m.m[4], m.m[5], m.m[6]), z(m.m[8], m.m[9], m.m[10]);
    auto near = [&](float a, float b) { return std::fabs(a - b) <= kTolerance; };
    ozmVector3 xy;
    Vec3Cross(xy, x, y);
    // A uniform scale of 2 makes x·x equal 4 and fails; diag(1, 1, -1) is orthonormal, but x × y
    // points against z, a mirror, so it fails too.
    return near(Vec3Dot(x, x), 1) && near(Vec3Dot(y, y), 1) && near(Vec3Dot(z, z), 1) &&
           near(Vec3Dot(x, y), 0) && near(Vec3Dot(y, z), 0) && near(Vec3Dot(x, z), 0) &&
           Vec3Dot(xy, z) > 0.0f;
}

} // namespace

ozmAnimTrack* MakeXPoseTrack(const ozmMatrix& local)
{
    // A scaling or mirroring matrix would lose its scale or turn wrong as keys; the frame keeps
    // it as its local matrix instead.
    if (local.IsIdentity() || !IsRigid(local))
        return nullptr;
    ozmQuat rotation;
    ozmVector3 position;
    DecomposeXMatrix(local, rotation, position);
    auto* track = new ozmAnimTrack();
    // A position key comes only from a nonzero translation, so a pure turn gets a rotation key
    // alone.
    if (position.x != 0.0f || position.y != 0.0f || position.z != 0.0f) {
        const float xyz[3] = {position.x, position.y, position.z};
        track->AddPositionKey(0.0f, xyz, true);
    }
    // FromMatrix with sign -1 gives no rotation as w = -1: both signs of w are the identity.
    if (rotation.x != 0.0f || rotation.y != 0.0f || rotation.z != 0.0f || std::fabs(rotation.w) != 1.0f)
        track->AddRotationKey(0.0f, &rotation, true);
    return track;
}

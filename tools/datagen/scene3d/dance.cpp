#include "tools/datagen/scene3d/dance.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace datagen {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kFramesPerBeat = 15.0f; // 120 beats a minute at 30 frames a second
constexpr float kKeyStep = 3.0f;        // frames between dance keys
constexpr int kSections = 4;
constexpr float kBeatsPerSection = 4.0f;

// Joint angles in degrees (side 0 the figure's left, on +x), and two offsets.
struct Pose {
    float shiftX = 0.0f;    // the whole figure, sideways
    float bounce = 0.0f;    // the hips, up
    float twist = 0.0f;     // spine about the vertical
    float lean = 0.0f;      // chest forward
    float nod = 0.0f;       // head forward
    float armSide[2] = {};  // raised out to the side
    float armFront[2] = {}; // raised forward
    float elbow[2] = {};
    float thigh[2] = {}; // lifted forward
    float knee[2] = {};
};

Pose Mix(const Pose& a, const Pose& b, float w)
{
    auto mix = [w](float x, float y) { return x + (y - x) * w; };
    Pose p;
    p.shiftX = mix(a.shiftX, b.shiftX), p.bounce = mix(a.bounce, b.bounce), p.twist = mix(a.twist, b.twist);
    p.lean = mix(a.lean, b.lean), p.nod = mix(a.nod, b.nod);
    for (int s = 0; s < 2; ++s) {
        p.armSide[s] = mix(a.armSide[s], b.armSide[s]), p.armFront[s] = mix(a.armFront[s], b.armFront[s]);
        p.elbow[s] = mix(a.elbow[s], b.elbow[s]), p.thigh[s] = mix(a.thigh[s], b.thigh[s]);
        p.knee[s] = mix(a.knee[s], b.knee[s]);
    }
    return p;
}

float OnBeat(float beat) // 1 on the beat, 0 half way between beats
{
    return 0.5f + 0.5f * std::cos(2.0f * kPi * beat);
}

// Side steps with the arms pumping up on every beat.
Pose Steps(float b)
{
    Pose p;
    const float sway = std::sin(kPi * b), pump = OnBeat(b);
    p.shiftX = 22.0f * sway;
    p.bounce = -5.0f * (1.0f - pump);
    p.nod = 10.0f * pump;
    for (int s = 0; s < 2; ++s) {
        const float bend = 30.0f * std::max(0.0f, s == 0 ? -sway : sway);
        p.knee[s] = bend + 8.0f * pump;
        p.thigh[s] = bend * 0.5f + 4.0f * pump;
        p.armSide[s] = 15.0f;
        p.armFront[s] = 30.0f + 70.0f * pump;
        p.elbow[s] = 90.0f - 40.0f * pump;
    }
    return p;
}

// Both arms up, waving from side to side, bouncing.
Pose Wave(float b)
{
    Pose p;
    const float wave = std::cos(kPi * b), pump = 1.0f - OnBeat(b);
    p.bounce = -8.0f * pump;
    p.twist = 15.0f * wave;
    p.lean = -5.0f;
    for (int s = 0; s < 2; ++s) {
        p.armSide[s] = 145.0f + (s == 0 ? 20.0f : -20.0f) * wave;
        p.elbow[s] = 20.0f;
        p.knee[s] = 24.0f * pump;
        p.thigh[s] = 12.0f * pump;
    }
    return p;
}

// Arms out, stepping on the spot (the turn itself is apart, see TurnAngle).
Pose Spin(float b)
{
    Pose p;
    const float step = std::sin(2.0f * kPi * b * 0.5f);
    for (int s = 0; s < 2; ++s) {
        p.armSide[s] = 85.0f;
        p.elbow[s] = 10.0f;
        p.knee[s] = 40.0f * std::max(0.0f, s == 0 ? step : -step);
        p.thigh[s] = p.knee[s] * 0.6f;
    }
    return p;
}

// Punches landing on the beat, one arm a beat, with the other side's knee coming up.
Pose Punch(float b)
{
    Pose p;
    const int hand = static_cast<int>(std::lround(b)) % 2;
    const float e = OnBeat(b);
    p.twist = (hand == 0 ? -20.0f : 20.0f) * e;
    for (int s = 0; s < 2; ++s) {
        p.armFront[s] = 25.0f;
        p.elbow[s] = 110.0f;
        p.armSide[s] = 10.0f;
    }
    p.armFront[hand] = 25.0f + 70.0f * e;
    p.elbow[hand] = 110.0f * (1.0f - e) + 5.0f;
    p.thigh[1 - hand] = 85.0f * e;
    p.knee[1 - hand] = 100.0f * e;
    return p;
}

Pose Section(int section, float b)
{
    switch (section) {
    case 0:
        return Steps(b);
    case 1:
        return Wave(b);
    case 2:
        return Spin(b);
    default:
        return Punch(b);
    }
}

struct Style {
    std::array<int, kSections> order;
    float size;
};

Style StyleOf(ActorKind kind)
{
    switch (kind) {
    case ActorKind::Dancer:
        return {{1, 0, 3, 2}, 1.15f};
    case ActorKind::Extra:
        return {{3, 1, 0, 2}, 0.85f};
    default:
        return {{0, 1, 2, 3}, 1.0f};
    }
}

// A bigger or smaller version of a pose; arms never swing past straight up.
Pose Scaled(Pose p, float f)
{
    Pose scaled = Mix(Pose(), p, f);
    for (float& side : scaled.armSide)
        side = std::min(side, 170.0f);
    return scaled;
}

// The pose at beat b (0..16): the section of b, blended into the next over its last half beat.
Pose PoseAt(const Style& style, float b)
{
    const int slot = std::min(static_cast<int>(b / kBeatsPerSection), kSections - 1);
    const float inSection = b - slot * kBeatsPerSection;
    Pose p = Section(style.order[slot], b);
    if (inSection > kBeatsPerSection - 0.5f) {
        const float w = (inSection - (kBeatsPerSection - 0.5f)) / 0.5f;
        p = Mix(p, Section(style.order[(slot + 1) % kSections], b), w * w * (3.0f - 2.0f * w));
    }
    return Scaled(p, style.size);
}

// The figure's turn about the vertical in degrees: a whole turn over the spin section, 360
// (the same as 0) after it.
float TurnAngle(const Style& style, float b)
{
    const int slot =
        static_cast<int>(std::find(style.order.begin(), style.order.end(), 2) - style.order.begin());
    const float w = std::clamp((b - slot * kBeatsPerSection) / 3.5f, 0.0f, 1.0f);
    return 360.0f * w * w * (3.0f - 2.0f * w);
}

void SetKeys(ozmModelDesc& model, const std::string& bone, ozmKeyListKind kind, std::vector<ozmKeyData> keys)
{
    const std::string name = bone + (kind == OZM_KEYS_POS ? "_Pos" : "_Rot");
    AddKeys(model, kind, name, std::move(keys));
    for (auto& node : model.nodes)
        if (node.name == bone)
            (kind == OZM_KEYS_POS ? node.data.posKeys : node.data.rotKeys) = name;
}

} // namespace

void AddDance(ozmModelDesc& model, const std::vector<Bone>& bones, ActorKind kind)
{
    const Style style = StyleOf(kind);
    const Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    // Per bone: the rotation key at time t of a pose (turn for the base).
    auto rotation = [&](const Bone& bone, const Pose& p, float turn, float t) -> ozmKeyData {
        const std::string& n = bone.name;
        const int s = n.find("_R_") != std::string::npos ? 1 : 0;
        const float sign = s == 0 ? 1.0f : -1.0f;
        if (n == "Bone_base")
            return RotationKey(t, y, turn);
        if (n == "Bone_Spine")
            return RotationKey(t, y, p.twist);
        if (n == "Bone_Chest")
            return RotationKey(t, x, -p.lean);
        if (n == "Bone_Head")
            return RotationKey(t, x, -p.nod);
        if (n.ends_with("_UpperArm"))
            return CombinedRotationKey(t, x, -p.armFront[s], z, -sign * p.armSide[s]);
        if (n.ends_with("_Forearm"))
            return RotationKey(t, x, -p.elbow[s]);
        if (n.ends_with("_Thigh"))
            return RotationKey(t, x, -p.thigh[s]);
        if (n.ends_with("_Shin"))
            return RotationKey(t, x, p.knee[s]);
        if (n.ends_with("_Foot"))
            return RotationKey(t, x, p.thigh[s] - p.knee[s]);
        return RotationKey(t, x, 0.0f);
    };
    auto position = [&](const Bone& bone, const Pose& p, float t) {
        if (bone.name == "Bone_base")
            return PositionKey(t, {p.shiftX, 0, 0});
        if (bone.name == "Bone_Hips")
            return PositionKey(t, bone.offset + Vec3{0, p.bounce, 0});
        return PositionKey(t, bone.offset);
    };
    ozmKeyData separator;
    separator.time = kClipSeparatorTime;
    separator.value[3] = 1.0f;
    const Pose rest;
    for (const Bone& bone : bones) {
        std::vector<ozmKeyData> rot = {rotation(bone, rest, 0.0f, 0.0f),
                                       rotation(bone, rest, 0.0f, kSetUpFrames)};
        std::vector<ozmKeyData> pos = {position(bone, rest, 0.0f), position(bone, rest, kSetUpFrames)};
        rot.push_back(separator);
        pos.push_back(separator);
        for (float t = 0.0f; t <= kDanceFrames; t += kKeyStep) {
            const float b = t / kFramesPerBeat;
            const Pose p = PoseAt(style, b);
            rot.push_back(rotation(bone, p, TurnAngle(style, b), t));
            pos.push_back(position(bone, p, t));
        }
        // A frame with a track takes its position from the track: every bone keeps its
        // offset in a position list (moving only for the base and the hips).
        SetKeys(model, bone.name, OZM_KEYS_ROT, std::move(rot));
        SetKeys(model, bone.name, OZM_KEYS_POS, std::move(pos));
    }
    // The top frame carries both tracks too: playing a clip selects its track on the top frame
    // and hands that track down, and a frame without the track falls back to track 0.
    const std::string& top = model.nodes.front().name;
    SetKeys(model, top, OZM_KEYS_POS,
            {PositionKey(0.0f, {}), PositionKey(kSetUpFrames, {}), separator, PositionKey(0.0f, {}),
             PositionKey(kDanceFrames, {})});
    model.clips.push_back(LoopClip(0.0f, kSetUpFrames));
    model.clips.push_back(LoopClip(0.0f, kDanceFrames));
}

} // namespace datagen

// The cost of one scene update: 20 copies of a 60-bone skeleton, each bone with a looping
// 30-key clip of positions and rotations, updated from the top as the scene does per frame.
// Prints the mean time per update (aim: under 0.2 ms on one core).
#include "engine/core/ozmanimset.h"
#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmfile.h"
#include "engine/core/ozmframe.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kBones = 60;
constexpr int kCopies = 20;
constexpr int kKeys = 30;

// A spine of 20 bones with two 20-bone arms branching off bone 10.
ozmFrame* BuildSkeleton()
{
    std::vector<ozmFrame*> bones;
    for (int i = 0; i < kBones; ++i) {
        ozmFrame* bone = NewFrameArray(1);
        char name[16];
        std::snprintf(name, sizeof name, "Bone%02d", i);
        bone->SetName(name);
        auto* set = new ozmAnimSet;
        ozmAnimTrack* track = set->AddTrack(nullptr);
        for (int k = 0; k < kKeys; ++k) {
            float t = static_cast<float>(k);
            float p[3] = {0.0f, 1.0f + 0.01f * std::sin(t + i), 0.0f};
            track->AddPositionKey(t, p, true);
            ozmQuat q;
            q.FromAxisAngle({0.0f, 0.0f, 1.0f}, 0.05f * std::sin(0.3f * t + i));
            track->AddRotationKey(t, &q, true);
        }
        bone->SetAnimSet(set);
        bones.push_back(bone);
        if (i == 0)
            continue;
        ozmFrame* parent = i < 20 ? bones[i - 1] : (i == 20 || i == 40) ? bones[10] : bones[i - 1];
        parent->AddChild(bone);
    }
    return bones[0];
}

} // namespace

int main()
{
    ozmEngineCore engine;
    engine.GetTimer().delta = 1.0f / 30.0f;

    ozmFrame* scene = NewFrameArray(1);
    scene->SetName("scene");
    ozmFrame* skeleton = BuildSkeleton();
    ozmAnimParams clip;
    clip.rangeEnd = kKeys - 1;
    clip.flags = OZM_ANIM_LOOP;
    for (int c = 0; c < kCopies; ++c) {
        ozmFrame* copy = c == 0 ? skeleton : skeleton->CloneTree(nullptr, 0, false, true);
        scene->AddChild(copy);
        copy->PlayAnimation(&clip, 0.0f);
        copy->time = static_cast<float>(c); // copies out of step, as a cast would be
    }

    ozmMatrix placement;
    for (int i = 0; i < 200; ++i) // warm up
        scene->Update(&placement);
    constexpr int kFrames = 5000;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i)
        scene->Update(&placement);
    auto end = std::chrono::steady_clock::now();
    double ms = std::chrono::duration<double, std::milli>(end - start).count() / kFrames;
    std::printf("scene update: %d copies x %d bones, %.4f ms per frame (%.1f ns per bone)\n", kCopies, kBones,
                ms, ms * 1e6 / (kCopies * kBones));
    scene->Release(true);
    return 0;
}

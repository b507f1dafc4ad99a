// Bone-track evaluations per second on one core: a 60-bone skeleton whose tracks have spline
// rotation keys and linear position keys, evaluated at times spread over the clip the way a
// playing character is (each frame a little later, every bone at the same time).
#include "engine/core/ozmanimset.h"
#include "engine/core/ozmanimtrack.h"

#include <chrono>
#include <cmath>
#include <cstdio>

int main()
{
    constexpr int kBones = 60;
    constexpr int kKeys = 40; // one key every 5 frames
    constexpr float kClipFrames = 200.0f;
    constexpr int kFrames = 200000; // evaluated animation frames

    auto* skeleton = new ozmAnimSet;
    for (int b = 0; b < kBones; ++b) {
        ozmAnimTrack* track = skeleton->AddTrack(nullptr);
        for (int k = 0; k <= kKeys; ++k) {
            float t = kClipFrames * k / kKeys;
            float phase = 0.37f * b + 0.61f * k;
            ozmQuat q;
            q.FromAxisAngle(ozmVector3(std::sin(phase), 1.0f, std::cos(phase)), 0.8f * std::sin(phase));
            ozmSplineParams params{0.1f, 0.0f, -0.1f, 0.0f, 0.0f};
            track->AddRotationSplineKey(t, &q, &params, true);
            float xyz[3] = {0.1f * b, std::sin(phase), 0.05f * k};
            track->AddPositionKey(t, xyz, true);
        }
    }
    ozmAnimTrack* tracks[kBones];
    for (int b = 0; b < kBones; ++b)
        tracks[b] = skeleton->GetTrack(b);

    float checksum = 0.0f;
    float time = 0.0f;
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) {
        time += 0.73f; // a little under one frame per step at 24 to 30 frames per second
        if (time >= kClipFrames)
            time -= kClipFrames;
        for (ozmAnimTrack* track : tracks) {
            ozmQuat r;
            ozmVector3 p;
            track->EvaluateRotation(time, r, true);
            track->EvaluatePosition(time, p, true);
            checksum += r.w + p.y;
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double evaluations = static_cast<double>(kFrames) * kBones;
    std::printf("bone-track evaluations (spline rotation + linear position): %.0f in %.3f s\n", evaluations,
                seconds);
    std::printf("bone-track evaluations per second: %.2f million (target 5)\n", evaluations / seconds / 1e6);
    std::printf("checksum %.3f\n", checksum);
    skeleton->Release(true);
    return 0;
}

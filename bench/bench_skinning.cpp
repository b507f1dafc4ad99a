// Processor skinning throughput: 20 characters of 8,000 vertices, each vertex moved by 4 of
// the character's 60 bones, deformed from the bind pose (position and normal) once per frame.
// Prints vertex-weights per second on one core and the time of one frame's skinning, both
// from the thread's processor time, so other work on a busy machine does not count.
#include "engine/core/ozmframe.h"
#include "engine/render/mesh/ozmskinning.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

// These constants give 20 × 8,000 × 4 × 100 = 64,000,000 vertex-weights in all, the count that the
// rate printed below divides by the measured seconds.
constexpr int kCharacters = 20;
constexpr int kVertices = 8000;
constexpr int kBones = 60;
constexpr int kWeights = 4;
constexpr int kFrames = 100;

// Reads the calling thread's processor time, so time the thread spends waiting off the processor
// is not counted; the seconds and nanoseconds are joined into one double.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The skin owner handed to Build reports the character's root frame and 8,000 vertices and
// primitives, accepts any vertex remap and ignores prepare requests.
class Body : public ozmSkinOwner {
public:
    ozmFrame* GetSkinFrame() const override { return frame; }
    int32_t GetSkinVertexCount() const override { return kVertices; }
    int32_t GetSkinPrimitiveCount() const override { return kVertices; }
    bool RemapSkinVertices(const std::vector<int32_t>&) override { return true; }
    void MarkForPrepare() override {}
    ozmFrame* frame = nullptr;
};

} // namespace

int main()
{
    struct Character {
        ozmFrame* root = nullptr;
        Body body;
        ozmSkinning skin;
        std::vector<float> bindPose; // position, normal
        std::vector<float> drawn;
    };
    std::vector<Character> cast(kCharacters);
    for (int c = 0; c < kCharacters; ++c) {
        Character& ch = cast[static_cast<size_t>(c)];
        ch.root = NewFrameArray(1);
        ch.root->SetName("root");
        std::vector<std::string> names;
        // The names vector keeps the bones in the order of b, the same order in which they are
        // added under the root.
        for (int b = 0; b < kBones; ++b) {
            ozmFrame* bone = NewFrameArray(1);
            names.push_back("Bone" + std::to_string(b));
            bone->SetName(names.back().c_str());
            ch.root->AddChild(bone);
        }
        ch.body.frame = ch.root;
        ozmSkinWeights record;
        record.formatted = true;
        record.fixedCount = kWeights;
        // Each vertex has 4 influences whose weights sum to 0.4 + 3 × 0.2 = 1.0; the bone indices
        // (v*7 + k*13) % 60 differ for each k, e.g. v = 1 gives bones 7, 20, 33 and 46.
        for (int v = 0; v < kVertices; ++v) {
            record.influenceCounts.push_back(kWeights);
            for (int k = 0; k < kWeights; ++k) {
                record.boneIndices.push_back((v * 7 + k * 13) % kBones);
                record.weights.push_back(k == 0 ? 0.4f : 0.2f);
            }
        }
        ch.skin.Build(names, record, nullptr, &ch.body);
        // Six floats per vertex: position (cos a, 0.0002 v, sin a) and normal (cos a, 0, sin a),
        // with a = 0.001 v, so the last vertex sits at about 8 radians.
        for (int v = 0; v < kVertices; ++v) {
            const float a = 0.001f * static_cast<float>(v);
            ch.bindPose.insert(ch.bindPose.end(), {std::cos(a), 0.0002f * static_cast<float>(v), std::sin(a),
                                                   std::cos(a), 0.0f, std::sin(a)});
        }
        ch.drawn.assign(ch.bindPose.size(), 0.0f);
    }

    double seconds = 0.0;
    float checksum = 0.0f;
    for (int f = 0; f < kFrames; ++f) {
        // New poses every frame, as the animation would give.
        for (Character& ch : cast)
            for (int b = 0; b < kBones; ++b) {
                ozmFrame* bone = ch.root->GetChild(b);
                // Each bone gets a rotation by t in the x-z plane, and t goes in element (3,1); t
                // changes with both the frame and the bone.
                const float t = 0.01f * static_cast<float>(f + b);
                bone->skinMatrix.SetIdentity();
                bone->skinMatrix(0, 0) = std::cos(t);
                bone->skinMatrix(0, 2) = -std::sin(t);
                bone->skinMatrix(2, 0) = std::sin(t);
                bone->skinMatrix(2, 2) = std::cos(t);
                bone->skinMatrix(3, 1) = t;
            }
        // Only the Deform calls fall between the two readings; posing the bones is left out of the
        // measured time.
        const double start = ThreadSeconds();
        for (Character& ch : cast) {
            // The stride is 24 bytes (6 floats × 4), and the normals start 3 floats after the
            // positions, which matches the interleaved layout of bindPose and drawn.
            ozmSkinStream source{ch.bindPose.data(), ch.bindPose.data() + 3, 24};
            ozmSkinTarget target{ch.drawn.data(), ch.drawn.data() + 3, 24};
            ch.skin.Deform(source, target, kVertices, true, false);
        }
        seconds += ThreadSeconds() - start;
        // Reads the skinned x of vertex f from each character, so the deformed output is used.
        for (const Character& ch : cast)
            checksum += ch.drawn[static_cast<size_t>(f % kVertices) * 6];
    }
    const double weights = static_cast<double>(kCharacters) * kVertices * kWeights * kFrames;
    std::printf("skinning: %d characters x %d vertices x %d weights, %d bones\n", kCharacters, kVertices,
                kWeights, kBones);
    std::printf("  %.1f million vertex-weights per second\n", weights / seconds / 1e6);
    std::printf("  %.3f ms per frame for the whole cast (checksum %.3f)\n", 1000.0 * seconds / kFrames,
                static_cast<double>(checksum));
    for (Character& ch : cast)
        ch.root->Release(true);
    return 0;
}

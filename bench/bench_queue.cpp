// Render queue speed: 5,000 queued meshes of 4 materials in random order, sorted and flushed
// once per frame on the headless OpenGL device (SDL_VIDEODRIVER=offscreen). Prints the wall time
// per frame of the sort passes and of issuing the draws (the flush, whose own sort then finds
// the list in order). Then the list's sort (its default passes: merge, priority) of 20,000
// items against std::stable_sort of the same items by material, for 4 materials, for all
// distinct and for 10,000 pairs: the two sides take turns on the same shuffled list, round
// after round (the side going first alternates); prints the median time of each side and the
// median of the per-round ratios, with its goal.
//
//   bench_queue [frames] [rounds]   (defaults 100 and 31)
//
// Targets: the frame's sort under 2 ms; the list sort at most the stable sort with 4
// materials, at most 2 times it with distinct materials.
#include "bench/benchstats.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "platform/gfx/gfxvertexformat.h"
#include "platform/gfx/gldevice.h"
#include "platform/window/window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Sets a stage-0 colour like a material's technique set-up would.
class Material : public ozmRenderMaterial {
public:
    explicit Material(uint32_t c) : colour(c) {}
    void SelectItem(const ozmRenderItem*) override {}
    bool ApplyTechnique(int, int) override
    {
        ozmGetDevice()->SetRenderState(gfx::D3DRS_TEXTUREFACTOR, colour);
        return true;
    }
    bool WantsEnvironmentCoords() const override { return false; }
    gfx::BaseTexture* StageTexture(int) const override { return nullptr; }
    uint32_t colour;
};

// One small screen triangle from a shared device vertex buffer.
class Mesh : public ozmRenderItem {
public:
    explicit Mesh(ozmVertexBufferDX9* shared) : vb(shared) {}
    bool Draw(int) override { return DrawVertexBuffer(vb, nullptr, false); }
    ozmVertexBufferDX9* vb;
};

using bench::Median;

struct Paired {
    double sort, stable, ratio; // medians: seconds, seconds, sort / stable of each round
};

// The list sort and std::stable_sort on the same shuffled items, in turns, rounds times.
Paired TimeSortAgainstStableSort(std::vector<std::unique_ptr<Mesh>>& items, std::mt19937& random, int rounds)
{
    std::vector<double> sortTimes, stableTimes, ratios;
    std::vector<ozmRenderItem*> order;
    for (auto& m : items)
        order.push_back(m.get());
    for (int r = 0; r < rounds; ++r) {
        std::shuffle(order.begin(), order.end(), random);
        ozmRenderList list;
        for (ozmRenderItem* i : order)
            list.Add(i);
        std::vector<ozmRenderItem*> copy = order;
        auto sortSide = [&] {
            const double t0 = Now();
            list.Sort(nullptr);
            return Now() - t0;
        };
        auto stableSide = [&] {
            const double t0 = Now();
            std::stable_sort(copy.begin(), copy.end(), [](const ozmRenderItem* a, const ozmRenderItem* b) {
                return std::less<const ozmRenderMaterial*>()(a->material, b->material);
            });
            return Now() - t0;
        };
        double sortTime = 0.0, stableTime = 0.0;
        if (r % 2 == 0) {
            sortTime = sortSide();
            stableTime = stableSide();
        } else {
            stableTime = stableSide();
            sortTime = sortSide();
        }
        sortTimes.push_back(sortTime);
        stableTimes.push_back(stableTime);
        ratios.push_back(sortTime / stableTime);
    }
    return {Median(sortTimes), Median(stableTimes), Median(ratios)};
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 31;
    auto window = platform::Window::Create("bench queue", 320, 240);
    if (!window) {
        std::fprintf(stderr, "no display (set SDL_VIDEODRIVER=offscreen)\n");
        return 1;
    }
    gfx::D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = 320;
    pp.BackBufferHeight = 240;
    gfx::Device* device = nullptr;
    if (gfx::Failed(gfx::CreateGLDevice(window->Handle(), pp, &device))) {
        std::fprintf(stderr, "no device\n");
        return 1;
    }
    ozmSetDevice(device);
    device->SetRenderState(gfx::D3DRS_LIGHTING, 0);

    ozmVertexBufferDX9 vb;
    vb.SetData(gfx::VF_SCREENPOS | gfx::VF_COLOR, 3, nullptr, 0, 0);
    const float xy[3][2] = {{10, 10}, {20, 10}, {10, 20}};
    for (int i = 0; i < 3; ++i) {
        float* p = vb.At(vb.screenPos, i);
        p[0] = xy[i][0], p[1] = xy[i][1], p[2] = 0.5f, p[3] = 1.0f;
        *vb.At(vb.color, i) = 0xFFFFFFFF;
    }
    vb.deviceFormat = vb.format;
    vb.deviceVertexCount = 3;
    vb.CreateDevice();
    vb.Upload();

    Material materials[4] = {Material(0xFFFF0000), Material(0xFF00FF00), Material(0xFF0000FF),
                             Material(0xFFFFFF00)};
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::mt19937 random(7);
    for (int i = 0; i < 5000; ++i) {
        auto m = std::make_unique<Mesh>(&vb);
        m->material = &materials[random() % 4];
        m->renderType = 10;
        meshes.push_back(std::move(m));
    }

    ozmRendererDX9 queue;
    double sortTime = 0.0, drawTime = 0.0;
    for (int f = 0; f < frames; ++f) {
        std::shuffle(meshes.begin(), meshes.end(), random);
        for (auto& m : meshes)
            queue.Queue(m.get());
        const double t0 = Now();
        queue.List(kBucketOpaque).Sort(nullptr);
        const double t1 = Now();
        queue.Flush();
        device->Present();
        drawTime += Now() - t1;
        sortTime += t1 - t0;
    }
    std::printf("5000 meshes, 4 materials, %d frames\n", frames);
    std::printf("sort:  %.3f ms per frame (target < 2 ms)\n", 1000.0 * sortTime / frames);
    std::printf("draws: %.3f ms per frame\n", 1000.0 * drawTime / frames);

    // Few materials: each head gathers a quarter of the list; distinct: the merge finds nothing
    // to gather; pairs: every head gathers one match (no goal, for the record).
    const struct {
        int materials;
        double goal; // 0: none
    } cases[] = {{4, 1.0}, {20000, 2.0}, {10000, 0.0}};
    const int count = 20000;
    for (const auto& c : cases) {
        std::vector<Material> own(static_cast<size_t>(c.materials), Material(0xFFFFFFFF));
        std::vector<std::unique_ptr<Mesh>> items;
        for (int i = 0; i < count; ++i) {
            items.push_back(std::make_unique<Mesh>(&vb));
            items.back()->material = &own[static_cast<size_t>(i) % own.size()];
        }
        const Paired p = TimeSortAgainstStableSort(items, random, rounds);
        char goal[32] = "no goal";
        if (c.goal > 0.0)
            std::snprintf(goal, sizeof goal, "goal <= %.1f: %s", c.goal,
                          p.ratio <= c.goal ? "met" : "MISSED");
        std::printf("%d items, %d materials: list sort %.3f ms, stable sort %.3f ms, ratio %.2f (%s; "
                    "medians of %d rounds in turns, wall time)\n",
                    count, c.materials, 1000.0 * p.sort, 1000.0 * p.stable, p.ratio, goal, rounds);
    }
    vb.ReleaseDevice();
    ozmSetDevice(nullptr);
    delete device;
    return 0;
}

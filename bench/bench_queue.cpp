// Render queue speed: 5,000 queued meshes of 4 materials in random order, sorted and flushed
// once per frame on the headless OpenGL device (SDL_VIDEODRIVER=offscreen). Prints the wall time
// per frame of the sort passes and of issuing the draws (the flush, whose own sort then finds
// the list in order). Then the merge of 20,000 items that each have their own material (and of
// 20,000 items in 10,000 pairs) against std::stable_sort of the same items by material, taken
// in turns in one run; prints the ratio.
//
//   bench_queue [frames]   (default 100)
//
// Targets: the sort under 2 ms per frame; the merge of distinct materials at most 2 times the
// stable sort.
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

// Times the list sort (merge pass only) and std::stable_sort on the same shuffled items, in
// turns; returns the best time of each in seconds.
std::pair<double, double> TimeMergeAgainstStableSort(std::vector<std::unique_ptr<Mesh>>& items,
                                                     std::mt19937& random, int rounds)
{
    double best[2] = {1e9, 1e9};
    std::vector<ozmRenderItem*> order;
    for (auto& m : items)
        order.push_back(m.get());
    for (int r = 0; r < rounds; ++r) {
        std::shuffle(order.begin(), order.end(), random);
        ozmRenderList list;
        for (ozmRenderItem* i : order)
            list.Add(i);
        list.byPriority = false;
        std::vector<ozmRenderItem*> copy = order;
        const double t0 = Now();
        list.Sort(nullptr);
        const double t1 = Now();
        std::stable_sort(copy.begin(), copy.end(), [](const ozmRenderItem* a, const ozmRenderItem* b) {
            return std::less<const ozmRenderMaterial*>()(a->material, b->material);
        });
        const double t2 = Now();
        best[0] = std::min(best[0], t1 - t0);
        best[1] = std::min(best[1], t2 - t1);
    }
    return {best[0], best[1]};
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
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

    // Distinct materials: the merge finds nothing to gather; pairs: every head gathers one.
    for (int pairs = 0; pairs < 2; ++pairs) {
        const int count = 20000;
        std::vector<Material> own(static_cast<size_t>(pairs ? count / 2 : count), Material(0xFFFFFFFF));
        std::vector<std::unique_ptr<Mesh>> items;
        for (int i = 0; i < count; ++i) {
            items.push_back(std::make_unique<Mesh>(&vb));
            items.back()->material = &own[static_cast<size_t>(i) % own.size()];
        }
        const auto [merge, stable] = TimeMergeAgainstStableSort(items, random, 15);
        // The goal is set for distinct materials, where the old merge was quadratic; pairs show
        // the cost of gathering (every head moves one match), for the record.
        std::printf("%d items, %zu materials: merge %.3f ms, stable sort %.3f ms, ratio %.2f (%s; "
                    "best of 15 in turns, wall time)\n",
                    count, own.size(), 1000.0 * merge, 1000.0 * stable, merge / stable,
                    pairs ? "no target: every head gathers a match" : "target <= 2");
    }
    vb.ReleaseDevice();
    ozmSetDevice(nullptr);
    delete device;
    return 0;
}

// One frame of the edit screen: a demo location with its full cast and fire, posed from the
// song time and drawn through the engine scene at 800 x 600 into five viewports (a main view and
// four previews). Prints frames per second on this machine's GL, the share of the frame spent in
// animation (posing the frame trees), queueing (the updates handing meshes to the render queue),
// drawing (the queue's flush with the skinning and the device) and finishing (waiting for the
// software rasteriser to draw what it was handed), and the same with
// the cast doubled (a second copy of every actor beside its mark), with the ratio of the frame
// times. The two casts run in turns (1x, 2x, 1x, 2x, ...) for several rounds; each round prints
// both, then the medians and the per-pair ratio are printed. Each frame is finished as a window's
// present finishes it. Goal: 60 frames per second or more, and twice the cast at most twice the
// frame time.
//
//   bench_scene_frame [rounds]   (default 5)
//
// The demo data tree is generated into a temporary folder first.
#include "app/files/datapaths.h"
#include "app/project/modulecatalog.h"
#include "app/project/videoscene.h"
#include "bench/benchstats.h"
#include "bench/benchsupport.h"
#include "engine/core/ozmfile.h"
#include "engine/core/ozmframe.h"
#include "engine/gui/ozmscene.h"
#include "engine/load/ozmloader.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/shell/ozmapplication.h"
#include "engine/shell/ozmengine.h"
#include "engine/shell/ozmplatformsystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::Median;
using bench::Seconds;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kFrames = 120;
constexpr const char* kLocation = "kv_basketball1";
constexpr int kDefaultRounds = 5;
constexpr double kGoalFps = 60.0;
constexpr double kGoalGrowth = 2.0;

// The scene and, for the doubled cast, a second copy of every actor beside its mark (posed and
// drawn only while doubled).
struct Stage {
    VideoScene scene;
    std::vector<std::unique_ptr<ModelEntity>> extras;
    bool doubled = false;

    void AddExtras(ozmLoader& loader)
    {
        for (int i = 0; i < scene.ActorCount(); ++i) {
            auto extra = std::make_unique<ModelEntity>();
            // A deep copy: a frame tree of its own, posed and drawn apart from the first.
            extra->SetModel(loader.Load(scene.GetActor(i)->model->GetName(), OZM_CLONE_DEEP));
            if (!extra->model)
                continue;
            ozmFrame* body = extra->FindFrame("body");
            ozmFrame* original = scene.GetActor(i)->FindFrame("body");
            if (body && original && body->GetMesh(0) == original->GetMesh(0))
                std::printf("note: the copy of %s shares its meshes\n",
                            scene.cast[static_cast<size_t>(i)].key.c_str());
            extra->PlayClipWithFlags(1, OZM_ANIM_LOOP, 0.0f);
            extra->PauseAnimation();
            extras.push_back(std::move(extra));
        }
    }
    void Pose(float seconds)
    {
        scene.SetAnimationTime(seconds);
        if (!doubled)
            return;
        for (auto& extra : extras) {
            ozmFrame* top = extra->GetTopFrame();
            const ozmAnimParams* clip = extra->model->GetClip(extra->model->currentClip[0]);
            top->time = seconds * clip->fps + clip->rangeStart;
            top->poseChanged = 1;
        }
    }
    bool Update()
    {
        bool ok = scene.Render(nullptr, nullptr);
        for (size_t i = 0; doubled && i < extras.size(); ++i) {
            const ozmFrame* mark = scene.cast[i].attachFrame;
            ozmMatrix beside;
            beside.MakeTranslation(ozmVector3(70.0f, 0.0f, 60.0f));
            extras[i]->placement.transform.SetProduct(beside, mark->worldMatrix);
            ok = extras[i]->UpdateAt(nullptr) && ok;
        }
        return ok;
    }
};

class BenchScreen : public ozmScene {
public:
    explicit BenchScreen(Stage* shown) : ozmScene(5), stage(shown) {}
    bool Update() override
    {
        const auto t0 = Clock::now();
        const bool ok = stage->Update();
        updateSeconds += Seconds(t0, Clock::now());
        return ok;
    }
    bool RenderViewport(const ozmViewport& viewport) override
    {
        const auto t0 = Clock::now();
        const bool ok = ozmScene::RenderViewport(viewport);
        drawSeconds += Seconds(t0, Clock::now());
        return ok;
    }
    Stage* stage;
    double updateSeconds = 0.0;
    double drawSeconds = 0.0;
};

struct Figures {
    double frameSeconds = 0.0; // mean per frame
    // Shares of the frame; finishing: waiting for the device to draw what it was handed.
    double animation = 0.0, queueing = 0.0, drawing = 0.0, finishing = 0.0;
    int actors = 0;
};

Figures Measure(Stage& stage, ozmApplication& app)
{
    BenchScreen screen(&stage);
    stage.scene.SetUpCameras(screen);
    ozmViewportSet& set = app.engine.viewportSet;
    for (ozmViewport& v : set.viewports)
        v.enabled = 0;
    // The main view over the top three quarters, four previews below it.
    set.viewports[0] = ozmViewportSet::WholeTarget(kWidth, kHeight * 3 / 4);
    set.viewports[0].camera = 0;
    for (int i = 1; i < 5; ++i) {
        ozmViewport& v = set.viewports[i];
        v = ozmViewportSet::WholeTarget(kWidth / 4, kHeight / 4);
        v.x = (i - 1) * kWidth / 4;
        v.y = kHeight * 3 / 4;
        v.camera = i;
    }
    screen.Enter();
    screen.ready = 1;
    stage.scene.ApplyLighting();
    ozmTimer& timer = app.engine.GetTimer();

    // Warm-up, then the timed frames.
    for (int f = 0; f < 30; ++f) {
        stage.Pose(0.1f * static_cast<float>(f));
        screen.Render();
        bench::FinishFrame();
    }
    screen.updateSeconds = screen.drawSeconds = 0.0;
    double finishing = 0.0;
    const auto start = Clock::now();
    for (int f = 0; f < kFrames; ++f) {
        timer.delta = 1.0f / 60.0f;
        stage.Pose(static_cast<float>(f) / 60.0f);
        screen.Render();
        const auto rendered = Clock::now();
        bench::FinishFrame();
        finishing += Seconds(rendered, Clock::now());
    }
    const double total = Seconds(start, Clock::now());

    // Posing alone: the same updates with no queue to hand the meshes to.
    ozmMeshSettings& meshes = ozmGetMeshSettings();
    ozmRendererDX9* queue = meshes.renderer;
    meshes.renderer = nullptr;
    const auto poseStart = Clock::now();
    for (int f = 0; f < kFrames; ++f) {
        stage.Pose(static_cast<float>(f) / 60.0f);
        for (int v = 0; v < 5; ++v)
            stage.Update();
    }
    const double posing = Seconds(poseStart, Clock::now());
    meshes.renderer = queue;
    screen.Leave();

    Figures out;
    out.frameSeconds = total / kFrames;
    out.animation = posing / total;
    out.queueing = (screen.updateSeconds - posing) / total;
    out.drawing = screen.drawSeconds / total;
    out.finishing = finishing / total;
    out.actors = stage.scene.ActorCount() + (stage.doubled ? static_cast<int>(stage.extras.size()) : 0);
    return out;
}

void Print(const char* label, const Figures& f)
{
    std::printf("%-10s %2d actors: %7.2f ms a frame, %6.1f frames/s; animation %4.1f%%, queueing %4.1f%%, "
                "drawing %4.1f%%, finishing %4.1f%%\n",
                label, f.actors, f.frameSeconds * 1000.0, 1.0 / f.frameSeconds, f.animation * 100.0,
                f.queueing * 100.0, f.drawing * 100.0, f.finishing * 100.0);
}

// The figures of median frame time.
Figures MedianFigures(std::vector<Figures> runs)
{
    std::sort(runs.begin(), runs.end(),
              [](const Figures& a, const Figures& b) { return a.frameSeconds < b.frameSeconds; });
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "zm_bench_scene_frame";
    if (!bench::WriteDemoTree(root, "bench_scene_frame"))
        return 1;
    std::filesystem::current_path(root);

    ozmPlatformSystem system;
    ozmApplication app;
    ozmEngine* engine = &app.engine;
    if (!bench::CreateSmallDevice(app, system, "bench_scene_frame"))
        return 1;
    ModuleCatalog actors;
    actors.Load(std::string(datapaths::kModulesFolder) + "/" + datapaths::kDemoModule, "actors");

    std::vector<Figures> singles, doubles;
    std::vector<double> ratios;
    {
        Stage stage;
        stage.scene.project.actors = &actors;
        if (!stage.scene.Load(kLocation)) {
            std::fprintf(stderr, "bench_scene_frame: %s did not load\n", kLocation);
            return 1;
        }
        stage.scene.StartClips(0.0f);
        std::printf(
            "%s at %d x %d, five viewports, %zu fire frames, %d frames timed; %d rounds of cast 1x, 2x\n",
            kLocation, kWidth, kHeight, stage.scene.fireFrames.size(), kFrames, rounds);
        stage.AddExtras(*engine->loader);
        // Once unmeasured each, so the device has made every program and texture before timing.
        for (bool doubled : {false, true}) {
            stage.doubled = doubled;
            Measure(stage, app);
        }
        for (int round = 1; round <= rounds; ++round) {
            stage.doubled = false;
            singles.push_back(Measure(stage, app));
            stage.doubled = true;
            doubles.push_back(Measure(stage, app));
            ratios.push_back(doubles.back().frameSeconds / singles.back().frameSeconds);
            std::printf("round %d: cast 1x %.2f ms, 2x %.2f ms a frame, ratio %.2f\n", round,
                        1000.0 * singles.back().frameSeconds, 1000.0 * doubles.back().frameSeconds,
                        ratios.back());
        }
    }
    std::printf("medians of %d rounds:\n", rounds);
    const Figures single = MedianFigures(singles), doubled = MedianFigures(doubles);
    Print("cast 1x", single);
    Print("cast 2x", doubled);
    const double ratio = Median(ratios), fps = 1.0 / single.frameSeconds;
    std::printf(
        "cast 1x %.1f frames/s (goal >= %.0f: %s); frame time 2x / 1x per pair: median %.2f (%.2f to %.2f; "
        "goal <= %.2f: %s)\n",
        fps, kGoalFps, fps >= kGoalFps ? "met" : "NOT MET", ratio,
        *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
        kGoalGrowth, ratio <= kGoalGrowth ? "met" : "NOT MET");
    app.Shutdown();
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(root, ignored);
    return 0;
}

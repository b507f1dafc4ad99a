// One frame of the edit screen: a demo location with its full cast and fire, posed from the
// song time and drawn through the engine scene at 800 x 600 into five viewports (a main view and
// four previews). Prints frames per second on this machine's GL, the share of the frame spent in
// animation (posing the frame trees), queueing (the updates handing meshes to the render queue)
// and drawing (the queue's flush with the skinning and the device), and the same with
// the cast doubled (a second copy of every actor beside its mark), with the ratio of the frame
// times. Goal: 60 frames per second or more, and twice the cast at most twice the frame time.
//
// The demo data tree is generated into a temporary folder first.
#include "app/project/datapaths.h"
#include "app/project/modulecatalog.h"
#include "app/project/videoscene.h"
#include "bench/benchsupport.h"
#include "engine/core/ozmfile.h"
#include "engine/core/ozmframe.h"
#include "engine/gui/ozmscene.h"
#include "engine/load/ozmloader.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/shell/ozmapplication.h"
#include "engine/shell/ozmengine.h"
#include "engine/shell/ozmplatformsystem.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::Seconds;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kFrames = 120;
constexpr const char* kLocation = "kv_basketball1";

// The scene and, for the doubled cast, a second copy of every actor beside its mark.
struct Stage {
    VideoScene scene;
    std::vector<std::unique_ptr<ModelEntity>> extras;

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
        for (size_t i = 0; i < extras.size(); ++i) {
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
    double frameSeconds = 0.0;                             // mean per frame
    double animation = 0.0, queueing = 0.0, drawing = 0.0; // shares of the frame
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
    }
    screen.updateSeconds = screen.drawSeconds = 0.0;
    const auto start = Clock::now();
    for (int f = 0; f < kFrames; ++f) {
        timer.delta = 1.0f / 60.0f;
        stage.Pose(static_cast<float>(f) / 60.0f);
        screen.Render();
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
    out.actors = stage.scene.ActorCount() + static_cast<int>(stage.extras.size());
    return out;
}

void Print(const char* label, const Figures& f)
{
    std::printf("%-10s %2d actors: %7.2f ms a frame, %6.1f frames/s; animation %4.1f%%, queueing %4.1f%%, "
                "drawing %4.1f%%\n",
                label, f.actors, f.frameSeconds * 1000.0, 1.0 / f.frameSeconds, f.animation * 100.0,
                f.queueing * 100.0, f.drawing * 100.0);
}

} // namespace

int main()
{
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

    Figures single, doubled;
    {
        Stage stage;
        stage.scene.project.actors = &actors;
        if (!stage.scene.Load(kLocation)) {
            std::fprintf(stderr, "bench_scene_frame: %s did not load\n", kLocation);
            return 1;
        }
        stage.scene.StartClips(0.0f);
        std::printf("%s at %d x %d, five viewports, %zu fire frames, %d frames timed\n", kLocation, kWidth,
                    kHeight, stage.scene.fireFrames.size(), kFrames);
        // Once unmeasured, so the device has made every program and texture before timing.
        Measure(stage, app);
        single = Measure(stage, app);
        Print("cast 1x", single);
        stage.AddExtras(*engine->loader);
        Measure(stage, app);
        doubled = Measure(stage, app);
        Print("cast 2x", doubled);
    }
    std::printf("frame time 2x / 1x: %.2f (linear would be at most 2.00)\n",
                doubled.frameSeconds / single.frameSeconds);
    app.Shutdown();
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(root, ignored);
    return 0;
}

// The four demo locations of the generated data tree, loaded headless with their cast and drawn
// through the engine scene at song times 0 s, 2 s and 4 s: the cast stands on its marks on the
// ground, dances, the fire flickers, the lights light the set, and a cast change shows.
#include "app/videoscenefixture.h"
#include "tools/generatedtree.h"

#include "app/files/datapaths.h"
#include "engine/core/ozmfile.h"
#include "engine/core/ozmframe.h"
#include "engine/render/material/ozmtexturesequence.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/shell/ozmengine.h"

#include <algorithm>
#include <cmath>

using namespace zmtest;

namespace {

class DemoScenes : public VideoSceneTest {
protected:
    std::string DataFolder() override { return GeneratedTree(); }
};

int CountDiffering(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        for (size_t k = 0; k < 3; ++k)
            if (std::abs(static_cast<int>(a[i + k]) - static_cast<int>(b[i + k])) > 24) {
                ++n;
                break;
            }
    return n;
}

double MeanBrightness(const std::vector<uint8_t>& px)
{
    double sum = 0.0;
    for (size_t i = 0; i + 3 < px.size(); i += 4)
        sum += std::max({px[i], px[i + 1], px[i + 2]});
    return sum / static_cast<double>(px.size() / 4);
}

ozmVector3 Translation(const ozmMatrix& m)
{
    return {m.m[12], m.m[13], m.m[14]};
}

// The sequence that drives a fire frame's material, or null.
const ozmTextureSequence* FireSequence(ozmEngine* engine, ozmFrame* fire)
{
    auto* mesh = dynamic_cast<ozmMeshBase*>(fire->GetMesh(0));
    if (!mesh)
        return nullptr;
    for (const ozmTextureSequence* s = engine->textures.Sequences().head; s; s = s->next)
        if (s->material == mesh->GetMaterial())
            return s;
    return nullptr;
}

} // namespace

TEST_F(DemoScenes, EachLocationPlaysWithItsCast)
{
    const char* keys[] = {"kv_basketball1", "kv_graffiti1", "kv_street1", "warehouse2"};
    for (int index = 0; index < 4; ++index) {
        const std::string key = keys[index];
        SCOPED_TRACE(key);
        ASSERT_TRUE(
            actors.Load(std::string(datapaths::kModulesFolder) + "/" + datapaths::kDemoModule, "actors"));
        VideoScene scene;
        scene.project.actors = &actors;
        scene.project.sceneIndex = index;
        ASSERT_TRUE(scene.Load(key));
        // The project's scene presets: doubled textures in the first two, no ambient in the third.
        scene.brightTextures = index < 2;
        scene.ambient = index == 2 ? 0xFF000000u : 0xFF505050u;
        ASSERT_GE(scene.ActorCount(), 2);
        for (int i = 0; i < scene.ActorCount(); ++i)
            ASSERT_NE(scene.GetActor(i), nullptr) << scene.cast[static_cast<size_t>(i)].key;
        const float groundY = scene.groundFrame->worldMatrix.m[13];
        // Playback starts: the cast dances its clip 1, posed by the song clock.
        scene.StartClips(0.0f);
        // Every cast member has a mark of its own, so none stands where another does.
        for (size_t i = 0; i < scene.cast.size(); ++i)
            for (size_t j = i + 1; j < scene.cast.size(); ++j)
                EXPECT_GT((Translation(scene.cast[i].attachFrame->worldMatrix) -
                           Translation(scene.cast[j].attachFrame->worldMatrix))
                              .Length(),
                          30.0f);

        std::vector<std::vector<uint8_t>> pictures;
        std::vector<ozmVector3> bones;
        std::vector<int> fireFrames;
        for (int seconds : {0, 2, 4}) {
            SCOPED_TRACE(seconds);
            scene.SetAnimationTime(static_cast<float>(seconds));
            app.engine.GetTimer().delta = 0.05f; // the fire pictures move on between frames
            pictures.push_back(RenderScene(scene, key + "_" + std::to_string(seconds) + "s", 0));
            for (int i = 0; i < scene.ActorCount(); ++i) {
                ModelEntity* actor = scene.GetActor(i);
                const ActorEntry& entry = scene.cast[static_cast<size_t>(i)];
                const ozmVector3 at = Translation(actor->GetTopFrame()->worldMatrix);
                const ozmVector3 mark = Translation(entry.attachFrame->worldMatrix);
                EXPECT_NEAR((at - mark).Length(), 0.0f, 0.5f) << entry.key << " stands on its mark";
                // Its feet on the ground: the model's lowest point at the ground's height.
                const float lowest = at.y + actor->model->box.minY;
                const float height = actor->model->box.maxY - actor->model->box.minY;
                EXPECT_NEAR(lowest, groundY, 0.1f * height) << entry.key << " neither sunk nor floating";
            }
            ozmFrame* hips = scene.GetActor(0)->FindFrame("Bone_base");
            ASSERT_NE(hips, nullptr);
            ozmFrame* moving = hips->firstChild ? hips->firstChild : hips;
            bones.push_back(Translation(moving->worldMatrix) + Translation(hips->worldMatrix));
            for (ozmFrame* fire : scene.fireFrames)
                if (const ozmTextureSequence* s = FireSequence(engine, fire))
                    fireFrames.push_back(s->current);
        }
        EXPECT_GT(CountDiffering(pictures[0], pictures[1]), 200) << "0 s and 2 s differ";
        EXPECT_GT(CountDiffering(pictures[1], pictures[2]), 200) << "2 s and 4 s differ";
        EXPECT_GT((bones[0] - bones[1]).Length() + (bones[1] - bones[2]).Length(), 1.0f) << "the dance moves";
        if (index == 0 || index == 3) {
            ASSERT_FALSE(scene.fireFrames.empty()) << "the court and the warehouse burn fires";
            ASSERT_FALSE(fireFrames.empty());
            EXPECT_FALSE(std::all_of(fireFrames.begin(), fireFrames.end(), [&](int f) {
                return f == fireFrames[0];
            })) << "the flames change pictures";
        }

        // The location's lights light it: without them (ambient only) the set is darker.
        ASSERT_FALSE(scene.model->lights.empty());
        const std::vector<uint8_t> unlit = RenderScene(scene, key + "_4s_unlit", 0, false);
        EXPECT_GT(MeanBrightness(pictures[2]), MeanBrightness(unlit) + 3.0) << "the lights add light";

        // A cast change: the first place with a choice gets its other character in texture set 2.
        int changed = -1;
        for (int i = 0; i < scene.ActorCount() && changed < 0; ++i) {
            const CatalogGroup* group =
                actors.FindGroupByKey("_i_attach_" + scene.cast[static_cast<size_t>(i)].key);
            if (group && group->items.size() > 1) {
                const std::string other = group->items[1].name;
                ASSERT_TRUE(scene.AddActor(i, other));
                EXPECT_TRUE(scene.SetActorTextureSet(other, 2));
                EXPECT_EQ(scene.cast[static_cast<size_t>(i)].lookName, other);
                changed = i;
            }
        }
        ASSERT_GE(changed, 0);
        scene.SetUpActors();
        scene.SetUpCameraPaths(false);
        scene.SetAnimationTime(4.0f);
        const std::vector<uint8_t> after = RenderScene(scene, key + "_4s_cast_change", 0);
        EXPECT_GT(CountDiffering(pictures[2], after), 100) << "the new character shows";
        const ozmVector3 at = Translation(scene.GetActor(changed)->GetTopFrame()->worldMatrix);
        EXPECT_NEAR(
            (at - Translation(scene.cast[static_cast<size_t>(changed)].attachFrame->worldMatrix)).Length(),
            0.0f, 0.5f);
        app.engine.lights.Clear();
    }
}

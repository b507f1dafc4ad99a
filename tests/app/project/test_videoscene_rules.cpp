// The video scene's rules on made-up locations: light removal, the song clock with MusicSync,
// fire size and base point, the texture folder fall-back, the shadow-texture hook, hidden
// sphere frames and the cast limit.
#include "app/videoscenefixture.h"

#include "engine/core/ozmfile.h"
#include "engine/core/ozmframe.h"
#include "engine/render/material/ozmtexturesequence.h"
#include "engine/render/mesh/ozmlight.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "engine/render/texture/ozmtexture.h"
#include "engine/shell/ozmengine.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/gfx/gfxrefusals.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

using namespace zmtest;

namespace {

// Which of lights 0 .. n-1 remain after the removal picks.
std::vector<int> Remaining(int n, const std::vector<int32_t>& order)
{
    // The picks are applied in the order they come, so each index counts positions in the list as
    // earlier erases have already shrunk it. A pick below 0 or past the end is skipped. Example: 9
    // lights with picks {0, 0, 0, 0, 0} erase whatever stands first five times, leaving {5, 6, 7,
    // 8}.
    std::vector<int> lights;
    for (int i = 0; i < n; ++i)
        lights.push_back(i);
    for (int index : PickLightsToRemove(n, order, kMaxSceneLights))
        if (index >= 0 && index < static_cast<int>(lights.size()))
            lights.erase(lights.begin() + index);
    return lights;
}

// Two removal orders for the cases below: with 6 lights the first gives the falling picks {5, 4,
// 3, 2, 1}, and with 9 lights the second picks index 0 five times.
const std::vector<int32_t> kOrderScene0{6, 5, 4, 3, 2, 1, 0};
const std::vector<int32_t> kOrderScene1{0, 1, 2, 3, 4};

} // namespace

// Every case here yields five picks. An empty order picks the last five lights from the top down,
// for example 7 lights give {6, 5, 4, 3, 2} and leave {0, 1}.
TEST(LightRemoval, TheExamplesOfTheRule)
{
    struct Case {
        int lights;
        std::vector<int32_t> order;
        std::vector<int> picks;
        std::vector<int> remaining;
    };
    const Case cases[] = {
        {6, kOrderScene0, {5, 4, 3, 2, 1}, {0}},
        {9, kOrderScene1, {0, 0, 0, 0, 0}, {5, 6, 7, 8}},
        // Picks 0, 1, 2, 2, 1; after lowering the last two fall below 0 and remove nothing.
        {6, kOrderScene1, {0, 0, 0, -1, -2}, {3, 4, 5}},
        {7, {}, {6, 5, 4, 3, 2}, {0, 1}},
        {12, {}, {11, 10, 9, 8, 7}, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lights);
        // The raw picks are checked as well as the result, so picks that remove the same lights
        // through other indices still fail.
        EXPECT_EQ(PickLightsToRemove(c.lights, c.order, kMaxSceneLights), c.picks);
        EXPECT_EQ(Remaining(c.lights, c.order), c.remaining);
    }
}

TEST_F(VideoSceneTest, ApplyLightingKeepsTheLightsTheRuleLeaves)
{
    struct Case {
        int lights;
        std::vector<int32_t> order;
        std::vector<int> remaining;
    };
    const Case cases[] = {{3, kOrderScene0, {0, 1, 2}},
                          {5, kOrderScene1, {0, 1, 2, 3, 4}},
                          {6, kOrderScene0, {0}},
                          {9, kOrderScene1, {5, 6, 7, 8}},
                          {6, kOrderScene1, {3, 4, 5}}};
    // The counter gives each case its own location key, so no case loads a location written for an
    // earlier one.
    int n = 0;
    // Taken once before all cases, so a light refused by the device in any case fails the last
    // check of that case.
    const uint64_t refusedBefore = gfx::RefusedCallCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lights);
        const std::string key = "lights" + std::to_string(n++);
        LocationSpec spec;
        spec.lights = c.lights;
        WriteLocation(key, spec);
        VideoScene scene;
        ASSERT_TRUE(scene.Load(key));
        // The order is set after Load and before ApplyLighting, and the expected lists assume
        // ApplyLighting applies this order.
        scene.lightRemovalOrder = c.order;
        scene.ambient = 0xFF203040;
        scene.ApplyLighting();
        ozmLightManager& lights = app.engine.lights;
        EXPECT_EQ(lights.ambient, 0xFF203040u);
        std::vector<int> kept;
        // A light's original index is recovered from its direction, so the location writer is
        // relied on to give light i an x of 0.3 × i. For example, x = 1.5 rounds back to light 5.
        for (int i = 0; i < lights.GetCount(); ++i)
            kept.push_back(static_cast<int>(std::lround(lights.GetLight(i)->desc.direction.x / 0.3f)));
        EXPECT_EQ(kept, c.remaining);
        // Each kept light is on in a device slot of its own, however many the file had.
        std::set<int32_t> slots;
        for (int i = 0; i < lights.GetCount(); ++i) {
            const int32_t slot = lights.GetLight(i)->index;
            bool on = false;
            ASSERT_NE(Device(), nullptr);
            // A negative slot is clamped to 0 for the query, so it is not turned into a huge
            // unsigned slot number; the next check still reports the negative slot itself.
            EXPECT_EQ(Device()->GetLightEnable(static_cast<gfx::DWORD>(std::max(slot, 0)), &on), gfx::S_OK);
            EXPECT_TRUE(slot >= 0 && on) << "light " << kept[static_cast<size_t>(i)] << " has no device slot";
            slots.insert(slot);
        }
        // The set holds each slot once, so equal sizes mean no two kept lights share a device
        // slot.
        EXPECT_EQ(slots.size(), kept.size());
        EXPECT_EQ(gfx::RefusedCallCount(), refusedBefore) << "the device refused a light";
    }
}

// From the table, musicSync moves the clip by musicSync / 24 seconds and the result stops at 0.
// For example, 12 at 2 s shows 2.5 s, while -48 at 1.99 s would be -0.01 s and shows 0.
TEST_F(VideoSceneTest, TheSongClockPosesTheLocationAndTheCastWithMusicSync)
{
    LocationSpec spec;
    spec.marks = {{"kv_one", {0, 0, 0}}};
    WriteLocation("clock", spec);
    WriteActor("kv_one");
    VideoScene scene;
    ASSERT_TRUE(scene.Load("clock"));
    ASSERT_NE(scene.GetActor(0), nullptr);
    struct Case {
        int sync;
        float song;
        float shown; // seconds of the clip the scene shows
    };
    const Case cases[] = {{0, 2.0f, 2.0f},   {12, 2.0f, 2.5f},   {12, 0.0f, 0.5f}, {-48, 0.0f, 0.0f},
                          {-48, 1.0f, 0.0f}, {-48, 1.99f, 0.0f}, {-48, 3.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sync << " at " << c.song);
        // The same scene is reused with a new musicSync each case, so SetAnimationTime must read
        // the offset on every call.
        scene.project.musicSync = c.sync;
        scene.SetAnimationTime(c.song);
        // Example: 2.5 s shown gives 2.5 × 30 + 1 = 76, and currentFrame is that value cut to an
        // integer.
        const float frame = c.shown * 30.0f + 1.0f; // clips start at frame 1, 30 a second
        EXPECT_NEAR(scene.GetTopFrame()->time, frame, 1e-3f);
        EXPECT_NEAR(scene.GetActor(0)->GetTopFrame()->time, frame, 1e-3f);
        EXPECT_EQ(scene.currentFrame, static_cast<int32_t>(frame));
    }
    // The start time of the scene in the song is taken off.
    scene.project.musicSync = 0;
    // SetStartTime is expected to return 10 + 59 / 30, about 11.967 s.
    EXPECT_NEAR(scene.SetStartTime(10.0f), 10.0f + 59.0f / 30.0f, 1e-4f);
    // 11 s of song less the 10 s start is 1 s into the clip, which is 1 × 30 + 1 = 31.
    scene.SetAnimationTime(11.0f);
    EXPECT_NEAR(scene.GetTopFrame()->time, 31.0f, 1e-3f);
}

// The cases give the size as (value + 1) / 2, never below 1: 3 gives 2 and 5 gives 3, while 0
// (0.5) and -4 (-1.5) both give 1. The base point depends on the location: z is 30 on the street
// and 5 on the basketball court.
TEST_F(VideoSceneTest, FireGetsItsListAndGrowsFromItsBasePoint)
{
    struct Case {
        const char* location;
        float value;
        float factor;
        ozmVector3 base;
    };
    // The flame's vertices span x -30..30, y 0..120, z 10.
    const Case cases[] = {
        {"kv_street1", 0.0f, 1.0f, {0, 60, 30}},    {"kv_street1", 1.0f, 1.0f, {0, 60, 30}},
        {"kv_street1", 3.0f, 2.0f, {0, 60, 30}},    {"kv_street1", 5.0f, 3.0f, {0, 60, 30}},
        {"kv_basketball1", 3.0f, 2.0f, {0, 60, 5}}, {"kv_basketball1", -4.0f, 1.0f, {0, 60, 5}},
    };
    // Both locations and their fire files are written before any case loads, so each case finds
    // its own location.
    for (const char* key : {"kv_street1", "kv_basketball1"}) {
        LocationSpec spec;
        spec.fire = true;
        WriteLocation(key, spec);
        WriteFire(key);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.location << " " << c.value);
        VideoScene scene;
        ASSERT_TRUE(scene.Load(c.location));
        ASSERT_EQ(scene.fireFrames.size(), 1u);
        ozmFrame* fire = scene.fireFrames[0];
        EXPECT_EQ(fire->name, "Fire1");
        scene.ApplySetOptionValue(c.value);
        ASSERT_NE(fire->preTransform, nullptr);
        const ozmMatrix& m = fire->preTransform->transform;
        ozmVector3 at;
        // Mapping the base point to itself shows the scaling is centred there, not at the origin.
        m.TransformCoord(at, c.base);
        EXPECT_NEAR((at - c.base).Length(), 0.0f, 1e-3f) << "the base point stays";
        // An offset of (1, 2, 3) from the base must come out as (1, 2, 3) times the factor, which
        // means the scaling is uniform on all three axes.
        m.TransformCoord(at, c.base + ozmVector3(1, 2, 3));
        EXPECT_NEAR(at.x - c.base.x, c.factor, 1e-4f);
        EXPECT_NEAR(at.y - c.base.y, 2.0f * c.factor, 1e-4f);
        EXPECT_NEAR(at.z - c.base.z, 3.0f * c.factor, 1e-4f);

        // The flame plays the fire list at 24 pictures a second, full bright, blended.
        auto* mesh = dynamic_cast<ozmMeshBase*>(fire->GetMesh(0));
        ASSERT_NE(mesh, nullptr);
        ozmMaterial* material = mesh->GetMaterial();
        EXPECT_EQ(material->diffuse[0], 1.0f);
        EXPECT_EQ(material->emissive[1], 1.0f);
        // The engine's sequence list is walked to find the one bound to this flame's material. If
        // several match, the last one found is kept.
        const ozmTextureSequence* sequence = nullptr;
        for (const ozmTextureSequence* s = engine->textures.Sequences().head; s; s = s->next)
            if (s->material == material)
                sequence = s;
        ASSERT_NE(sequence, nullptr);
        ASSERT_EQ(sequence->frames.size(), 2u);
        EXPECT_FLOAT_EQ(sequence->frames[0].duration, 1.0f / 24.0f);
        // The render bucket is checked only after Prepare has run.
        ASSERT_TRUE(mesh->Prepare());
        EXPECT_EQ(mesh->renderBucket, kBucketAlpha);
    }
}

TEST_F(VideoSceneTest, FireFarthestFromTheCameraDrawsFirst)
{
    LocationSpec spec;
    spec.fire = spec.secondFire = true;
    WriteLocation("kv_street1", spec);
    WriteFire("kv_street1");
    VideoScene scene;
    ASSERT_TRUE(scene.Load("kv_street1"));
    ASSERT_EQ(scene.fireFrames.size(), 2u);
    // The scene is rendered once before any sort; the render lists this leaves are freed at the
    // end of the test.
    scene.Render(nullptr, nullptr);
    auto priority = [&](const char* name) {
        return dynamic_cast<ozmRenderItem*>(scene.FindFrame(name)->GetMesh(0))->priority;
    };
    struct Case {
        ozmVector3 eye;
        int first, second;
    };
    // Fire1 stands at (250, 0, 90), Fire2 at (-250, 0, 600).
    const Case cases[] = {{{250, 0, -1000}, 12, 11}, {{-250, 0, 2000}, 11, 12}};
    ozmCamera camera;
    for (const Case& c : cases) {
        camera.eye = c.eye;
        app.engine.currentCamera = &camera;
        scene.SortFire();
        EXPECT_EQ(priority("Fire1"), c.first);
        EXPECT_EQ(priority("Fire2"), c.second);
    }
    // The camera is a local, so the engine's pointer to it is cleared before the camera goes out
    // of scope.
    app.engine.currentCamera = nullptr;
    app.engine.renderer.FreeLists();
}

TEST_F(VideoSceneTest, TextureFolderFallsBackWithoutTheTrailingDigits)
{
    struct Case {
        const char* key;
        const char* existing; // folder made under art/textures, or none
        const char* folder;
    };
    // A key's own folder is used when it exists. Otherwise its trailing digits are cut even if
    // that folder is missing too, so "kv_street12" becomes "kv_street", and a key without digits
    // stays as it is.
    const Case cases[] = {
        {"warehouse2", "warehouse", "art/textures/warehouse"},
        {"kv_street1", "kv_street1", "art/textures/kv_street1"},
        {"kv_street12", nullptr, "art/textures/kv_street"},
        {"plain", nullptr, "art/textures/plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        if (c.existing)
            std::filesystem::create_directories(std::string("art/textures/") + c.existing);
        EXPECT_EQ(LocationTextureFolder(c.key), c.folder);
    }

    // warehouse2 loads its ground from art/textures/warehouse and hides its sphere helpers.
    LocationSpec spec;
    spec.textureFolder = "warehouse";
    spec.groundTexture = "wall.bmp";
    spec.extraFrames = {"Sphere", "Sphere01", "Spher", "MySphere"};
    WriteLocation("warehouse2", spec);
    VideoScene scene;
    ASSERT_TRUE(scene.Load("warehouse2"));
    // Only the last 22 characters, exactly "art/textures/warehouse", are compared, so any prefix
    // before the engine's folder is allowed.
    EXPECT_EQ(app.engine.textureFolder.substr(app.engine.textureFolder.size() - 22),
              "art/textures/warehouse");
    auto* ground = dynamic_cast<ozmMeshBase*>(scene.groundFrame->GetMesh(0));
    ASSERT_NE(ground, nullptr);
    EXPECT_NE(ground->GetMaterial()->GetStageTexture(0), nullptr) << "wall.bmp found in the fall-back folder";
    EXPECT_EQ(scene.groundFrame->name, "_i_Ground");
    // Names that begin with "Sphere" are hidden. A name cut short ("Spher") or one with "Sphere"
    // later in it ("MySphere") stays visible.
    for (auto [name, hidden] : {std::pair{"Sphere", true}, std::pair{"Sphere01", true},
                                std::pair{"Spher", false}, std::pair{"MySphere", false}})
        EXPECT_EQ((scene.FindFrame(name)->flagWord & OZM_FRAME_HIDDEN) != 0, hidden) << name;
}

TEST_F(VideoSceneTest, ShadowTexturesAreDarkenedAndInvertedAfterLoading)
{
    struct Case {
        const char* texture;
        bool shadow;
        uint32_t colour; // loaded 0x808080
    };
    // The shadow names begin with "shd" in either case; "my_shd" has it later and is left as
    // loaded.
    const Case cases[] = {{"shd_floor.bmp", true, 0xB3B3B3},
                          {"SHDwall.bmp", true, 0xB3B3B3},
                          {"floor.bmp", false, 0x808080},
                          {"my_shd.bmp", false, 0x808080}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texture);
        const std::string key = "shadowhook" + std::to_string(n++);
        LocationSpec spec;
        spec.groundTexture = c.texture;
        spec.groundColour = 0xFF808080;
        WriteLocation(key, spec);
        VideoScene scene;
        ASSERT_TRUE(scene.Load(key));
        auto* ground = dynamic_cast<ozmMeshBase*>(scene.groundFrame->GetMesh(0));
        auto* texture = dynamic_cast<ozmTexture*>(ground->GetMaterial()->GetStageTexture(0));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ((texture->GetFlags() & OZM_TEXLOAD_SHADOW) != 0, c.shadow);
        // The texture is read back before its image bytes are inspected.
        ASSERT_TRUE(texture->ReadBack());
        uint32_t texel = 0;
        // Only the first texel is checked, and only its three low bytes; the alpha byte is not
        // compared.
        std::memcpy(&texel, texture->GetImage()->pixels, 4);
        // 128 x 0.6 = 76.8, inverted 255 - 76 = 179 (one step of rounding either way).
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>((texel >> shift) & 0xFF),
                        static_cast<int>((c.colour >> shift) & 0xFF), 1);
        ASSERT_TRUE(ground->Prepare());
        // The mesh's shadowTexture flag, set in Prepare, must follow the texture's load flag.
        EXPECT_EQ(ground->shadowTexture, c.shadow);
    }
}

// Eighteen marks are written, but only the first sixteen join the cast, in mark order. Only kv_m0
// has a model, so cast entries exist without an actor.
TEST_F(VideoSceneTest, AtMostSixteenCastMembers)
{
    LocationSpec spec;
    for (int i = 0; i < 18; ++i)
        spec.marks.push_back({"kv_m" + std::to_string(i), {static_cast<float>(i * 50 - 400), 0, 0}});
    WriteLocation("crowd", spec);
    WriteActor("kv_m0");
    VideoScene scene;
    ASSERT_TRUE(scene.Load("crowd"));
    ASSERT_EQ(scene.cast.size(), 16u);
    EXPECT_EQ(scene.cast[15].key, "kv_m15");
    EXPECT_NE(scene.GetActor(0), nullptr);
    EXPECT_EQ(scene.GetActor(1), nullptr) << "no model for kv_m1";
    EXPECT_EQ(scene.cast[0].lookName, "kv_m0");
}

// After a failed Load, rendering, setting the time and lighting still run, and lighting leaves the
// engine with no lights.
TEST_F(VideoSceneTest, AMissingLocationLeavesTheSceneEmpty)
{
    VideoScene scene;
    EXPECT_FALSE(scene.Load("nowhere"));
    EXPECT_EQ(scene.model, nullptr);
    EXPECT_TRUE(scene.cast.empty());
    EXPECT_TRUE(scene.Render(nullptr, nullptr));
    scene.SetAnimationTime(3.0f);
    scene.ApplyLighting();
    EXPECT_EQ(app.engine.lights.GetCount(), 0);
}

// The generated sets and characters read back through the engine's loader and drawn on the
// headless device: what the video scene looks for in every model (ground, attach frames, frame
// cameras, lights, clips, fires, helpers), every picture as a texture, and a contact sheet of
// each set with its cast dancing at two song times, seen from camera 0.
#include "tools/generatedtree.h"

#include "app/files/datapaths.h"
#include "app/videoscenefixture.h"
#include "engine/core/ozmcamera.h"
#include "engine/core/ozmfile.h"
#include "engine/load/ozmimagefile.h"
#include "engine/load/ozmloader.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/mesh/ozmlight.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/shell/ozmapplication.h"
#include "engine/shell/ozmengine.h"
#include "engine/shell/ozmplatformsystem.h"
#include "platform/gfx/gfxdevice.h"
#include "testsupport/pictureoutput.h"
#include "testsupport/testsupport.h"
#include "tools/datagen/cast.h"
#include "tools/datagen/scene3d/locationcolours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every Draw buffer and every contact sheet is sized from these dimensions at 4 bytes a pixel.
constexpr int kWidth = 320; // the small window
constexpr int kHeight = 240;

// A loaded model, released when the test is done with it (before the device goes).
struct FileReleaser {
    // The model goes back through its own Release call; unique_ptr never calls the deleter for a
    // null pointer, so a failed Load needs no special case.
    void operator()(ozmFile* file) const { file->Release(true); }
};
using FilePtr = std::unique_ptr<ozmFile, FileReleaser>;

// ForEachFrame calls the callback once per frame and passes the vector through the untyped
// argument; the callback returns 0 after each push.
std::vector<ozmFrame*> AllFrames(ozmFile* file)
{
    std::vector<ozmFrame*> frames;
    file->ForEachFrame(
        [](ozmFrame* f, void* arg) -> uint32_t {
            static_cast<std::vector<ozmFrame*>*>(arg)->push_back(f);
            return 0;
        },
        &frames);
    return frames;
}

std::vector<ozmMesh*> MeshesOf(const ozmFrame* frame)
{
    std::vector<ozmMesh*> meshes;
    // Asks for mesh i with rising i until GetMesh returns null; only meshes that dynamic_cast to
    // ozmMesh are kept.
    for (int i = 0; ozmSceneMesh* m = frame->GetMesh(i); ++i)
        if (auto* mesh = dynamic_cast<ozmMesh*>(m))
            meshes.push_back(mesh);
    return meshes;
}

bool IsUnder(const ozmFrame* frame, const ozmFrame* ancestor)
{
    // The walk starts at the frame itself, so a frame counts as under itself; a null parent ends
    // it with false.
    for (const ozmFrame* f = frame; f; f = f->parent)
        if (f == ancestor)
            return true;
    return false;
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// Hue in degrees and saturation (0..1) of a colour.
void HueOf(Rgb c, float& hue, float& saturation)
{
    // Works like HSV hue: pure red (255,0,0) gives 60 × fmod(0 + 6, 6) = 0 and pure green gives 60
    // × 2 = 120. The +6 inside fmod keeps reds with g below b positive; for example, (255,0,128)
    // gives about 330. Greys have d 0 and get hue 0.
    const float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
    const float hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
    saturation = hi > 0.0f ? d / hi : 0.0f;
    if (d <= 0.0f)
        hue = 0.0f;
    else if (hi == r)
        hue = 60.0f * std::fmod((g - b) / d + 6.0f, 6.0f);
    else if (hi == g)
        hue = 60.0f * ((b - r) / d + 2.0f);
    else
        hue = 60.0f * ((r - g) / d + 4.0f);
}

float HueDistance(float a, float b)
{
    // Takes the short way round the colour circle: 350 and 10 give d 340, so the result is 20.
    const float d = std::fabs(a - b);
    return std::min(d, 360.0f - d);
}

// The engine on the headless device, with the generated tree as the current directory (the
// program runs in its data folder; fire lists name their frames relative to it).
class DatagenScenes : public ::testing::Test {
protected:
    // The current directory moves to the generated tree before the engine is created, so relative
    // paths in the datapaths constants and in the fire lists resolve there; saved_ holds the old
    // directory for TearDown.
    void SetUp() override
    {
        root_ = zmtest::GeneratedTree();
        ASSERT_FALSE(root_.empty());
        saved_ = fs::current_path();
        fs::current_path(root_);
        engine = &app.engine;
        ASSERT_TRUE(zmtest::CreateHeadlessEngine(app, system));
    }
    void TearDown() override
    {
        // saved_ stays empty if SetUp stopped at the root check, and in that case the directory is
        // left alone.
        app.engine.lights.Clear();
        app.Shutdown();
        if (!saved_.empty())
            fs::current_path(saved_);
    }

    // Returns null when the engine has no device; Draw returns a black buffer in that case.
    gfx::Device* Device() { return app.engine.Device() ? app.engine.Device()->Gfx() : nullptr; }

    void UseTextureFolder(const std::string& folder)
    {
        // Points texture lookup at a subfolder of the shared texture folder.
        app.engine.SetTextureFolder((std::string(datapaths::kTextureFolder) + "/" + folder).c_str(), false);
    }

    FilePtr LoadLocation(const datagen::DemoScene& scene)
    {
        UseTextureFolder(std::string(scene.textureFolder));
        char path[256];
        std::snprintf(path, sizeof path, datapaths::kLocationModelPattern, std::string(scene.key).c_str());
        return FilePtr(engine->loader->Load(path, 1));
    }

    FilePtr LoadActor(std::string_view item)
    {
        char folder[256], path[256];
        std::snprintf(folder, sizeof folder, datapaths::kActorTextureSetPattern, std::string(item).c_str(),
                      1);
        app.engine.SetTextureFolder(folder, false);
        std::snprintf(path, sizeof path, datapaths::kActorModelPattern, std::string(item).c_str());
        return FilePtr(engine->loader->Load(path, 1));
    }

    // Poses a file's clip at frame time (from the clip's start), placed by world.
    static void Pose(ozmFile* file, int clip, float frames, const ozmMatrix& world)
    {
        // The clip starts, then is paused so Update cannot move time on, and the time set next is
        // the one posed. Times before the clip's rangeStart are raised to it; Update then fills
        // world matrices under world, and none of them are valid before a Pose.
        file->PlayClip(clip, 0.0f);
        file->topFrame->play.flags |= OZM_ANIM_PAUSED;
        file->topFrame->time = std::max(frames, file->GetClip(clip)->rangeStart);
        file->topFrame->Update(&world);
    }

    std::string root_;
    fs::path saved_;
    // system is declared before app, so it is constructed first and destroyed last; engine points
    // into app and is set in SetUp.
    ozmPlatformSystem system;
    ozmApplication app;
    ozmEngine* engine = nullptr;
};

// Each scene's set is checked on its own and purged before the next one loads.
TEST_F(DatagenScenes, LocationsCarryWhatTheVideoSceneLooksFor)
{
    for (const datagen::DemoScene& scene : datagen::kDemoScenes) {
        SCOPED_TRACE(std::string(scene.key));
        const FilePtr loaded = LoadLocation(scene);
        ozmFile* file = loaded.get();
        ASSERT_NE(file, nullptr);
        const std::vector<ozmFrame*> frames = AllFrames(file);

        ozmFrame* ground = file->FindFrame("_i_Ground");
        ASSERT_NE(ground, nullptr);
        EXPECT_FALSE(MeshesOf(ground).empty()) << "the ground frame carries the floor";
        // Attach frames have their world matrices only after an Update, so the set is posed at
        // frame 1 first.
        Pose(file, 0, 1.0f, ozmMatrix());
        for (const datagen::CastGroup& cast : scene.cast) {
            const ozmFrame* attach = file->FindFrame(("_i_attach_" + std::string(cast.first.name)).c_str());
            ASSERT_NE(attach, nullptr) << cast.first.name;
            // m[13] is the world y of the attach frame; it must stay within 0.5 of the ground.
            EXPECT_NEAR(attach->worldMatrix.m[13], 0.0f, 0.5f) << "the cast stands on the ground (y 0)";
        }

        ASSERT_EQ(file->cameras.size(), 4u) << "four file cameras: slot 4 is the fixed camera";
        // Every camera must follow frames: its target frame has the eye frame's name plus
        // ".Target", and the eye frame may not be named "Camera" or "UserCamera".
        for (const ozmCameraSettings& camera : file->cameras) {
            EXPECT_EQ(camera.mode, OZM_CAMERA_FRAMES);
            ASSERT_NE(camera.eyeFrame, nullptr);
            ASSERT_NE(camera.targetFrame, nullptr);
            const std::string eye = camera.eyeFrame->GetName();
            EXPECT_EQ(std::string(camera.targetFrame->GetName()), eye + ".Target");
            EXPECT_NE(eye, "Camera");
            EXPECT_NE(eye, "UserCamera");
        }

        // Each set carries between two and five lights, each with a type from 0 to 3 and a bulb
        // texture that is either empty or the literal "NULL".
        EXPECT_GE(file->lights.size(), 2u);
        EXPECT_LE(file->lights.size(), 5u);
        for (const ozmLightDesc& light : file->lights) {
            EXPECT_GE(light.type, 0);
            EXPECT_LE(light.type, 3);
            EXPECT_TRUE(light.bulbTextureName.empty() || light.bulbTextureName == "NULL")
                << light.bulbTextureName;
        }

        // Clip 0 runs 8 s or more and moves something: some frame stands elsewhere half way.
        ASSERT_GE(file->GetClipCount(), 1);
        const ozmAnimParams* loop = file->GetClip(0);
        // At 30 frames a second, 8 s is 240 frames; one frame of slack allows 239.
        EXPECT_GE(loop->rangeEnd - loop->rangeStart, 8.0f * 30.0f - 1.0f);
        EXPECT_GT(loop->rangeEnd, loop->rangeStart);
        const ozmMatrix identity;
        // World matrices at frames 1 and 100 are compared. Translation entries 12 to 14 count as
        // they are, and entries 0 to 11 are scaled by 100, so a change of 0.21 in a rotation entry
        // scores 21 and passes just like a 21-unit move.
        Pose(file, 0, 1.0f, identity);
        std::vector<ozmMatrix> before;
        for (ozmFrame* f : frames)
            before.push_back(f->worldMatrix);
        Pose(file, 0, 100.0f, identity);
        float moved = 0.0f;
        for (size_t i = 0; i < frames.size(); ++i)
            for (int k = 12; k < 15; ++k)
                moved = std::max(moved, std::fabs(frames[i]->worldMatrix.m[k] - before[i].m[k]));
        for (size_t i = 0; i < frames.size(); ++i)
            for (int k = 0; k < 12; ++k)
                moved = std::max(moved, 100.0f * std::fabs(frames[i]->worldMatrix.m[k] - before[i].m[k]));
        EXPECT_GT(moved, 20.0f) << "nothing moves in clip 0";

        // Fires: both kinds where the scene offers fire, each mesh alone on its frame, standing
        // along the frame's local z (turned up by the frame).
        int small = 0, big = 0, shadows = 0;
        // Every mesh on every frame is scanned: fire textures are counted by kind, textures
        // starting with "shd" count as shadows, and each mesh's diffuse texture must have loaded.
        for (ozmFrame* f : frames)
            for (ozmMesh* mesh : MeshesOf(f)) {
                const ozmMaterial* material = mesh->GetMaterial();
                ASSERT_NE(material, nullptr);
                const std::string texture = material->GetStageName(OZM_STAGE_DIFFUSE);
                const bool fire =
                    texture == datapaths::kSmallFireTexture || texture == datapaths::kBigFireTexture;
                if (fire) {
                    (texture == datapaths::kSmallFireTexture ? small : big)++;
                    EXPECT_EQ(MeshesOf(f).size(), 1u) << f->GetName() << ": a fire has a frame of its own";
                    const float* m = f->worldMatrix.m;
                    EXPECT_NEAR(m[9], 1.0f, 0.01f) << f->GetName() << ": local z is not up";
                }
                // rfind with position 0 only matches at the start, so this is a prefix test.
                if (texture.rfind("shd", 0) == 0) {
                    ++shadows;
                    EXPECT_LT(material->GetOpacity(), 1.0f) << "a ground shadow goes to the modulate list";
                }
                EXPECT_NE(material->GetStageTexture(OZM_STAGE_DIFFUSE), nullptr)
                    << texture << " was not found in the set's texture folder";
            }
        // Only these two keys expect fire; the texture files are checked relative to the current
        // directory, which is the generated root.
        const bool fireScene = scene.key == "kv_basketball1" || scene.key == "warehouse2";
        if (fireScene) {
            EXPECT_GE(small, 1);
            EXPECT_GE(big, 1);
            for (const char* name : {datapaths::kSmallFireTexture, datapaths::kBigFireTexture})
                EXPECT_TRUE(fs::exists(std::string(datapaths::kTextureFolder) + "/" +
                                       std::string(scene.textureFolder) + "/" + name));
        }
        if (scene.key == "kv_street1") {
            EXPECT_EQ(shadows, 1) << "one ground shadow with a shd texture";
        }
        if (scene.key == "warehouse2") {
            // The frame names with a "Sphere" prefix are counted here; DatagenContactSheet hides
            // them when it draws.
            int spheres = 0;
            for (ozmFrame* f : frames)
                spheres += std::string(f->GetName()).rfind("Sphere", 0) == 0;
            EXPECT_GE(spheres, 1);
            EXPECT_FALSE(fs::exists(std::string(datapaths::kTextureFolder) + "/warehouse2"))
                << "the folder would stop the fall-back to art/textures/warehouse";
        }
        // Purge runs inside the loop while this scene's FilePtr is still held; that pointer is
        // released as the loop body ends.
        engine->loader->Purge();
    }
}

// Loads every item of every cast group with texture set 1. Bones are the frames whose names start
// with "Bone"; each must sit under Bone_base and carry no mesh, and there must be at least 15 of
// them.
TEST_F(DatagenScenes, ActorsAreSkinnedDancersOfThreeKinds)
{
    std::vector<float> heights;
    for (const datagen::DemoScene& scene : datagen::kDemoScenes)
        for (const datagen::CastGroup& group : scene.cast)
            for (int i = 0; i < group.ItemCount(); ++i) {
                const std::string_view item = i == 0 ? group.first.name : group.second.name;
                SCOPED_TRACE(std::string(item));
                const FilePtr loaded = LoadActor(item);
                ozmFile* file = loaded.get();
                ASSERT_NE(file, nullptr);
                ozmFrame* base = file->FindFrame("Bone_base");
                ASSERT_NE(base, nullptr);
                int bones = 0;
                for (ozmFrame* f : AllFrames(file))
                    if (std::string(f->GetName()).rfind("Bone", 0) == 0) {
                        ++bones;
                        EXPECT_TRUE(IsUnder(f, base)) << f->GetName();
                        EXPECT_TRUE(MeshesOf(f).empty()) << f->GetName();
                    }
                EXPECT_GE(bones, 15);
                for (const char* bone :
                     {"Bone_Hips", "Bone_L_Hand", "Bone_R_Hand", "Bone_L_Foot", "Bone_R_Foot"})
                    EXPECT_NE(file->FindFrame(bone), nullptr) << bone;
                // The actor's attach frame must have an identity local matrix to within 1e-5 in
                // every entry.
                ozmFrame* attach = file->FindFrame("_i_attach");
                ASSERT_NE(attach, nullptr);
                const ozmMatrix identity;
                for (int k = 0; k < 16; ++k)
                    EXPECT_NEAR(attach->localMatrix.m[k], identity.m[k], 1e-5f);
                ozmFrame* body = file->FindFrame("body");
                ASSERT_NE(body, nullptr);
                // The body's vertex set carries the name too.
                char path[256];
                std::snprintf(path, sizeof path, datapaths::kActorModelPattern, std::string(item).c_str());
                // A separate loader reads the raw model records, because the vertex set's name is
                // only visible there and not through the frame tree.
                ozmLoader reader;
                ASSERT_TRUE(reader.ReadModelRecords(path));
                const ozmModelDesc records = ozmDescribeRecords(reader.records);
                EXPECT_TRUE(std::any_of(records.vertexSets.begin(), records.vertexSets.end(),
                                        [](const auto& set) { return set.name == "body"; }));
                ASSERT_EQ(MeshesOf(body).size(), 1u);
                EXPECT_NE(MeshesOf(body)[0]->GetMaterial()->GetStageTexture(OZM_STAGE_DIFFUSE), nullptr);
                EXPECT_TRUE(file->cameras.empty());
                EXPECT_TRUE(file->lights.empty());
                // Clip 0 gives the set-up pose and clip 1 the dance, which must run at least 239
                // frames.
                ASSERT_GE(file->GetClipCount(), 2);
                EXPECT_GE(file->GetClip(1)->rangeEnd - file->GetClip(1)->rangeStart, 8.0f * 30.0f - 1.0f);

                // Standing on y = 0 in the set-up pose; about 200 units tall.
                Pose(file, 0, 1.0f, identity);
                // The box is computed right after posing clip 0 at frame 1, so it measures the
                // set-up pose; the height must land between 160 and 220.
                file->ComputeBoundingBox(true, nullptr, true);
                EXPECT_NEAR(file->box.minY, 0.0f, 3.0f);
                heights.push_back(file->box.maxY - file->box.minY);
                EXPECT_GT(heights.back(), 160.0f);
                EXPECT_LT(heights.back(), 220.0f);

                // The dance reads from afar: the hands rise from chest height to above the head, a
                // foot leaves the ground, the pose at 3 s is another than at 1 s, and the figure
                // turns round in the course of it (its base frame faces away at some time).
                auto at = [&](const char* frame) {
                    const float* m = file->FindFrame(frame)->worldMatrix.m;
                    return std::vector<float>{m[12], m[13], m[14]};
                };
                // The ±1e9 starting values are replaced by the first sample; footRest is the left
                // foot's height in the set-up pose.
                float handLow = 1e9f, handHigh = -1e9f, footHigh = -1e9f, footRest = 0.0f;
                Pose(file, 0, 1.0f, identity);
                footRest = at("Bone_L_Foot")[1];
                // Samples every frame from 1 to 240, which is 8 s at 30 frames a second.
                for (float t = 1.0f; t <= 240.0f; t += 1.0f) {
                    Pose(file, 1, t, identity);
                    for (const char* hand : {"Bone_L_Hand", "Bone_R_Hand"}) {
                        handLow = std::min(handLow, at(hand)[1]);
                        handHigh = std::max(handHigh, at(hand)[1]);
                    }
                    footHigh = std::max({footHigh, at("Bone_L_Foot")[1], at("Bone_R_Foot")[1]});
                }
                EXPECT_GT(handHigh - handLow, 55.0f)
                    << "the arms hardly move (a quarter of the height or more)";
                EXPECT_GT(footHigh - footRest, 18.0f) << "no knee lift (a tenth of the height)";
                auto hands = [&](float t) {
                    Pose(file, 1, t, identity);
                    std::vector<float> h = at("Bone_L_Hand"), r = at("Bone_R_Hand");
                    h.insert(h.end(), r.begin(), r.end());
                    return h;
                };
                // Frames 30 and 90 are 1 s and 3 s. Each vector holds the left hand's x, y, z and
                // then the right hand's, so h = 0 and 3 pick the two hands, and the larger of
                // their moves must exceed 25.
                const std::vector<float> a = hands(30.0f), b = hands(90.0f);
                float apart = 0.0f;
                for (int h = 0; h < 6; h += 3)
                    apart =
                        std::max(apart, std::hypot(a[h] - b[h], a[h + 1] - b[h + 1], a[h + 2] - b[h + 2]));
                EXPECT_GT(apart, 25.0f) << "the same pose at 1 s and 3 s";
                // Samples every fifth frame and keeps the smallest m[10] of the base frame. A half
                // turn about the vertical takes that entry from 1 to -1, so anything below -0.9
                // counts as a turn.
                float facing = 1.0f;
                for (float t = 1.0f; t < 240.0f; t += 5.0f) {
                    Pose(file, 1, t, identity);
                    facing = std::min(facing, base->worldMatrix.m[10]);
                }
                EXPECT_LT(facing, -0.9f) << "no turn in the dance";
                engine->loader->Purge();
            }
    // The three kinds differ in size.
    std::sort(heights.begin(), heights.end());
    // Once sorted, the tallest and shortest figures must differ by more than 15 units.
    EXPECT_GT(heights.back() - heights.front(), 15.0f);
}

TEST_F(DatagenScenes, EveryPictureLoadsAsATexture)
{
    int pictures = 0;
    // Walks the texture folder recursively, relative to the current directory, and keeps only
    // regular .tga and .bmp files. Each one must load as an engine texture, which is released
    // straight away, and as an image file whose first-level width is positive.
    for (const auto& entry : fs::recursive_directory_iterator(datapaths::kTextureFolder)) {
        const std::string path = entry.path().generic_string();
        if (!entry.is_regular_file() || !(path.ends_with(".tga") || path.ends_with(".bmp")))
            continue;
        ++pictures;
        app.engine.SetTextureFolder(datapaths::kTextureFolder, false);
        ozmTextureBase* texture = engine->textures.Load(path.c_str(), 0, 0, false, false);
        EXPECT_NE(texture, nullptr) << path;
        if (texture)
            texture->Release(true);
        std::unique_ptr<ozmImage> image(ozmLoadImageFile(path.c_str(), false));
        ASSERT_NE(image, nullptr) << path;
        EXPECT_GT(image->width[0], 0);
    }
    EXPECT_GT(pictures, 40);
    // The two texture sets of an actor differ in colour; fire frames carry alpha.
    for (const char* item : {"kv_korvane_bb", "kv_dancer_gw", "kv_extra_wh"}) {
        char one[256], two[256];
        std::snprintf(one, sizeof one, datapaths::kActorTextureSetPattern, item, 1);
        std::snprintf(two, sizeof two, datapaths::kActorTextureSetPattern, item, 2);
        EXPECT_NE(zmtest::ReadBytes(std::string(one) + "/body.tga"),
                  zmtest::ReadBytes(std::string(two) + "/body.tga"))
            << item;
    }
    // Each list holds whitespace-separated frame file names relative to the current directory.
    // Every frame must exist and be longer than 18 bytes, and byte 16, the TGA bits-per-pixel
    // field, must be 32.
    for (const char* list : {datapaths::kSmallFireList, datapaths::kBigFireList}) {
        const std::string text = zmtest::ReadText(list);
        std::istringstream names(text);
        std::string name;
        int frames = 0;
        while (names >> name) {
            ++frames;
            ASSERT_TRUE(fs::exists(name)) << name << " of " << list;
            const std::vector<uint8_t> bytes = zmtest::ReadBytes(name);
            ASSERT_GT(bytes.size(), 18u);
            EXPECT_EQ(bytes[16], 32) << name << ": flames need alpha";
        }
        EXPECT_GE(frames, 2) << list;
    }
}

// The contact sheet: each set with its cast at 1 s and 3 s of the song, from camera 0; and a
// second sheet of the four file cameras of each set.
class DatagenContactSheet : public DatagenScenes {
protected:
    // A set together with its actors; each actor is placed at a named attach frame of the set and
    // moved shiftX along world x.
    struct Loaded {
        struct Member {
            FilePtr actor;
            std::string attach;  // the set's frame the actor stands at
            float shiftX = 0.0f; // and this far to the side of it
        };
        FilePtr location;
        std::vector<Member> cast;
    };

    // Loads one actor per cast group, using only its first item, at that group's attach frame with
    // no shift.
    Loaded LoadScene(const datagen::DemoScene& scene)
    {
        Loaded loaded;
        loaded.location = LoadLocation(scene);
        for (const datagen::CastGroup& group : scene.cast)
            loaded.cast.push_back(
                {LoadActor(group.first.name), "_i_attach_" + std::string(group.first.name)});
        return loaded;
    }

    // One frame as the video scene draws it: the set's loop and the dance at the song time,
    // each actor's top frame at its attach frame, seen from a file camera; optionally the cast
    // alone.
    std::vector<uint8_t> Draw(int sceneIndex, const Loaded& loaded, float seconds, bool castOnly,
                              int slot = 0)
    {
        // The buffer is allocated at full size before anything else and comes back all zero
        // (black) when there is no device or set, so callers can index it without checks.
        std::vector<uint8_t> bgra(static_cast<size_t>(kWidth) * kHeight * 4);
        gfx::Device* d = Device();
        ozmFile* set = loaded.location.get();
        if (!d || !set)
            return bgra;
        // Song seconds become clip frames at 30 a second: 1 s gives 30 and 3 s gives 90.
        const float frames = seconds * 30.0f;
        if (sceneIndex < 2)
            engine->textures.SetModulate2X(); // the court and the graffiti wall draw doubled
        else
            engine->textures.SetPlainModulate();
        app.engine.lights.Clear();
        app.engine.lights.AddFileLights(set, true);
        EXPECT_EQ(d->BeginScene(), gfx::S_OK);
        app.engine.Clear(0xFF000000, true);
        // The scene at index 2 gets black ambient light; the others get grey 0x50 in each channel.
        app.engine.lights.SetAmbient(sceneIndex == 2 ? 0xFF000000 : 0xFF505050, true);
        // The set first (the cast alone: drawn hidden), so the camera frames are in place.
        const std::vector<ozmFrame*> setFrames = AllFrames(set);
        for (ozmFrame* f : setFrames)
            if (std::string(f->GetName()).rfind("Sphere", 0) == 0)
                f->flagWord |= OZM_FRAME_HIDDEN; // helpers, hidden by the program
        std::vector<uint32_t> flags;
        for (ozmFrame* f : setFrames)
            flags.push_back(f->flagWord);
        if (castOnly)
            set->topFrame->flagWord |= OZM_FRAME_HIDE_TREE;
        Pose(set, 0, frames, ozmMatrix());
        for (size_t i = 0; i < setFrames.size(); ++i)
            setFrames[i]->flagWord = flags[i];
        app.engine.SetViewportRect(0, ozmViewportRect{0, 0, kWidth, kHeight});
        // The camera is reset from the file camera at slot only after the set has been posed,
        // because it follows the set's eye and target frames; slot must be below cameras.size().
        camera.Reset(&set->cameras[slot]);
        app.engine.currentCamera = &camera;
        SetViewProjection(&camera.viewMatrix, &camera.projection);
        // Every actor is posed in clip 1 at the same frame time, at its attach frame's world
        // matrix moved by shiftX along world x; a missing actor or attach frame is skipped.
        for (const Loaded::Member& member : loaded.cast) {
            const ozmFrame* spot = set->FindFrame(member.attach.c_str());
            if (!member.actor || !spot)
                continue;
            ozmMatrix place = spot->worldMatrix;
            place.m[12] += member.shiftX;
            Pose(member.actor.get(), 1, frames, place);
        }
        EXPECT_TRUE(app.engine.renderer.Flush());
        const gfx::RECT r{0, 0, kWidth, kHeight};
        // Pixels are read back inside the scene, after the flush, as BGRA rows of kWidth × 4
        // bytes.
        EXPECT_EQ(d->ReadPixels(r, bgra.data(), kWidth * 4), gfx::S_OK);
        EXPECT_EQ(d->EndScene(), gfx::S_OK);
        return bgra;
    }

    static Rgb At(const std::vector<uint8_t>& bgra, int x, int y)
    {
        // Pixel (x, y) starts at byte (y × kWidth + x) × 4; the bytes come in blue, green, red
        // order and alpha is ignored.
        const uint8_t* p = &bgra[(static_cast<size_t>(y) * kWidth + x) * 4];
        return Rgb{p[2], p[1], p[0]};
    }

    // This is a member and not a local, because currentCamera keeps its address after Draw
    // returns.
    ozmCamera camera;
};

TEST_F(DatagenContactSheet, EachSetShowsItsColourAndItsCastDancing)
{
    const float times[2] = {1.0f, 3.0f};
    // The sheet holds two pictures across (1 s and 3 s) and four scenes down; the cameras sheet
    // holds four slots across and four scenes down.
    std::vector<uint8_t> sheet(static_cast<size_t>(kWidth) * 2 * kHeight * 4 * 4, 0);
    std::vector<uint8_t> cameras(static_cast<size_t>(kWidth) * 4 * kHeight * 4 * 4, 0);
    for (int s = 0; s < 4; ++s) {
        const datagen::DemoScene& scene = datagen::kDemoScenes[s];
        SCOPED_TRACE(std::string(scene.key));
        const Loaded loaded = LoadScene(scene);
        ASSERT_NE(loaded.location, nullptr);
        for (const Loaded::Member& member : loaded.cast)
            ASSERT_NE(member.actor, nullptr) << member.attach;
        std::vector<uint8_t> castAlone[2];
        for (int t = 0; t < 2; ++t) {
            const std::vector<uint8_t> picture = Draw(s, loaded, times[t], false);
            castAlone[t] = Draw(s, loaded, times[t], true);
            // Each row lands (s × kHeight + y) rows of kWidth × 2 pixels down and t × kWidth
            // pixels across; for example, s 1, y 0, t 1 starts at pixel 240 × 640 + 320.
            for (int y = 0; y < kHeight; ++y)
                std::copy_n(&picture[static_cast<size_t>(y) * kWidth * 4], kWidth * 4,
                            &sheet[((static_cast<size_t>(s) * kHeight + y) * kWidth * 2 + t * kWidth) * 4]);
            // The brightness and colour checks run only on the 1 s picture.
            if (t > 0)
                continue;
            // Lit, and the set's own colour rules the picture among the four sets' colours.
            int counts[4] = {}, saturated = 0;
            double brightness = 0.0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const Rgb c = At(picture, x, y);
                    brightness += (c.r + c.g + c.b) / 3.0;
                    float hue, sat;
                    HueOf(c, hue, sat);
                    // Pixels with saturation below 0.35 or no channel reaching 40 are skipped;
                    // every other pixel counts towards the location colour whose hue is nearest.
                    if (sat < 0.35f || std::max({c.r, c.g, c.b}) < 40)
                        continue;
                    ++saturated;
                    int best = 0;
                    float bestDistance = 1e9f;
                    for (int k = 0; k < 4; ++k) {
                        const uint32_t rgb = datagen::kLocationColours[k].rgb;
                        float h, unused;
                        // Colours are packed as 0xRRGGBB, with red in bits 16 to 23 and blue in
                        // the lowest byte.
                        HueOf({static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
                               static_cast<int>(rgb & 0xFF)},
                              h, unused);
                        if (HueDistance(hue, h) < bestDistance)
                            bestDistance = HueDistance(hue, h), best = k;
                    }
                    counts[best]++;
                }
            EXPECT_GT(brightness / (kWidth * kHeight), 35.0) << "the set is dark";
            // The colour table must follow the scene order, because counts[s] is read as the
            // scene's own colour.
            ASSERT_EQ(datagen::kLocationColours[s].key, scene.key);
            for (int k = 0; k < 4; ++k)
                if (k != s) {
                    EXPECT_GT(counts[s], 2 * counts[k])
                        << "the colour of " << datagen::kLocationColours[k].key
                        << " competes with the set's own";
                }
            // The set's own colour must win by more than double against every other colour and
            // cover more than 320 × 240 / 8 = 9600 pixels.
            EXPECT_GT(counts[s], kWidth * kHeight / 8) << "the set's colour covers too little";
        }
        // The cast alone: drawn, and in another pose at 3 s than at 1 s.
        int cast = 0, changed = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Rgb a = At(castAlone[0], x, y), b = At(castAlone[1], x, y);
                // With the set hidden, any non-black pixel belongs to the cast. cast counts pixels
                // covered at either time and changed counts pixels covered at only one; this needs
                // more than 1920 cast pixels and more than a quarter of them changed.
                const bool inA = a.r + a.g + a.b > 0, inB = b.r + b.g + b.b > 0;
                cast += inA || inB;
                changed += inA != inB;
            }
        EXPECT_GT(cast, kWidth * kHeight / 40) << "the cast is hardly seen from camera 0";
        EXPECT_GT(changed, cast / 4) << "the dance looks the same at 1 s and 3 s";

        // The other file cameras (the previews), at 2 s: each shows the lit set.
        for (int slot = 0; slot < 4; ++slot) {
            const std::vector<uint8_t> picture = Draw(s, loaded, 2.0f, false, slot);
            double brightness = 0.0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const Rgb c = At(picture, x, y);
                    brightness += (c.r + c.g + c.b) / 3.0;
                }
            EXPECT_GT(brightness / (kWidth * kHeight), 35.0) << "camera " << slot << " shows little";
            // Rows in this sheet are kWidth × 4 pixels wide, and each slot sits kWidth pixels
            // further along.
            for (int y = 0; y < kHeight; ++y)
                std::copy_n(
                    &picture[static_cast<size_t>(y) * kWidth * 4], kWidth * 4,
                    &cameras[((static_cast<size_t>(s) * kHeight + y) * kWidth * 4 + slot * kWidth) * 4]);
        }
        engine->loader->Purge();
    }
    EXPECT_TRUE(zmtest::WritePng(zmtest::OutputPath("scenes_3d.png", "datagen"), sheet.data(), kWidth * 2,
                                 kHeight * 4, 1));
    EXPECT_TRUE(zmtest::WritePng(zmtest::OutputPath("scenes_3d_cameras.png", "datagen"), cameras.data(),
                                 kWidth * 4, kHeight * 4, 1));
}

// Every look of the court's cast side by side (the first items and their alternatives), and
// each alternative drawn alone where its first item stood: the looks tell apart.
TEST_F(DatagenContactSheet, AlternativeLooksDifferFromTheFirstItems)
{
    // Every item stands on the first group's attach frame, moved (i − 2) × 110 along x: item 0 at
    // −220, item 2 at 0 and item 4 at +220.
    const datagen::DemoScene& scene = datagen::kDemoScenes[0];
    Loaded lineup;
    lineup.location = LoadLocation(scene);
    ASSERT_NE(lineup.location, nullptr);
    const std::string spot = "_i_attach_" + std::string(scene.cast[0].first.name);
    std::vector<std::string_view> items;
    // Items are listed group by group, each first item followed by its alternative when the group
    // has one.
    for (const datagen::CastGroup& group : scene.cast) {
        items.push_back(group.first.name);
        if (group.ItemCount() > 1)
            items.push_back(group.second.name);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        lineup.cast.push_back({LoadActor(items[i]), spot, (static_cast<float>(i) - 2.0f) * 110.0f});
        ASSERT_NE(lineup.cast.back().actor, nullptr) << items[i];
    }
    // Time 0 is frame 0, which Pose raises to clip 1's rangeStart.
    const std::vector<uint8_t> all = Draw(0, lineup, 0.0f, false);
    EXPECT_TRUE(
        zmtest::WritePng(zmtest::OutputPath("cast_lineup.png", "datagen"), all.data(), kWidth, kHeight, 2));

    // One look at a time on the same spot, cast alone, at the dance's first frame.
    auto alone = [&](size_t index) {
        Loaded one;
        one.location = LoadLocation(scene);
        one.cast.push_back({LoadActor(items[index]), spot});
        return Draw(0, one, 0.0f, true);
    };
    // Pairs items[0] with items[1] and items[2] with items[3]; these are first items and their
    // alternatives when the first two groups each have two items.
    for (size_t first : {size_t{0}, size_t{2}}) {
        SCOPED_TRACE(std::string(items[first]));
        const std::vector<uint8_t> a = alone(first), b = alone(first + 1);
        int figure = 0, differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Rgb p = At(a, x, y), q = At(b, x, y);
                figure += p.r + p.g + p.b > 0 || q.r + q.g + q.b > 0;
                // A pixel differs when its three channel differences add up to more than 60;
                // figure counts pixels that are non-black in either picture.
                differing += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
            }
        EXPECT_GT(figure, 500);
        EXPECT_GT(differing, figure / 5) << "the alternative look is hard to tell from the first";
    }
}

// Each set's whole cast in a line-up, dancing: skinned by the device (the engine's way where
// it blends vertices) and deformed on the processor, the two pictures alike.
TEST_F(DatagenContactSheet, DeviceSkinnedCastLooksAsDeformedOnTheProcessor)
{
    // With no device palette, device blending could not be used, so the comparison would have
    // nothing to check.
    ASSERT_GT(ozmGetMeshSettings().devicePaletteSize, 0) << "the headless device blends vertices";
    std::vector<uint8_t> sheet(static_cast<size_t>(kWidth) * 2 * kHeight * 4 * 4, 0);
    for (int s = 0; s < 4; ++s) {
        const datagen::DemoScene& scene = datagen::kDemoScenes[s];
        SCOPED_TRACE(std::string(scene.key));
        const std::string spot = "_i_attach_" + std::string(scene.cast[0].first.name);
        std::vector<uint8_t> pictures[2];
        for (int way = 0; way < 2; ++way) {
            const bool onDevice = way == 1;
            // The global skinning choice is set before any model loads, which is why each way
            // purges and loads every model afresh.
            ozmGetMeshSettings().softwareSkinning = !onDevice;
            Loaded lineup;
            lineup.location = LoadLocation(scene);
            ASSERT_NE(lineup.location, nullptr);
            int item = 0;
            for (const datagen::CastGroup& group : scene.cast)
                for (int i = 0; i < group.ItemCount(); ++i, ++item) {
                    lineup.cast.push_back({LoadActor(i == 0 ? group.first.name : group.second.name), spot,
                                           (static_cast<float>(item) - 2.0f) * 110.0f});
                    ASSERT_NE(lineup.cast.back().actor, nullptr);
                }
            pictures[way] = Draw(s, lineup, 1.0f, true);
            int skinned = 0;
            for (const Loaded::Member& member : lineup.cast)
                for (ozmFrame* f : AllFrames(member.actor.get()))
                    for (ozmMesh* mesh : MeshesOf(f))
                        if (mesh->skinning) {
                            ++skinned;
                            EXPECT_EQ(mesh->deviceBlending, onDevice) << f->GetName();
                        }
            EXPECT_GE(skinned, item);
            // The line-up's files are released first, so Purge runs with no model of this way
            // still held.
            lineup = Loaded{};
            engine->loader->Purge(); // the other way loads every model afresh
            for (int y = 0; y < kHeight; ++y)
                std::copy_n(&pictures[way][static_cast<size_t>(y) * kWidth * 4], kWidth * 4,
                            &sheet[((static_cast<size_t>(s) * kHeight + y) * kWidth * 2 + way * kWidth) * 4]);
        }
        // Puts back the default taken from a value-initialised ozmMeshSettings, so later tests see
        // the usual setting.
        ozmGetMeshSettings().softwareSkinning = ozmMeshSettings{}.softwareSkinning;
        int cast = 0, differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Rgb a = At(pictures[0], x, y), b = At(pictures[1], x, y);
                cast += a.r + a.g + a.b > 0;
                // A pixel differs when its largest channel difference exceeds 24; at most 1% of
                // the pixels covered in the processor picture may differ.
                differing += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 24;
            }
        EXPECT_GT(cast, kWidth * kHeight / 40) << "the cast is hardly seen";
        EXPECT_LE(differing, cast / 100) << differing << " of " << cast << " pixels differ";
    }
    EXPECT_TRUE(zmtest::WritePng(zmtest::OutputPath("cast_processor_and_device.png", "datagen"), sheet.data(),
                                 kWidth * 2, kHeight * 4, 1));
}

} // namespace

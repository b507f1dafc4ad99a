// A data tree of small made-up locations and actors, written with the project's model writer
// into a temporary folder that becomes the current directory, and the engine object with its
// managers on a headless device, for the video scene tests.
//
// Locations stand on a 2000 x 2000 ground at y 0 (units of about 200 per performer height) and
// are seen by the default fixed camera from (0, 400, -800) of their first mark. Actors are a
// box on a "Bone_base" frame that sways along x and turns through clip 0 and clip 1, textured
// from body.bmp of their texture set.
#pragma once

#include "app/project/modulecatalog.h"
#include "app/project/videoscene.h"
#include "engine/gui/ozmscene.h"
#include "engine/load/ozmloadrecords.h"
#include "engine/shell/ozmapplication.h"
#include "engine/shell/ozmengine.h"
#include "engine/shell/ozmplatformsystem.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zmtest {

struct MarkSpec {
    std::string key; // the cast key ("_i_attach_" + key)
    ozmVector3 position;
    float moveX = 0.0f; // the mark moves this far along x over clip 0
};

struct LocationSpec {
    std::vector<MarkSpec> marks;
    int lights = 1;                      // directional lights, the first from above and in front
    std::vector<std::string> cameraEyes; // frame-driven camera records, eye frames by name
    bool fire = false;                   // a small fire "Fire1" at (250, 0, 90)
    bool secondFire = false;             // and "Fire2" at (-250, 0, 600)
    std::string groundTexture = "floor.bmp";
    uint32_t groundColour = 0xFF808080;
    std::string textureFolder;            // empty: art/textures/<key>
    std::vector<std::string> extraFrames; // empty frames under the top frame
};

struct ActorSpec {
    uint32_t set1Colour = 0xFFE02020;
    uint32_t set2Colour = 0xFF2020E0;
    std::vector<std::string> cameraEyes; // camera records of the actor's own
    float height = 200.0f;
};

// The engine's device in a small window on the headless display, made through the platform's
// own graphics and window systems.
::testing::AssertionResult CreateHeadlessEngine(ozmApplication& app, ozmPlatformSystem& system);

ozmModelDesc MakeLocationModel(const LocationSpec& spec);
ozmModelDesc MakeActorModel(const ActorSpec& spec);

// A screen showing one video scene through the engine scene: each viewport's update renders
// the scene; presenting is left out so the back buffer can be read.
class SceneScreen : public ozmScene {
public:
    explicit SceneScreen(VideoScene* shown) : ozmScene(5), scene(shown) {}
    bool Update() override { return scene->Render(nullptr, nullptr); }
    bool Present() override { return true; }
    VideoScene* scene;
};

class VideoSceneTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    void SetUp() override;
    void TearDown() override;
    // The folder that becomes the current directory (the data tree); the fixture's own by default.
    virtual std::string DataFolder() { return dir.Path().string(); }

    // Writes locations/<key>/geom.ozm and its ground texture.
    void WriteLocation(const std::string& key, const LocationSpec& spec);
    // Writes actors/<name>/geom_main.ozm with set1 and set2 textures.
    void WriteActor(const std::string& name, const ActorSpec& spec = {});
    // A 4 x 4 picture of one colour (BMP, or 32-bit TGA with alpha for .tga names).
    void WritePicture(const std::string& path, uint32_t argb);
    // The two-picture fire list and small_fire.tga in the folder of key.
    void WriteFire(const std::string& locationKey);
    // actors catalogue text into the fixture's catalogue.
    void SetCatalogue(const std::string& text);

    // Renders the scene once through a screen (the default fixed camera or slot), reads the
    // back buffer (top row first, BGRA) and writes it to test-output/videoscene/<name>.png.
    // With lights false the location's lights are left out (ambient only).
    std::vector<uint8_t> RenderScene(VideoScene& scene, const std::string& name, int cameraSlot = -1,
                                     bool lights = true);
    static uint32_t Pixel(const std::vector<uint8_t>& bgra, int x, int y);
    // Where a world point lands on the screen of the last render; false behind the camera.
    bool Project(const ozmVector3& world, int& x, int& y) const;

    gfx::Device* Device() { return app.engine.Device() ? app.engine.Device()->Gfx() : nullptr; }

    TempDir dir;
    std::filesystem::path previousFolder;
    ozmPlatformSystem system;
    ozmApplication app;
    ozmEngine* engine = nullptr;
    ModuleCatalog actors;
    ozmMatrix lastViewProjection;
    // Entering a screen resets the light manager's default light; renders put this one back.
    bool keepDefaultLight = false;
    ozmLightDesc defaultLight;
};

} // namespace zmtest

// The whole program on the demo data tree, headless: it opens on its start screen with the
// default take loaded, the song playing on a hand-driven clock and the current scene's
// location with its cast in the main view, and closes cleanly.
#include "tools/generatedtree.h"

#include "app/makerapp.h"
#include "app/pages/mainmenupage.h"
#include "engine/core/ozmcamera.h"
#include "engine/shell/ozmplatformsystem.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/media/audiooutput.h"
#include "platform/media/mediacontrol.h"
#include "platform/window/messagepump.h"
#include "testsupport/pictureoutput.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class ScopedFolder {
public:
    explicit ScopedFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    ~ScopedFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

struct Shot {
    std::vector<uint8_t> bgra;
    int width = 0, height = 0;
    uint32_t At(int x, int y) const
    {
        const uint8_t* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
        return p[0] | p[1] << 8 | p[2] << 16;
    }
};

} // namespace

TEST(DemoProgram, OpensOnTheDefaultTakeWithTheSongPlayingAndCloses)
{
    const std::string& tree = zmtest::GeneratedTree();
    ASSERT_FALSE(tree.empty());
    const std::string picture = fs::absolute(zmtest::OutputPath("startpage.png", "project")).string();
    zmtest::TempDir home;
    ScopedEnv homeVar("HOME", home.Path().c_str());
    ScopedEnv dataVar("XDG_DATA_HOME", (home.Path() / "data").c_str());
    ScopedFolder inTree(tree);

    auto output = std::make_unique<platform::ManualClockOutput>(44100);
    platform::ManualClockOutput* clock = output.get();
    platform::MediaControl media(std::move(output));
    ozmPlatformSystem system;

    constexpr int kShotFrame = 12;
    bool startPage = false, current = false;
    int scenes = 0, withModel = 0, cast = 0;
    bool playing = false;
    float fractionEarly = -1.0f, fractionLate = -1.0f;
    int mainViewport = -1;
    ozmViewport view, whole;
    std::vector<std::pair<int, int>> actorsOnScreen;
    Shot shot;
    int frames = 0;
    RunProgram(
        &system, &system,
        [&](MakerApp& app, int frame) {
            frames = frame + 1;
            clock->AdvanceMilliseconds(100);
            auto* page = dynamic_cast<MainMenuPage*>(app.pages[kMainMenuPage]);
            if (frame == 0) {
                startPage = page != nullptr;
                current = page && ozmScene::Current() == page;
                scenes = app.project.sceneCount;
                for (int i = 0; i < scenes; ++i)
                    withModel += app.project.scenes[i].model ? 1 : 0;
                cast = app.project.GetCurrentScene().ActorCount();
                playing = app.music.Current() && app.music.Current()->playing;
                fractionEarly = app.project.GetSongFraction();
            }
            if (frame == kShotFrame && page) {
                fractionLate = app.project.GetSongFraction();
                mainViewport = page->viewport;
                whole = app.engine.viewportSet.viewports[0];
                view = app.engine.viewportSet.viewports[mainViewport];
                if (ozmCamera* camera = page->GetCamera(view.camera)) {
                    VideoScene& scene = app.project.GetCurrentScene();
                    for (int i = 0; i < scene.ActorCount(); ++i)
                        if (ModelEntity* actor = scene.GetActor(i)) {
                            const ozmMatrix& w = actor->World();
                            ozmVector3 clip, screen;
                            camera->viewProjection.TransformCoord(clip, ozmVector3(w.m[12], w.m[13] + 80.0f, w.m[14]));
                            camera->screenMatrix.TransformCoord(screen, clip);
                            actorsOnScreen.emplace_back(static_cast<int>(screen.x), static_cast<int>(screen.y));
                        }
                }
                shot.width = app.engine.backBufferWidth;
                shot.height = app.engine.backBufferHeight;
                shot.bgra.resize(static_cast<size_t>(shot.width) * shot.height * 4);
                const gfx::RECT r{0, 0, shot.width, shot.height};
                ASSERT_EQ(app.engine.Device()->Gfx()->ReadPixels(r, shot.bgra.data(), shot.width * 4), gfx::S_OK);
                platform::InjectCloseRequest();
            }
            ASSERT_LT(frame, kShotFrame + 10) << "closing the window did not end the loop";
        },
        &media);

    EXPECT_TRUE(startPage) << "the first page is a menu page";
    EXPECT_TRUE(current) << "and it is the screen entered";
    EXPECT_EQ(scenes, 4) << "the demo take has four locations";
    EXPECT_EQ(withModel, 4);
    EXPECT_GT(cast, 0) << "the current scene has its cast";
    EXPECT_TRUE(playing) << "the song plays from the first frame";
    EXPECT_GT(fractionLate, fractionEarly) << "and moves on with the clock";
    EXPECT_EQ(frames, kShotFrame + 2) << "the loop ends at the next message pump";
    EXPECT_EQ(gVideoProject, nullptr);
    EXPECT_EQ(gMakerApp, nullptr);

    ASSERT_FALSE(shot.bgra.empty());
    EXPECT_EQ(whole.width, shot.width) << "viewport 0 covers the back buffer";
    EXPECT_EQ(whole.height, shot.height);
    ASSERT_TRUE(zmtest::WritePng(picture, shot.bgra.data(), shot.width,
                                 shot.height));
    // The main view is filled by the location: many colours, not a flat clear.
    ASSERT_EQ(mainViewport, 1);
    ASSERT_GT(view.width, 100);
    std::set<uint32_t> colours;
    for (int y = view.y; y < view.y + view.height; y += 3)
        for (int x = view.x; x < view.x + view.width; x += 3)
            colours.insert(shot.At(x, y));
    EXPECT_GT(colours.size(), 200u);
    // Each performer stands inside the main view.
    ASSERT_FALSE(actorsOnScreen.empty());
    for (const auto& [x, y] : actorsOnScreen) {
        EXPECT_GE(x, view.x);
        EXPECT_LT(x, view.x + view.width);
        EXPECT_GE(y, view.y);
        EXPECT_LT(y, view.y + view.height);
    }
}

// The whole program on the demo data tree, headless: it opens on the main menu with nothing
// loaded and nothing playing; "Play video" there loads the default take and opens the play
// screen, whose play button starts the song on a hand-driven clock with the current scene's
// location and its cast in the main view; closing the window ends the run cleanly.
#include "tools/generatedtree.h"

#include "app/makerapp.h"
#include "app/pages/mainmenupage.h"
#include "app/pages/playvideopage.h"
#include "app/screenfixture.h"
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

using zmtest::ScopedEnv;

// Switches the process's working folder for its lifetime and switches back to the one it found
// when destroyed.
class ScopedFolder {
public:
    explicit ScopedFolder(const fs::path& folder) : previous_(fs::current_path())
    {
        // Throws if the folder cannot be entered. The object is then never built, so no restore
        // runs, and the working folder is left unchanged.
        fs::current_path(folder);
    }
    ~ScopedFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

// A read-back frame in 4 bytes per pixel, in the order the name gives: blue, green, red, then an
// unused byte.
struct Shot {
    std::vector<uint8_t> bgra;
    int width = 0, height = 0;
    // Packs blue into the low byte, green into the next and red into the third, dropping the
    // fourth byte. For example, bytes 10, 20, 30, 255 give 0x1E140A.
    uint32_t At(int x, int y) const
    {
        const uint8_t* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
        return p[0] | p[1] << 8 | p[2] << 16;
    }
};

} // namespace

// A click at the centre of a button: the pointer moves there and the left button goes down in
// one frame and up in the next.
class Clicker {
public:
    // Aims at the centre of the button's first state. A face from 100 to 300 across and 200 to 250
    // down gives the point 200,225.
    void Down(const ImageButton& button)
    {
        const ImageWidget& face = button.states[0];
        x_ = (face.left + face.right) / 2;
        y_ = (face.top + face.bottom) / 2;
        platform::InjectMouseMove(x_, y_);
        // Timestamps rise by 100 from 1000 on every press and release, so the first click is
        // stamped 1100 and 1200 and the second 1300 and 1400.
        platform::InjectMouseButton(platform::MouseButton::Left, true, x_, y_, time_ += 100);
    }
    void Up() { platform::InjectMouseButton(platform::MouseButton::Left, false, x_, y_, time_ += 100); }

private:
    int x_ = 0, y_ = 0;
    uint32_t time_ = 1000;
};

TEST(DemoProgram, OpensOnTheMainMenuAndPlaysTheDefaultTakeFromIt)
{
    const std::string& tree = zmtest::GeneratedTree();
    ASSERT_FALSE(tree.empty());
    const std::string menuPicture = fs::absolute(zmtest::OutputPath("mainmenu.png", "project")).string();
    const std::string playPicture = fs::absolute(zmtest::OutputPath("startpage.png", "project")).string();
    zmtest::TempDir home;
    ScopedEnv homeVar("HOME", home.Path().c_str());
    ScopedEnv dataVar("XDG_DATA_HOME", (home.Path() / "data").c_str());
    ScopedFolder inTree(tree);
    platform::ResetMessagePump();

    // The song runs on a 44100 Hz clock that this test advances itself, so its position depends on
    // frames drawn, not on real time. The raw pointer is taken before the unique_ptr is moved
    // away.
    auto output = std::make_unique<platform::ManualClockOutput>(44100);
    platform::ManualClockOutput* clock = output.get();
    platform::MediaControl media(std::move(output));
    // The window is made at its final size (800 x 600) at once.
    zmtest::DesktopSystem system;

    // The main menu: its picture, then a click on "Play video". The play screen: a click on its
    // play button, and the picture some frames later.
    constexpr int kMenuShot = 2, kPlayClick = 3, kPlayedFrames = 12, kLastFrame = 60;
    // The two start-up flags start true, so their checks fail if frame 0 never records them.
    bool menuFirst = false, loadedAtStart = true, playingAtStart = true;
    Shot menuShot;
    // -1 means not reached yet. The later checks use it to tell a run that never got to the play
    // screen.
    int playEntered = -1, cameFrom = -1;
    int scenes = 0, withModel = 0, cast = 0;
    bool playing = false;
    float fractionEarly = -1.0f, fractionLate = -1.0f;
    int mainViewport = -1;
    ozmViewport view, whole;
    std::vector<std::pair<int, int>> actorsOnScreen;
    std::vector<ozmLayoutRect> menuButtons;
    Shot shot;
    int frames = 0, closedAt = -1;
    Clicker click;
    // An ASSERT inside a lambda that returns void only leaves the lambda, so a failed read leaves
    // the picture sized but not filled.
    const auto readBack = [](MakerApp& app, Shot& into) {
        into.width = app.engine.backBufferWidth;
        into.height = app.engine.backBufferHeight;
        into.bgra.resize(static_cast<size_t>(into.width) * into.height * 4);
        const gfx::RECT r{0, 0, into.width, into.height};
        ASSERT_EQ(app.engine.Device()->Gfx()->ReadPixels(r, into.bgra.data(), into.width * 4), gfx::S_OK);
    };
    RunProgram(
        &system, &system,
        [&](MakerApp& app, int frame) {
            // Ends as the last frame's index plus one, which the check after the run compares with
            // closedAt.
            frames = frame + 1;
            // 100 ms of song clock per frame: the 12 frames between pressing play and the picture
            // are about 1.2 s of song.
            clock->AdvanceMilliseconds(100);
            auto* menu = dynamic_cast<MainMenuPage*>(app.pages[kMainMenuPage]);
            auto* play = dynamic_cast<PlayVideoPage*>(app.pages[kPlayVideoPage]);
            ASSERT_TRUE(menu && play);
            // Frame 0 records the starting state before any click is injected.
            if (frame == 0) {
                menuFirst = ozmScene::Current() == menu;
                loadedAtStart = app.project.sceneCount > 0;
                playingAtStart = app.music.Current() && app.music.Current()->playing;
            }
            if (ozmScene::Current() == menu) {
                if (frame == kMenuShot) {
                    readBack(app, menuShot);
                    for (const PageButton& row : menu->ButtonTable()) {
                        const ImageButton& b = menu->pageButtons[row.id];
                        menuButtons.push_back(
                            {b.states[0].left, b.states[0].right, b.states[0].top, b.states[0].bottom});
                    }
                    // Checked again at frame 2, so music that starts in the first frames counts as
                    // playing at the start too.
                    playingAtStart = playingAtStart || (app.music.Current() && app.music.Current()->playing);
                }
                if (frame == kPlayClick)
                    click.Down(menu->pageButtons[MainMenuPage::kPlayVideo]);
                if (frame == kPlayClick + 1)
                    click.Up();
            }
            // The closedAt guard stops these steps once the close is requested, because the loop
            // still runs one more frame after that.
            if (ozmScene::Current() == play && closedAt < 0) {
                // On the first frame on the play screen, the test records where the page was
                // opened from and presses play; the release follows on the next frame.
                if (playEntered < 0) {
                    playEntered = frame;
                    cameFrom = play->cameFrom;
                    click.Down(play->pageButtons[PlayVideoPage::kPlay]);
                }
                if (frame == playEntered + 1)
                    click.Up();
                // Read three frames after entry and again twelve after: about 0.9 s of clock lies
                // between the two readings.
                if (frame == playEntered + 3)
                    fractionEarly = app.project.GetSongFraction();
                if (frame == playEntered + kPlayedFrames) {
                    scenes = app.project.sceneCount;
                    for (int i = 0; i < scenes; ++i)
                        withModel += app.project.scenes[i].model ? 1 : 0;
                    cast = app.project.GetCurrentScene().ActorCount();
                    playing = app.music.Current() && app.music.Current()->playing;
                    fractionLate = app.project.GetSongFraction();
                    mainViewport = play->viewport;
                    whole = app.engine.viewportSet.viewports[0];
                    view = app.engine.viewportSet.viewports[mainViewport];
                    // Each actor's origin, raised 80 units in y, goes through the camera's
                    // view-projection and then its screen matrix to get pixel coordinates. Those
                    // are later checked against the main view.
                    if (ozmCamera* camera = play->GetCamera(view.camera)) {
                        VideoScene& scene = app.project.GetCurrentScene();
                        for (int i = 0; i < scene.ActorCount(); ++i)
                            if (ModelEntity* actor = scene.GetActor(i)) {
                                const ozmMatrix& w = actor->World();
                                ozmVector3 clip, screen;
                                camera->viewProjection.TransformCoord(
                                    clip, ozmVector3(w.m[12], w.m[13] + 80.0f, w.m[14]));
                                camera->screenMatrix.TransformCoord(screen, clip);
                                actorsOnScreen.emplace_back(static_cast<int>(screen.x),
                                                            static_cast<int>(screen.y));
                            }
                    }
                    readBack(app, shot);
                    // Requested after the picture is read. The loop stops at the next message
                    // pump, which is why frames ends at closedAt + 2.
                    platform::InjectCloseRequest();
                    closedAt = frame;
                }
            }
            // Fails on every frame from frame 60 on, which marks a run that never reached the play
            // screen and closed.
            ASSERT_LT(frame, kLastFrame) << "the run did not reach the play screen and close";
        },
        &media);

    EXPECT_TRUE(menuFirst) << "the program opens on the main menu";
    EXPECT_FALSE(loadedAtStart) << "with no take loaded";
    EXPECT_FALSE(playingAtStart) << "and nothing playing behind it";
    ASSERT_EQ(menuShot.width, 800);
    ASSERT_EQ(menuShot.height, 600);
    ASSERT_TRUE(zmtest::WritePng(menuPicture, menuShot.bgra.data(), menuShot.width, menuShot.height));
    // The background is there (its lettering and gradient give many colours) and each button's
    // face is drawn over it: lighter than the dark background round it.
    std::set<uint32_t> menuColours;
    // Samples every third pixel each way: on 800 x 600 that is 267 x 200, or 53,400 points.
    for (int y = 0; y < menuShot.height; y += 3)
        for (int x = 0; x < menuShot.width; x += 3)
            menuColours.insert(menuShot.At(x, y));
    EXPECT_GT(menuColours.size(), 50u);
    ASSERT_EQ(menuButtons.size(), 4u);
    // The sum of the three channels, from 0 to 765.
    const auto brightness = [&](int x, int y) {
        const uint32_t c = menuShot.At(x, y);
        return static_cast<int>((c & 0xff) + (c >> 8 & 0xff) + (c >> 16 & 0xff));
    };
    for (const ozmLayoutRect& r : menuButtons) {
        ASSERT_LT(r.left + 8, r.right);
        // The pixel 8 inside a button's left edge must beat the one 12 outside it, at the same
        // height, by more than 30.
        EXPECT_GT(brightness(r.left + 8, (r.top + r.bottom) / 2),
                  brightness(r.left - 12, (r.top + r.bottom) / 2) + 30)
            << "button at " << r.left << "," << r.top;
    }

    ASSERT_GE(playEntered, 0) << "Play video opened the play screen";
    EXPECT_EQ(cameFrom, PlayVideoPage::kFromMainMenu);
    EXPECT_EQ(scenes, 4) << "the default take has four locations";
    EXPECT_EQ(withModel, 4);
    EXPECT_GT(cast, 0) << "the current scene has its cast";
    EXPECT_TRUE(playing) << "the play button starts the song";
    EXPECT_GT(fractionLate, fractionEarly) << "and it moves on with the clock";
    EXPECT_EQ(frames, closedAt + 2) << "the loop ends at the next message pump";
    // After the run, both global pointers must be cleared again.
    EXPECT_EQ(gVideoProject, nullptr);
    EXPECT_EQ(gMakerApp, nullptr);

    ASSERT_FALSE(shot.bgra.empty());
    EXPECT_EQ(whole.width, shot.width) << "viewport 0 covers the back buffer";
    EXPECT_EQ(whole.height, shot.height);
    ASSERT_TRUE(zmtest::WritePng(playPicture, shot.bgra.data(), shot.width, shot.height));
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
    // The projected points were cut to whole pixels and must lie in the view's half-open range on
    // each axis.
    for (const auto& [x, y] : actorsOnScreen) {
        EXPECT_GE(x, view.x);
        EXPECT_LT(x, view.x + view.width);
        EXPECT_GE(y, view.y);
        EXPECT_LT(y, view.y + view.height);
    }
}

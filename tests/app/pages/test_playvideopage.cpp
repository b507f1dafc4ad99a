/*
 * Tests the play-video screen through the screen fixture. Clicks on grey layout buttons by index,
 * key presses and fixed-length steps drive the app. The tests then read the project's scene and
 * camera tracks, the main viewport and the read-back frame. PlayScreenTest enters the screen with
 * a take loaded and writes a known set of scene and camera changes. PlayFromMainMenuTest starts
 * without the default take and reaches the screen through the main menu. Both share a pixel check
 * that the scene stays inside the main view, and several tests write the frame out as a PNG under
 * "screens".
 */
#include "app/pages/editvideopage.h"
#include "app/pages/playvideopage.h"
#include "app/screenfixture.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/input/keyboard.h"
#include "testsupport/pictureoutput.h"

namespace zmtest {
namespace {

// Layout colours that pick rectangles from the page layout: the tests click grey rectangles as
// buttons and take the first white rectangle as the main view.
const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Indices among the page's grey rectangles; the winding test adds 0 for rewind and 3 for forward.
constexpr int kStopButton = 1, kPlayButton = 2, kFullScreenButton = 4, kBackButton = 5;

// Both ways onto the play screen share the picture check.
class PlayPictureTest : public ScreenTest {
protected:
    // Out of full screen the scene shows only in the main view; around it the screen's own dark
    // background picture stays, whether the screen was entered with a take loaded or opened from
    // the main menu, which loads the take on the way.
    void ExpectBackgroundAroundTheMainView(const PlayVideoPage& shown, const char* picture)
    {
        // The left edge must be above 4 so the strip checked left of the view, x < left - 2, keeps
        // at least three columns.
        const ozmLayoutRect* normal = shown.layout.GetRect(kWhite, 0);
        ASSERT_NE(normal, nullptr);
        ASSERT_GT(normal->left, 4);
        // Playing for a few steps puts a drawn scene into the frame before it is read.
        Click(kGrey, kPlayButton);
        Step(5);
        // The frame as the last step drew it: a frame drawn again without an input pass
        // would hide what that pass left behind.
        int width = 0, height = 0;
        const std::vector<uint8_t> frame = ReadFrame(width, height);
        ASSERT_NE(app->engine.Device(), nullptr);
        EXPECT_TRUE(WritePng(OutputPath(picture, "screens"), frame.data(), width, height, 1));
        // Sums R, G and B of one 4-byte pixel, giving 0 to 765; 150 counts as lit.
        const auto brightness = [&](int x, int y) {
            const uint8_t* p = &frame[(static_cast<size_t>(y) * width + x) * 4];
            return p[0] + p[1] + p[2];
        };
        // The strip left of the main view, over its rows, and the main view itself.
        int brightOutside = 0, brightInside = 0;
        // Both inner loops stay 2 pixels clear of the view's left edge, and the inner one also of
        // its right edge, so the edge columns fall in neither count.
        for (int y = normal->top; y <= normal->bottom; ++y) {
            for (int x = 0; x < normal->left - 2; ++x)
                brightOutside += brightness(x, y) > 150 ? 1 : 0;
            for (int x = normal->left + 2; x < normal->right - 2; ++x)
                brightInside += brightness(x, y) > 150 ? 1 : 0;
        }
        EXPECT_GT(brightInside, 0) << picture << ": the scene shows in the main view";
        EXPECT_EQ(brightOutside, 0) << picture << ": no scene outside the main view";
    }
};

class PlayScreenTest : public PlayPictureTest {
protected:
    void SetUp() override
    {
        PlayPictureTest::SetUp();
        // Stops here if the fixture's own setup failed, so a missing app is not used.
        if (HasFatalFailure())
            return;
        project = &app->project;
        // The take below switches among scenes 0, 1 and 2.
        ASSERT_GE(project->sceneCount, 3);
        // A take: scene 1 with cameras 0 then 3, scene 2 from 2 s with camera 1, scene 3 from
        // 4 s with camera 4, back to scene 1 at 6 s.
        Enter(kPlayVideoPage);
        page = CurrentAs<PlayVideoPage>();
        ASSERT_NE(page, nullptr);
        const float length = SongLength();
        ASSERT_GT(length, 10.0f);
        // Turns seconds into a position on a 0 to 1000000 scale of the song; with a 20 s song, 2 s
        // gives 100000. The song must be over 10 s so every change and the 6.5 s case fall inside
        // it.
        const auto at = [length](float s) { return static_cast<int32_t>(s / length * 1000000.0f); };
        // Clears every track so only the changes written below are played.
        for (int32_t i = 0; i < project->sceneCount; ++i)
            project->GetCameraTrack(i).Reset();
        project->sceneTrack.Reset();
        project->sceneTrack.Insert(at(2.0f), 1);
        project->sceneTrack.Insert(at(4.0f), 2);
        project->sceneTrack.Insert(at(6.0f), 0);
        // Scene 0 shows camera 0 until 1 s, then camera 3. Scenes 1 and 2 get cameras 1 and 4 from
        // their start.
        project->GetCameraTrack(0).InsertExact(at(1.0f), 3);
        project->GetCameraTrack(1).InsertExact(0, 1);
        project->GetCameraTrack(2).InsertExact(0, 4);
    }

    // The main view is the engine viewport whose index the page keeps.
    ozmViewport& MainView() { return app->engine.viewportSet.viewports[page->viewport]; }

    VideoProject* project = nullptr;
    PlayVideoPage* page = nullptr;
};

TEST_F(PlayScreenTest, PlaybackFollowsTheRecordedTracks)
{
    Click(kGrey, kPlayButton);
    struct Case {
        float seconds;
        int scene;
        int camera;
    };
    // Traced against the take: at 0.5 s camera 0 has not yet changed; at 1.5 s scene 0 is on
    // camera 3; at 2.5 s scene 1 with camera 1; at 4.5 s scene 2 with camera 4; at 6.5 s scene 0
    // again, whose track still gives camera 3.
    const Case cases[] = {{0.5f, 0, 0}, {1.5f, 0, 3}, {2.5f, 1, 1}, {4.5f, 2, 4}, {6.5f, 0, 3}};
    for (const Case& c : cases) {
        PlayUntil(c.seconds);
        // One more step after reaching the time lets the page apply the tracks to the view before
        // the check.
        Step();
        EXPECT_EQ(project->currentScene, c.scene) << "at " << c.seconds << " s";
        EXPECT_EQ(MainView().camera, c.camera) << "at " << c.seconds << " s";
        EXPECT_EQ(page->mainViewCamera, c.camera);
    }
    EXPECT_EQ(project->sceneTrack.Count(), 4) << "playing back writes nothing";
    // F keys do nothing here.
    Key(platform::VK_F1 + 1);
    // The scene is already 0 after the last case, so this checks that F2 did not switch away, and
    // the count that nothing was recorded.
    EXPECT_EQ(project->currentScene, 0);
    EXPECT_EQ(project->sceneTrack.Count(), 4);
    Click(kGrey, kStopButton);
    const float at = SongSeconds();
    Step(5);
    // Stop freezes the song position: five steps later it is unchanged.
    EXPECT_FLOAT_EQ(SongSeconds(), at);
}

TEST_F(PlayScreenTest, NormalViewKeepsTheBackgroundAroundTheMainView)
{
    ExpectBackgroundAroundTheMainView(*page, "play_normal.png");
}

class PlayFromMainMenuTest : public PlayPictureTest {
protected:
    void SetUp() override
    {
        loadDefaultTake = false;
        PlayPictureTest::SetUp();
    }
};

TEST_F(PlayFromMainMenuTest, NormalViewKeepsTheBackgroundAroundTheMainView)
{
    ASSERT_EQ(app->current, app->pages[kMainMenuPage]);
    Click(kGrey, 0);
    ASSERT_EQ(app->current, app->pages[kPlayVideoPage]) << "Play video opens the play screen";
    const auto* page = CurrentAs<PlayVideoPage>();
    ASSERT_NE(page, nullptr);
    ExpectBackgroundAroundTheMainView(*page, "play_from_menu.png");
}

TEST_F(PlayScreenTest, FullScreenCoversTheBackBufferAndEscapeReturnsThenGoesBack)
{
    // Set so the second Escape has a known page to go back to.
    page->cameFrom = PlayVideoPage::kFromSave;
    // Taken before full screen so the restored viewport can be compared with it.
    const ozmLayoutRect* normal = page->layout.GetRect(kWhite, 0);
    ASSERT_NE(normal, nullptr);
    Click(kGrey, kFullScreenButton);
    ASSERT_TRUE(page->fullScreen);
    EXPECT_TRUE(page->started) << "full screen starts the take";
    EXPECT_EQ(MainView().x, 0);
    EXPECT_EQ(MainView().y, 0);
    EXPECT_EQ(MainView().width, app->engine.backBufferWidth);
    EXPECT_EQ(MainView().height, app->engine.backBufferHeight);
    Step(5);
    EXPECT_GT(SongSeconds(), 0.0f) << "the take plays";

    int width = 0, height = 0;
    std::vector<uint8_t> frame = ReadFrame(width, height);
    EXPECT_TRUE(WritePng(OutputPath("play_fullscreen.png", "screens"), frame.data(), width, height, 1));
    // The corners belong to the 3D view now, not to the page's background.
    int lit = 0;
    // A 40 by 40 square in the bottom-left corner; any pixel with an RGB sum over 30 counts as
    // scene.
    for (int y = height - 40; y < height; ++y)
        for (int x = 0; x < 40; ++x) {
            const uint8_t* p = &frame[(static_cast<size_t>(y) * width + x) * 4];
            lit += p[0] + p[1] + p[2] > 30 ? 1 : 0;
        }
    EXPECT_GT(lit, 0) << "the scene reaches the bottom-left corner";
    // The last row and column are the view's too.
    const uint8_t* last = &frame[(static_cast<size_t>(height - 1) * width + width - 1) * 4];
    EXPECT_GT(last[0] + last[1] + last[2], 30) << "the scene reaches the bottom-right pixel";

    Key(platform::VK_ESCAPE);
    EXPECT_FALSE(page->fullScreen);
    EXPECT_EQ(app->current, app->pages[kPlayVideoPage]) << "the first Escape stays";
    EXPECT_EQ(MainView().x, normal->left);
    EXPECT_EQ(MainView().y, normal->top);
    // Rect edges are inclusive: left 10 and right 109 give a width of 100.
    EXPECT_EQ(MainView().width, normal->right - normal->left + 1);
    EXPECT_EQ(MainView().height, normal->bottom - normal->top + 1);
    Key(platform::VK_ESCAPE);
    EXPECT_EQ(app->current, app->pages[kSaveVideoPage]) << "the second goes back";
}

TEST_F(PlayScreenTest, EndOfSongRewindsAndWaits)
{
    Click(kGrey, kFullScreenButton);
    ASSERT_TRUE(page->fullScreen);
    page->SeekSongFraction(0.99f);
    Step();
    project->StartPlayback(0.0f);
    PlayUntil(SongLength() * 0.995f);
    // Runs at most 100 steps, stopping as soon as the page reports the take stopped.
    for (int i = 0; i < 100 && page->started; ++i)
        Step();
    EXPECT_FALSE(page->started) << "the end of the song stops the take";
    EXPECT_FALSE(page->fullScreen) << "and leaves full screen";
    EXPECT_FLOAT_EQ(SongSeconds(), 0.0f) << "at the start";
    Step(10);
    EXPECT_FLOAT_EQ(SongSeconds(), 0.0f) << "where it waits";
    Click(kGrey, kPlayButton);
    Step(5);
    EXPECT_GT(SongSeconds(), 0.0f) << "play starts it again from the beginning";
    // Under 1 s after five steps shows playback restarted from the beginning.
    EXPECT_LT(SongSeconds(), 1.0f);
}

TEST_F(PlayScreenTest, BackGoesWhereTheScreenWasOpenedFrom)
{
    struct Case {
        int cameFrom;
        int page;
    };
    // 7 is no known origin and goes to the save page, as kFromSave does.
    const Case cases[] = {{PlayVideoPage::kFromLoad, kLoadVideoPage},
                          {PlayVideoPage::kFromMainMenu, kMainMenuPage},
                          {PlayVideoPage::kFromSave, kSaveVideoPage},
                          {7, kSaveVideoPage}};
    for (const Case& c : cases) {
        // Back leaves the screen, so every case after the first enters it again.
        if (app->current != app->pages[kPlayVideoPage])
            Enter(kPlayVideoPage);
        page->cameFrom = c.cameFrom;
        Click(kGrey, kBackButton);
        EXPECT_EQ(app->current, app->pages[c.page]) << "came from " << c.cameFrom;
    }
}

// An Escape press acts once: the screen entered in the same frame does not see it again.
TEST_F(PlayScreenTest, EscapeActsOnlyOnTheScreenThatSawIt)
{
    // Back from here leads to the edit screen, whose entry runs an input pass at once.
    ozmSceneBase* mainMenu = app->pages[kMainMenuPage];
    // Back from kFromMainMenu now lands on the edit screen. The failure checks are EXPECTs, so the
    // line that puts the menu back still runs.
    app->pages[kMainMenuPage] = app->pages[kEditVideoPage];
    page->cameFrom = PlayVideoPage::kFromMainMenu;
    Key(platform::VK_ESCAPE);
    // Several more steps give any later frame the chance to act on the same Escape.
    Step(3);
    EXPECT_EQ(app->current, app->pages[kEditVideoPage])
        << "the edit screen stays; it does not go on to the hub";
    app->pages[kMainMenuPage] = mainMenu;
}

TEST_F(PlayScreenTest, EscapeHintShowsForFiveSecondsAfterTheMouseMoves)
{
    Click(kGrey, kFullScreenButton);
    ASSERT_TRUE(page->fullScreen);
    project->StopPlayback();
    // The yellow rectangle is where the Escape hint is drawn.
    const ozmLayoutRect* hint = page->layout.GetRect(ozmLayoutColour{1.0f, 1.0f, 0.0f, 1.0f}, 0);
    ASSERT_NE(hint, nullptr);
    // Copies only the R, G and B bytes inside the hint's inclusive bounds.
    const auto region = [&] {
        int width = 0, height = 0;
        const std::vector<uint8_t> frame = ReadFrame(width, height);
        std::vector<uint8_t> out;
        for (int y = hint->top; y <= hint->bottom; ++y)
            for (int x = hint->left; x <= hint->right; ++x)
                for (int c = 0; c < 3; ++c)
                    out.push_back(frame[(static_cast<size_t>(y) * width + x) * 4 + c]);
        return out;
    };
    const std::vector<uint8_t> shown = region();
    // 5000 / kStepMs steps make five seconds, and 5 more give a margin; a 10 ms step gives 505
    // steps.
    Step(5000 / kStepMs + 5);
    const std::vector<uint8_t> rested = region();
    EXPECT_NE(shown, rested) << "the hint goes after five seconds of a still mouse";
    MoveMouse(mouseX + 5, mouseY + 5);
    Step(2);
    // Playback was stopped above so the scene behind the hint stays still and the reshown region
    // can match the first one exactly.
    EXPECT_EQ(region(), shown) << "moving the mouse shows it again";
}

TEST_F(PlayScreenTest, WindingWhileHeldAndNothingWithoutASong)
{
    constexpr int kRewindButton = 0, kForwardButton = 3;
    // Winding moves four song seconds per second held, so each step moves 4 * kStepMs / 1000
    // seconds as a fraction of the song; a 10 ms step on a 20 s song gives 0.002.
    const float perFrame = 4.0f * kStepMs * 0.001f / SongLength();
    struct Case {
        const char* what;
        int button;
        bool song;
        float from;
        float expect;
    };
    const Case cases[] = {{"forward", kForwardButton, true, 0.25f, 0.25f + 9 * perFrame},
                          {"back", kRewindButton, true, 0.5f, 0.5f - 9 * perFrame},
                          {"forward without a song", kForwardButton, false, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        if (c.song)
            project->LoadSong();
        else
            project->StopSong();
        page->SeekSongFraction(c.from);
        // A step lets the seek take effect before the button is pressed.
        Step();
        Press(kGrey, c.button);
        Step(9);
        ReleaseMouse();
        // The tolerance is half a step, so winding one step more or fewer than the nine held
        // fails.
        EXPECT_NEAR(page->GetSongFraction(), c.expect, 0.5f * perFrame) << c.what;
    }
}

} // namespace
} // namespace zmtest

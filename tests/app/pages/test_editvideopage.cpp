/*
 * Tests the edit screen against the demo take. SetUp enters the screen and requires at least three
 * scenes and a song over ten seconds. Each test then drives the screen through the fixture's
 * clicks, presses, taps, keys and frame steps. It reads back the project's scene and camera
 * tracks, the song position, the time readout's sprites and pixels of the rendered frame. Track
 * times are millionths of the song, so song seconds go through TrackTime before being compared.
 */
#include "app/pages/editvideopage.h"
#include "app/screenfixture.h"
#include "engine/core/ozmcamera.h"
#include "platform/input/keyboard.h"
#include "testsupport/pictureoutput.h"

#include <cmath>

namespace zmtest {
namespace {

// Layout key colours that find the screen's regions. Grey holds the transport, scene, back and
// save buttons; cyan the erase-all button; white the main view and previews; yellow the time bar;
// magenta the camera controls.
const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kCyan{0.5f, 1.0f, 1.0f, 1.0f};
const ozmLayoutColour kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const ozmLayoutColour kYellow{1.0f, 1.0f, 0.0f, 1.0f};
const ozmLayoutColour kMagenta{1.0f, 0.0f, 1.0f, 1.0f};

// The edit screen's regions.
constexpr int kScene3Button = 2;
// Indices of grey regions; kScene3Button counts from 0, so region 2 is the third scene's button.
constexpr int kRewindButton = 5, kPlayButton = 6, kRecordButton = 7, kStopButton = 8, kForwardButton = 9;
constexpr int kBackButton = 10, kSaveButton = 11;
constexpr int kTimeBar = 2;
// White region k + 1 is the preview of camera k.
constexpr int kPreviewOfCamera2 = 3;

// Each test starts on the edit screen with `page` and `project` set; a fatal failure in the base
// SetUp skips the rest.
class EditScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        Enter(kEditVideoPage);
        page = CurrentAs<EditVideoPage>();
        ASSERT_NE(page, nullptr);
        project = &app->project;
        ASSERT_GE(project->sceneCount, 3) << "the demo take has at least three scenes";
        ASSERT_GT(SongLength(), 10.0f) << "the demo song lasts more than ten seconds";
    }

    // Song seconds as a track time.
    int32_t TrackTime(float seconds) { return static_cast<int32_t>(seconds / SongLength() * 1000000.0f); }
    // One frame of song in track time.
    int32_t FrameTrackTime() { return TrackTime(kStepMs * 0.001f) + 1; }

    // ASSERT_LT here ends only this helper, so the caller goes on after a missing pair. The time
    // tolerance is two frames of track time.
    void ExpectPair(const SelectTrack& track, int k, float seconds, int value, const char* what)
    {
        ASSERT_LT(k, track.Count()) << what;
        EXPECT_EQ(track.Pair(k).value, value) << what << " pair " << k;
        // The switch lands in the frame that saw the input: within two frames of the time.
        EXPECT_NEAR(track.Pair(k).time, TrackTime(seconds), 2 * FrameTrackTime()) << what << " pair " << k;
    }

    // The pointer comes over the region, then its press and release both arrive before the
    // next frame (a touchpad tap); the screen acts on them a frame later.
    void Tap(const ozmLayoutColour& key, int region)
    {
        // A region that cannot be found fails the helper before any input is sent.
        int x = 0, y = 0;
        ASSERT_TRUE(Centre(key, region, x, y)) << "no region " << region;
        MoveMouse(x, y);
        Step();
        MouseDown(x, y);
        MouseUp();
        Step(2);
    }

    // Set in SetUp; both stay null if the base fixture failed.
    EditVideoPage* page = nullptr;
    VideoProject* project = nullptr;
};

// Adds a scene switch at 0.5 s and a camera switch at 0.7 s on every scene while playing, then
// presses erase all. Each track must shrink to its single start pair (time 0, value 0).
TEST_F(EditScreenTest, EraseAllResetsEveryTrackAndStopsAtTheStart)
{
    Click(kGrey, kPlayButton);
    PlayUntil(1.0f);
    project->sceneTrack.Insert(TrackTime(0.5f), 1);
    for (int32_t i = 0; i < project->sceneCount; ++i)
        project->GetCameraTrack(i).InsertExact(TrackTime(0.7f), 3);
    Click(kCyan, 0);
    const auto expectReset = [](const SelectTrack& track, const char* what) {
        ASSERT_EQ(track.Count(), 1) << what;
        EXPECT_EQ(track.Pair(0).time, 0) << what;
        EXPECT_EQ(track.Pair(0).value, 0) << what;
    };
    expectReset(project->sceneTrack, "scene track");
    for (int32_t i = 0; i < project->sceneCount; ++i)
        expectReset(project->GetCameraTrack(i), "camera track");
    EXPECT_FLOAT_EQ(SongSeconds(), 0.0f) << "erase all seeks to the start";
    Step(5);
    EXPECT_FLOAT_EQ(SongSeconds(), 0.0f) << "and the song stays paused there";
    EXPECT_FALSE(page->Recording());
}

// Records scene switches at 2 s (F2) and 6 s (scene-3 button), plus camera 2 in scene 2 at 4 s.
// The scene track then holds pairs at 0, 2 and 6 s with values 0, 1 and 2.
TEST_F(EditScreenTest, RecordingRoadStoresExactlyTheSwitches)
{
    Click(kCyan, 0);
    ASSERT_EQ(project->currentScene, 0);
    Click(kGrey, kRecordButton);
    EXPECT_TRUE(page->Recording());
    EXPECT_FALSE(page->recordPendingOverwrite) << "nothing recorded after the start";
    PlayUntil(2.0f);
    Key(platform::VK_F1 + 1);
    EXPECT_EQ(project->currentScene, 1) << "F2 shows scene 2";
    // The target is two frames early so the switch lands near 4.0 s.
    PlayUntil(4.0f - 2 * kStepMs * 0.001f);
    // The press lands on the preview of camera 2 two frames on.
    Press(kWhite, kPreviewOfCamera2);
    ReleaseMouse();
    EXPECT_EQ(page->chosenCamera, 2);
    // Aimed two frames early for the same reason, so the button's switch lands at 6.0 s.
    PlayUntil(6.0f - 2 * kStepMs * 0.001f);
    Click(kGrey, kScene3Button);
    EXPECT_EQ(project->currentScene, 2) << "the scene-3 button shows scene 3";
    PlayUntil(6.5f);
    Click(kGrey, kStopButton);
    EXPECT_FALSE(page->Recording());
    const float stoppedAt = SongSeconds();
    Step(10);
    EXPECT_FLOAT_EQ(SongSeconds(), stoppedAt) << "stop pauses the song";

    const SelectTrack& scenes = project->sceneTrack;
    ASSERT_EQ(scenes.Count(), 3);
    ExpectPair(scenes, 0, 0.0f, 0, "scene track");
    ExpectPair(scenes, 1, 2.0f, 1, "scene track");
    ExpectPair(scenes, 2, 6.0f, 2, "scene track");
    // Scene 1 never had a camera picked while recording, so only the start pair exists.
    const SelectTrack& scene1 = project->GetCameraTrack(0);
    ASSERT_EQ(scene1.Count(), 1) << "record put camera 0 at the start of scene 1";
    ExpectPair(scene1, 0, 0.0f, 0, "scene 1 cameras");
    const SelectTrack& scene2 = project->GetCameraTrack(1);
    ASSERT_EQ(scene2.Count(), 2);
    ExpectPair(scene2, 0, 0.0f, 0, "scene 2 cameras");
    ExpectPair(scene2, 1, 4.0f, 2, "scene 2 cameras");
    const SelectTrack& scene3 = project->GetCameraTrack(2);
    EXPECT_EQ(scene3.Count(), 1) << "nothing recorded in scene 3";

    // Two switches closer than 3000 millionths of the song: the second replaces the first.
    Click(kGrey, kPlayButton);
    PlayUntil(stoppedAt + 0.5f);
    Key(platform::VK_F1 + 3);
    // F4 adds a fourth scene pair with value 3; F1 two frames later must replace it rather than
    // add a fifth.
    const int32_t firstSwitch = scenes.Pair(scenes.Count() - 1).time;
    EXPECT_EQ(scenes.Pair(scenes.Count() - 1).value, 3);
    Key(platform::VK_F1);
    // Two frames of track time must fall under 3000 millionths for the replacement rule to apply.
    ASSERT_LT(TrackTime(2 * kStepMs * 0.001f), 3000) << "the two keys are closer than the rule's distance";
    ASSERT_EQ(scenes.Count(), 4);
    EXPECT_EQ(scenes.Pair(3).value, 0) << "the later switch wins";
    EXPECT_GT(scenes.Pair(3).time, firstSwitch) << "at the later time";
}

// Presses shorter than a frame, as a touchpad tap or a quick key tap delivers them: the press
// and its release both arrive between two frames, and still act once.
TEST_F(EditScreenTest, PressesShorterThanAFrameAct)
{
    // Erase all first, so the scene track starts with its single start pair.
    Click(kCyan, 0);
    Tap(kGrey, kRecordButton);
    ASSERT_TRUE(page->Recording()) << "the tapped record button acted";
    PlayUntil(2.0f);
    // F2 down and up between two frames switches to scene 2, and the switch is recorded.
    platform::InjectKey(platform::VK_F1 + 1, true);
    platform::InjectKey(platform::VK_F1 + 1, false);
    Step(2);
    EXPECT_EQ(project->currentScene, 1) << "the F2 tap shows scene 2";
    const SelectTrack& scenes = project->sceneTrack;
    ASSERT_EQ(scenes.Count(), 2);
    ExpectPair(scenes, 1, 2.0f, 1, "the F2 tap");
    // A tap on the preview of camera 2 picks it, and the pick is recorded.
    Tap(kWhite, kPreviewOfCamera2);
    EXPECT_EQ(page->chosenCamera, 2);
    const SelectTrack& cameras = project->GetCameraTrack(1);
    ASSERT_EQ(cameras.Count(), 2);
    EXPECT_EQ(cameras.Pair(1).value, 2);
    Tap(kGrey, kStopButton);
    EXPECT_FALSE(page->Recording()) << "the tapped stop button acted";
}

// Camera 0's track holds the start pair plus switches at 3 s (camera 4) and 5 s (camera 1). Record
// starts at 1 s with camera 2 picked, so a pair already lies after the position.
TEST_F(EditScreenTest, RecordingOverOldMaterialReplacesTheCamerasItPasses)
{
    Click(kCyan, 0);
    SelectTrack& cameras = project->GetCameraTrack(0);
    cameras.InsertExact(TrackTime(3.0f), 4);
    cameras.InsertExact(TrackTime(5.0f), 1);
    // Pick camera 2 while stopped, then record from 1 s.
    page->SeekSongFraction(1.0f / SongLength());
    Step();
    Click(kWhite, kPreviewOfCamera2);
    EXPECT_EQ(page->chosenCamera, 2);
    Click(kGrey, kRecordButton);
    // Stop at 4 s removes the 3 s pair, leaves three pairs and keeps the 5 s pair untouched.
    EXPECT_TRUE(page->recordPendingOverwrite) << "recorded cameras lie after the position";
    PlayUntil(4.0f);
    Click(kGrey, kStopButton);
    // The camera at 3 s became the chosen one and merged into the record press's pair; the
    // song never reached the one at 5 s.
    ASSERT_EQ(cameras.Count(), 3);
    ExpectPair(cameras, 0, 0.0f, 0, "the start");
    ExpectPair(cameras, 1, 1.0f, 2, "the record press");
    ExpectPair(cameras, 2, 5.0f, 1, "the switch the song did not reach");
}

TEST_F(EditScreenTest, SceneButtonOfTheSceneInEffectAddsNoPair)
{
    Click(kCyan, 0);
    // At 3 s the scene track's only pair is its start pair with scene 0.
    page->SeekSongFraction(3.0f / SongLength());
    Step();
    Click(kGrey, 0);
    EXPECT_EQ(project->sceneTrack.Count(), 1) << "scene 1 is already in effect";
    EXPECT_EQ(project->currentScene, 0);
}

TEST_F(EditScreenTest, SceneKeysAndButtonsForScenesNotLoadedDoNothing)
{
    Click(kCyan, 0);
    const int32_t loaded = project->sceneCount;
    // Claims only two scenes are loaded, so F3 and the scene-3 button point past them. The real
    // count is restored at the end.
    project->sceneCount = 2;
    page->SeekSongFraction(3.0f / SongLength());
    Step();
    Key(platform::VK_F1 + 2);
    Click(kGrey, kScene3Button);
    EXPECT_EQ(project->currentScene, 0);
    EXPECT_EQ(project->sceneTrack.Count(), 1);
    project->sceneCount = loaded;
}

// Camera track: start, camera 3 at 1 s, camera 1 at 3 s. The main viewport's camera shows the
// track's value.
TEST_F(EditScreenTest, TheMainViewFollowsTheCameraTrackUntilAPreviewIsPicked)
{
    Click(kCyan, 0);
    SelectTrack& cameras = project->GetCameraTrack(0);
    cameras.InsertExact(TrackTime(1.0f), 3);
    cameras.InsertExact(TrackTime(3.0f), 1);
    ozmViewport& main = app->engine.viewportSet.viewports[page->viewport];
    Click(kGrey, kPlayButton);
    PlayUntil(1.2f);
    EXPECT_EQ(main.camera, 3);
    Click(kWhite, kPreviewOfCamera2);
    EXPECT_EQ(main.camera, 2) << "the picked preview shows while not recording";
    PlayUntil(3.2f);
    EXPECT_EQ(main.camera, 1) << "until the track's next switch";
    // Start pair plus the two inserted switches.
    EXPECT_EQ(cameras.Count(), 3) << "picking while not recording writes nothing";
}

// Each readout holds eight digit sprites laid out as MM:SS:HH. Glyph 10, at positions 2 and 5 in
// every case, is the separator. The cases expect clamping to 0 below zero and to 60:00:00 from
// 360000 hundredths up; for example 5999 shows 00:59:99 and 6000 shows 01:00:00.
TEST_F(EditScreenTest, ReadoutShowsMinutesSecondsAndHundredthsOnTheDigitSprites)
{
    struct Case {
        int hundredths;
        int glyphs[8];
    };
    const Case cases[] = {
        {0, {0, 0, 10, 0, 0, 10, 0, 0}},       {5999, {0, 0, 10, 5, 9, 10, 9, 9}},
        {6000, {0, 1, 10, 0, 0, 10, 0, 0}},    {359999, {5, 9, 10, 5, 9, 10, 9, 9}},
        {360000, {6, 0, 10, 0, 0, 10, 0, 0}},  {360001, {6, 0, 10, 0, 0, 10, 0, 0}},
        {9000000, {6, 0, 10, 0, 0, 10, 0, 0}}, {-5, {0, 0, 10, 0, 0, 10, 0, 0}},
    };
    for (const Case& c : cases) {
        page->ShowTime(0, c.hundredths);
        for (int p = 0; p < 8; ++p) {
            const ImageWidget& digit = page->readouts[0][p];
            ASSERT_TRUE(digit.HasSprite()) << "digit " << p;
            const float u0 = digit.sprite->vertices[0].u, u1 = digit.sprite->vertices[2].u;
            // The expected u0 is (glyph + 0.25) / 11. For glyph 5, u0 = 5.25 / 11 ≈ 0.477, and
            // 0.477 × 11 − 0.25 rounds back to 5.
            const int glyph = static_cast<int>(std::lround(u0 * 11.0f - 0.25f));
            EXPECT_EQ(glyph, c.glyphs[p]) << c.hundredths << " digit " << p;
            // Each sprite spans half of one eleventh of the texture's width, and from v 0.125 to v
            // 0.875.
            EXPECT_NEAR(u1 - u0, 0.5f / 11.0f, 1e-6f);
            EXPECT_FLOAT_EQ(digit.sprite->vertices[1].v, 0.125f);
            EXPECT_FLOAT_EQ(digit.sprite->vertices[0].v, 0.875f);
        }
    }
    // The clock drives the readout: 2.5 s of song show 00:02:50 (within a frame).
    Click(kGrey, kPlayButton);
    PlayUntil(2.5f);
    Step();
    // Digit 4 is the seconds' units: 2.5 s shows 2 there.
    const float u = page->readouts[0][4].sprite->vertices[0].u;
    EXPECT_EQ(static_cast<int>(std::lround(u * 11.0f - 0.25f)), 2);
}

// Drags the thumb in ten steps to 40 pixels past the bar's right end. The fraction must stop near
// 0.9975 rather than run past it. A second drag to the track's middle lands within 0.05 of half
// the song.
TEST_F(EditScreenTest, DraggingTheTimeBarSeeksAndLeavesTheSongPaused)
{
    Click(kGrey, kPlayButton);
    PlayUntil(1.0f);
    int x = 0, y = 0;
    ASSERT_TRUE(Centre(kYellow, kTimeBar, x, y));
    const ozmLayoutRect* bar = page->layout.GetRect(kYellow, kTimeBar);
    // Drag the thumb from where it stands to the right end and beyond.
    const float thumbX =
        page->timeBar.thumb.left + (page->timeBar.thumb.right - page->timeBar.thumb.left) / 2.0f;
    MoveMouse(static_cast<int>(thumbX), y);
    Step();
    MouseDown(mouseX, mouseY);
    Step();
    // Step k of 10 covers k tenths of the distance from the thumb to 40 pixels past the right end.
    for (int k = 1; k <= 10; ++k) {
        MoveMouse(static_cast<int>(thumbX) + (bar->right + 40 - static_cast<int>(thumbX)) * k / 10, y);
        Step();
    }
    EXPECT_NEAR(page->GetSongFraction(), 0.9975f, 0.0005f) << "the far right seeks to 0.9975 of the song";
    ReleaseMouse();
    const float at = SongSeconds();
    Step(10);
    EXPECT_FLOAT_EQ(SongSeconds(), at) << "the song stays paused after the drag";
    EXPECT_FALSE(page->Recording());

    // Halfway along the bar.
    MoveMouse(static_cast<int>(page->timeBar.thumb.left + page->timeBar.thumb.right) / 2, y);
    Step();
    MouseDown(mouseX, mouseY);
    Step();
    const int track0 = page->timeBar.track.left, track1 = page->timeBar.track.right;
    MoveMouse((track0 + track1) / 2, y);
    Step(3);
    ReleaseMouse();
    // The song's position and the bar's own fraction agree to 0.003 after the release.
    EXPECT_NEAR(page->GetSongFraction(), page->timeBar.GetFraction(), 0.003f);
    EXPECT_NEAR(page->GetSongFraction(), 0.5f, 0.05f);
}

// Camera switches at 250000 and 750000 millionths, plus the start pairs at 0, should each draw a
// one-pixel red mark above the bar at t × span from its left edge.
TEST_F(EditScreenTest, SwitchMarksStandAtTheSwitchTimesOnTheBar)
{
    Click(kCyan, 0);
    project->GetCameraTrack(0).InsertExact(250000, 2);
    project->GetCameraTrack(1).InsertExact(750000, 1);
    Step(); // the marks of the new switches are drawn with the next frame
    int width = 0, height = 0;
    const std::vector<uint8_t> frame = ReadFrame(width, height);
    const ozmWidgetRect bar{page->timeBar.track.left, page->timeBar.track.right, page->timeBar.track.top,
                            page->timeBar.track.bottom};
    const int span = bar.right - bar.left + 1;
    // Pixel of fraction t. For example, with span 401, 0.25 gives 100 pixels from the left. The
    // small added epsilon keeps 0.25 from rounding down a pixel.
    const auto markX = [&](float t) { return static_cast<int>((t + 0.000001f) * span) + bar.left; };
    const auto isMark = [&](int x, int y) {
        // Frames are BGRA, so p[2] is red. The mark's red is strong, with green and blue both
        // between 40 and 100.
        const uint8_t* p = &frame[(static_cast<size_t>(y) * width + x) * 4];
        return p[2] > 200 && p[1] > 40 && p[1] < 100 && p[0] > 40 && p[0] < 100;
    };
    // Above the bar, where nothing else is drawn in red.
    const int y = bar.top - 4;
    for (float t : {0.0f, 0.25f, 0.75f}) {
        EXPECT_TRUE(isMark(markX(t), y)) << "a mark at " << t;
        EXPECT_FALSE(isMark(markX(t) + 3, y)) << "only one pixel wide at " << t;
    }
    EXPECT_FALSE(isMark(markX(0.5f), y)) << "no mark where nothing switches";
}

// Winding from a start fraction for a number of frames moves frames − 1 steps of perFrame, clamped
// to [0, 1]. For example, forward from 0.25 over 10 frames ends at 0.25 + 9 × perFrame. Without a
// song the fraction stays put and must not be NaN.
TEST_F(EditScreenTest, WindingTable)
{
    struct Case {
        const char* what;
        float from;
        int button;
        int frames;
        bool song;
        float expect;
    };
    const float length = SongLength();
    // A wind moves 4 x 40 ms of song per frame after its first frame.
    const float perFrame = 4.0f * kStepMs * 0.001f / length;
    const Case cases[] = {
        {"forward", 0.25f, kForwardButton, 10, true, 0.25f + 9 * perFrame},
        {"back", 0.5f, kRewindButton, 10, true, 0.5f - 9 * perFrame},
        {"forward at the end", 1.0f, kForwardButton, 5, true, 1.0f},
        {"back at the start", 0.0f, kRewindButton, 5, true, 0.0f},
        {"forward past the end", 1.0f - 2 * perFrame, kForwardButton, 10, true, 1.0f},
        {"back past the start", 2 * perFrame, kRewindButton, 10, true, 0.0f},
        {"forward without a song", 0.0f, kForwardButton, 10, false, 0.0f},
        {"back without a song", 0.0f, kRewindButton, 10, false, 0.0f},
    };
    for (const Case& c : cases) {
        if (!c.song)
            project->StopSong();
        else
            project->LoadSong();
        // With no song the page's length is forced to 0 so the no-song path runs.
        page->songLength = c.song ? length : 0.0f;
        page->SeekSongFraction(c.from);
        Step();
        Press(kGrey, c.button);
        // The screen sees the button held from the frame after the press: that frame starts
        // the wind, each later one steps it, the release is seen a frame after it happens.
        Step(c.frames - 1);
        ReleaseMouse();
        const float f = page->GetSongFraction();
        EXPECT_FALSE(std::isnan(f)) << c.what;
        // Half a frame's step of tolerance.
        EXPECT_NEAR(f, c.expect, 0.5f * perFrame) << c.what;
        EXPECT_FALSE(page->Recording()) << c.what;
        Step(3);
        EXPECT_FLOAT_EQ(page->GetSongFraction(), f) << c.what << ": winding ends on release";
    }
}

TEST_F(EditScreenTest, CameraControlsMoveTurnZoomAndReset)
{
    // The camera shown in the page's main viewport.
    ozmCamera* camera = page->GetCamera(app->engine.viewportSet.viewports[page->viewport].camera);
    ASSERT_NE(camera, nullptr);
    // Updates the camera for the page's viewport first, so the matrix reflects the latest control
    // input.
    const auto view = [&] {
        camera->Update(page->viewport);
        return camera->viewMatrix;
    };
    // Element-wise match within 1e-3.
    const auto same = [](const ozmMatrix& a, const ozmMatrix& b) {
        for (int i = 0; i < 16; ++i)
            if (std::fabs(a.m[i] - b.m[i]) > 1e-3f)
                return false;
        return true;
    };
    const ozmMatrix start = view();
    const float zoom = camera->settings.zoom;
    int x = 0, y = 0;
    ASSERT_TRUE(Centre(kWhite, 0, x, y));

    // Move: the right arrow, then a small drag in the view.
    Click(kMagenta, 0);
    EXPECT_EQ(page->mode, CameraControls::kMove);
    Click(kMagenta, 6);
    const ozmMatrix moved = view();
    EXPECT_FALSE(same(moved, start)) << "the right arrow moves the camera";
    // m[12] changes by the x move; the right arrow moves 100 units.
    EXPECT_NEAR(moved.m[12] - start.m[12], 100.0f, 1.0f) << "by 100 units along x";
    MoveMouse(x, y);
    Step();
    MouseDown(x, y);
    Step();
    MoveMouse(x + 4, y);
    Step();
    ReleaseMouse();
    const ozmMatrix dragged = view();
    EXPECT_FALSE(same(dragged, moved)) << "a drag moves the camera";
    // A drag across the whole view in one frame (about 2000 units) loses every performer: undone.
    const ozmLayoutRect* mainView = page->layout.GetRect(kWhite, 0);
    MoveMouse(mainView->left + 2, y);
    Step();
    MouseDown(mainView->left + 2, y);
    Step();
    const ozmMatrix held = view();
    MoveMouse(mainView->right - 2, y);
    Step();
    EXPECT_TRUE(same(view(), held)) << "the move that loses every actor is undone";
    ReleaseMouse();

    // Rotate by the left arrow and by a drag.
    Click(kMagenta, 1);
    EXPECT_EQ(page->mode, CameraControls::kRotate);
    const ozmMatrix beforeTurn = view();
    Click(kMagenta, 5);
    const ozmMatrix turned = view();
    EXPECT_FALSE(same(turned, beforeTurn)) << "the left arrow turns the camera";
    MoveMouse(x, y);
    Step();
    MouseDown(x, y);
    Step();
    MoveMouse(x + 10, y + 5);
    Step();
    ReleaseMouse();
    EXPECT_FALSE(same(view(), turned)) << "a drag turns the camera";

    // Zoom by the up arrow and by a drag.
    Click(kMagenta, 2);
    EXPECT_EQ(page->mode, CameraControls::kZoom);
    const float z0 = camera->settings.zoom;
    Click(kMagenta, 4);
    // One up-arrow press adds exactly the page's zoomStep.
    EXPECT_NEAR(camera->settings.zoom, z0 + page->zoomStep, 1e-6f);
    MoveMouse(x, y);
    Step();
    MouseDown(x, y);
    Step();
    MoveMouse(x, y + 10);
    Step();
    ReleaseMouse();
    EXPECT_GT(camera->settings.zoom, z0 + page->zoomStep) << "dragging down zooms in";

    // Reset.
    Click(kMagenta, 3);
    EXPECT_EQ(page->mode, CameraControls::kNone);
    EXPECT_FLOAT_EQ(camera->settings.zoom, 1.0f);
    EXPECT_TRUE(same(view(), start)) << "reset restores the view";
    (void)zoom;
}

// Back and Escape must request the hub, and save must request the save screen. The check reads
// page->next, the requested page, not the page shown.
TEST_F(EditScreenTest, BackSaveAndEscapeLeadOn)
{
    struct Case {
        const char* what;
        int button; // -1: Escape
        int page;
    };
    const Case cases[] = {{"back", kBackButton, kRemakeVideoPage},
                          {"save", kSaveButton, kSaveVideoPage},
                          {"escape", -1, kRemakeVideoPage}};
    for (const Case& c : cases) {
        // After the first case the screen has been left, so the shown scene is pointed back at the
        // edit screen and finished for one step.
        if (ozmScene::Current() != app->pages[kEditVideoPage]) {
            // Come back by hand from where the last case led.
            ozmSceneBase* shown = Current();
            shown->next = app->pages[kEditVideoPage];
            shown->finished = 1;
            Step();
        }
        ASSERT_EQ(app->current, app->pages[kEditVideoPage]) << c.what;
        // Cleared so the check sees only this case's request.
        page->next = nullptr;
        if (c.button < 0) {
            // Escape is held for one frame before its release.
            platform::InjectKey(platform::VK_ESCAPE, true);
            Step();
            platform::InjectKey(platform::VK_ESCAPE, false);
        } else {
            Press(kGrey, c.button);
            MouseUp();
            Step();
        }
        Step();
        EXPECT_EQ(page->next, app->pages[c.page]) << c.what;
    }
}

// After 2 s of recording with camera 2 chosen, the main view and all five previews (white regions
// 0–5) must be mostly lit. A red frame must lie one pixel outside the chosen preview only.
TEST_F(EditScreenTest, PictureOfTheScreenWhileRecording)
{
    Click(kWhite, kPreviewOfCamera2);
    Click(kGrey, kRecordButton);
    ASSERT_TRUE(page->Recording());
    // Long enough for every preview to be drawn afresh.
    PlayUntil(2.0f);
    int width = 0, height = 0;
    const std::vector<uint8_t> frame = ReadFrame(width, height);
    ASSERT_TRUE(WritePng(OutputPath("edit_recording.png", "screens"), frame.data(), width, height, 1));
    const auto pixel = [&](int x, int y) { return &frame[(static_cast<size_t>(y) * width + x) * 4]; };
    const auto litShare = [&](const ozmLayoutRect& r) {
        int lit = 0, all = 0;
        // Samples every second pixel, two pixels in from each edge; a pixel counts as lit when its
        // three channels sum above 60.
        for (int y = r.top + 2; y < r.bottom - 2; y += 2)
            for (int x = r.left + 2; x < r.right - 2; x += 2) {
                const uint8_t* p = pixel(x, y);
                lit += p[0] + p[1] + p[2] > 60 ? 1 : 0;
                ++all;
            }
        return static_cast<float>(lit) / static_cast<float>(all);
    };
    for (int k = 0; k <= 5; ++k) {
        const ozmLayoutRect* r = page->layout.GetRect(kWhite, k);
        ASSERT_NE(r, nullptr);
        EXPECT_GT(litShare(*r), 0.3f) << "view " << k << " shows the lit scene";
    }
    // The red recording frame one pixel outside the chosen preview, and none around the others.
    const auto isRed = [&](int x, int y) {
        const uint8_t* p = pixel(x, y);
        return p[2] > 200 && p[1] < 100 && p[0] < 100;
    };
    const ozmLayoutRect* chosen = page->layout.GetRect(kWhite, kPreviewOfCamera2);
    const int midX = (chosen->left + chosen->right) / 2, midY = (chosen->top + chosen->bottom) / 2;
    EXPECT_TRUE(isRed(midX, chosen->top - 1));
    EXPECT_TRUE(isRed(midX, chosen->bottom + 1));
    EXPECT_TRUE(isRed(chosen->left - 1, midY));
    EXPECT_TRUE(isRed(chosen->right + 1, midY));
    const ozmLayoutRect* other = page->layout.GetRect(kWhite, kPreviewOfCamera2 + 1);
    // The next preview's top edge carries no frame.
    EXPECT_FALSE(isRed((other->left + other->right) / 2, other->top - 1));
}

// With the song stopped the player reports no position, and the transport counts real frames
// instead.
TEST_F(EditScreenTest, WithoutASongPositionTheClockKeepsRealTimeInHundredths)
{
    project->StopSong();
    float seconds = 0.0f, fraction = 0.0f;
    ASSERT_FALSE(app->music.GetPosition(seconds, fraction)) << "no song reports a position";
    const float before = project->transport.Hundredths();
    Step(50);
    // 50 frames of 40 ms: two seconds, counted in hundredths.
    EXPECT_NEAR(project->transport.Hundredths() - before, 200.0f, 1.0f);
    Step();
    const int shown = static_cast<int>(project->transport.Hundredths());
    const auto glyph = [&](int p) {
        return static_cast<int>(std::lround(page->readouts[0][p].sprite->vertices[0].u * 11.0f - 0.25f));
    };
    // Digits 3 and 4 are the seconds' tens and units. For example, 250 hundredths gives 2 s, shown
    // as digits 0 and 2.
    EXPECT_EQ(glyph(3) * 10 + glyph(4), shown / 100 % 60) << "the readout shows the seconds";
}

} // namespace
} // namespace zmtest

// The video project on made-up locations and a song on a hand-driven clock: the scene rule
// with F1..F4, the looped animation time, the song fraction in both clock modes, the song
// file lookup, the scene presets and loading a take behind the busy cursor.
#include "app/project/songprojectfixture.h"

#include "app/files/findmusicfile.h"
#include "app/project/videoproject.h"
#include "app/sound/musicplayer.h"
#include "engine/core/ozmerror.h"
#include "engine/core/ozmfile.h"
#include "engine/core/ozmframe.h"
#include "engine/load/ozmloader.h"
#include "engine/render/mesh/ozmlight.h"
#include "engine/shell/ozmengine.h"
#include "platform/media/audiooutput.h"
#include "platform/media/mediacontrol.h"
#include "platform/window/window.h"
#include "testsupport/songfiles.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

using namespace zmtest;
namespace fs = std::filesystem;

namespace {

class VideoProjectTest : public SongProjectTest {
protected:
    // Takes are kept under the temporary folder, so no test writes outside it.
    void SetUp() override
    {
        SongProjectTest::SetUp();
        project->takeFolder = (dir.Path() / "takes").string();
    }
    void TearDown() override
    {
        // Scenes are released first, and only if a project was made, before the base fixture tears
        // down.
        if (project)
            project->ReleaseScenes();
        SongProjectTest::TearDown();
    }
};

// Keeps the engine's reports.
class ReportRecorder : public ozmEngineErrorHandler {
public:
    std::vector<std::string> messages;
    void DebugOutput(const char* text) override
    {
        // Keeps a line only when it equals LastMessage(); the test later counts reports by their
        // text.
        if (text == LastMessage())
            messages.emplace_back(text);
    }

protected:
    // Does nothing, so a report never opens a message box during a test.
    void ShowMessageBox(const char*) override {}
};

// One mark at the origin, enough for a location to load.
LocationSpec OneMark()
{
    LocationSpec spec;
    spec.marks.push_back(MarkSpec{"one", ozmVector3(0.0f, 0.0f, 0.0f)});
    return spec;
}

std::vector<SelectPair> Pairs(const SelectTrack& track)
{
    std::vector<SelectPair> pairs;
    for (int32_t i = 0; i < track.Count(); ++i)
        pairs.push_back(track.Pair(i));
    return pairs;
}

} // namespace

TEST_F(VideoProjectTest, SceneSelectionFollowsTheTrackAndTheKeys)
{
    PlaySongAt(5000); // fraction 0.5: t = 500000
    ASSERT_NEAR(project->GetSongFraction(), 0.5f, 1e-4f);
    struct Case {
        const char* what;
        std::vector<SelectPair> track;
        bool playing, recording;
        std::vector<int> keys;
        int startScene;
        int expectScene;
        std::vector<SelectPair> expectTrack; // empty: unchanged
    };
    const std::vector<SelectPair> twoScenes{{0, 0}, {400000, 2}};
    // "playing" sets followSceneTrack and "recording" sets sceneSwitching. With F2 and F4 held
    // together (indexes 1 and 3), scene 3 is chosen. Keys are ignored while not recording. Track
    // values outside 0..3 leave the start scene. An empty track records the kept scene at t even
    // without recording.
    const Case cases[] = {
        {"the pair in effect picks scene 2", twoScenes, true, false, {}, 0, 2, {}},
        {"not playing keeps the scene", twoScenes, false, false, {}, 1, 1, {}},
        {"F2 and F4 together choose scene 3, recorded at t",
         {{0, 0}},
         true,
         true,
         {1, 3},
         0,
         3,
         {{0, 0}, {500000, 3}}},
        {"F1 on the scene in effect records nothing", {{0, 0}}, true, true, {0}, 0, 0, {}},
        {"keys do nothing while not recording", {{0, 0}}, true, false, {2}, 0, 0, {}},
        {"a track value of 7 is ignored", {{0, 7}}, true, false, {}, 1, 1, {}},
        {"a track value of -1 is ignored", {{0, -1}}, true, false, {}, 2, 2, {}},
        {"an empty track keeps the scene and records it at t", {}, true, false, {}, 3, 3, {{500000, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        project->sceneCount = 4;
        project->sceneTrack.Clear();
        for (const SelectPair& p : c.track)
            project->sceneTrack.InsertExact(p.time, p.value);
        // Read before the update, to be the expectation when a case expects no change.
        const auto before = Pairs(project->sceneTrack);
        project->currentScene = c.startScene;
        project->transport.followSceneTrack = c.playing;
        project->transport.sceneSwitching = c.recording;
        PressOnly(c.keys);
        project->UpdateSceneSelection();
        EXPECT_EQ(project->currentScene, c.expectScene);
        const auto after = Pairs(project->sceneTrack);
        const auto& expect = c.expectTrack.empty() ? before : c.expectTrack;
        // Sizes are asserted first, so the element loop cannot index past the shorter list.
        ASSERT_EQ(after.size(), expect.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].time, expect[i].time);
            EXPECT_EQ(after[i].value, expect[i].value);
        }
    }
    // Releases every key so later tests start with none held.
    PressOnly({});
}

TEST_F(VideoProjectTest, SceneKeysForScenesNotLoadedDoNothing)
{
    PlaySongAt(5000);
    project->sceneCount = 2;
    project->sceneTrack.InsertExact(0, 0);
    project->transport.sceneSwitching = true;
    // Key index 3 asks for scene 3, but only scenes 0 and 1 are loaded.
    PressOnly({3});
    project->UpdateSceneSelection();
    EXPECT_EQ(project->currentScene, 0);
    EXPECT_EQ(project->sceneTrack.Count(), 1) << "nothing is recorded for a scene that is not there";
    PressOnly({});
}

TEST_F(VideoProjectTest, SongFractionInBothClockModes)
{
    // No song at all: 0 in both modes.
    EXPECT_EQ(project->GetSongFraction(), 0.0f);
    // An export at 5 s still gives 0 while the song's length is 0.
    project->transport.StartExport(5.0);
    EXPECT_EQ(project->GetSongFraction(), 0.0f) << "a song length of 0 gives 0";

    project->transport.EndExport();
    PlaySongAt(2500);
    EXPECT_NEAR(project->GetSongFraction(), 0.25f, 1e-4f);
    // During an export the clock counts seconds against the song's length.
    project->transport.StartExport(0.0);
    const struct {
        float time, fraction;
    } cases[] = {{0.0f, 0.0f}, {2.5f, 0.25f}, {7.5f, 0.75f}, {10.0f, 1.0f}, {50.0f, 1.0f}};
    for (const auto& c : cases) {
        project->transport.SetExportTime(c.time);
        EXPECT_NEAR(project->GetSongFraction(), c.fraction, 1e-5f) << c.time;
    }
}

TEST_F(VideoProjectTest, AnimationTimeLoopsOverTheClipForAnyTime)
{
    WriteLocation("loc", OneMark());
    VideoScene& scene = project->scenes[0];
    ASSERT_TRUE(scene.Load("loc"));
    project->sceneCount = 1;
    scene.startTime = 0.0f;
    // A 10 s span: any time is taken modulo 10, so 25 poses at 5, 41 at 1, 10 and 180 at 0, and
    // 95.5 at 5.5.
    scene.endTime = 10.0f;
    ozmFrame* top = scene.GetTopFrame();
    ASSERT_NE(top, nullptr);
    const ozmAnimParams* clip = scene.model->GetClip(scene.model->currentClip[0]);
    ASSERT_NE(clip, nullptr);
    const struct {
        float t, posed;
    } cases[] = {{25.0f, 5.0f}, {10.0f, 0.0f}, {41.0f, 1.0f}, {180.0f, 0.0f}, {3.5f, 3.5f}, {95.5f, 5.5f}};
    for (const auto& c : cases) {
        project->SetAnimationTime(c.t);
        // The posed seconds are turned into frames at the clip's fps, counted from the clip's
        // rangeStart.
        EXPECT_NEAR(top->time, c.posed * clip->fps + clip->rangeStart, 1e-2f) << c.t;
    }
}

TEST(FindMusicFile, PrefersWavThenMp3ThenSnd)
{
    TempDir dir;
    const fs::path previous = fs::current_path();
    // Runs in the temporary folder so the relative "sounds/" paths resolve there; the previous
    // folder is restored at the end.
    fs::current_path(dir.Path());
    fs::create_directories("sounds");
    auto touch = [](const char* name) { std::ofstream(name) << "x"; };
    // Index 3 gives the file number 04. With no file present, the .snd name is still returned.
    EXPECT_EQ(FindMusicFile(3).path, "sounds/music04.snd") << "kept although it does not exist";
    touch("sounds/music04.snd");
    touch("sounds/music04.mp3");
    // With .snd and .mp3 both present, .mp3 wins; adding .wav then wins over both.
    EXPECT_EQ(FindMusicFile(3).path, "sounds/music04.mp3");
    touch("sounds/music04.wav");
    EXPECT_EQ(FindMusicFile(3).path, "sounds/music04.wav");
    const MusicFile high = FindMusicFile(150);
    // An index above 99 is clamped to 99, whose file is numbered 100.
    EXPECT_EQ(high.songIndex, 99);
    EXPECT_EQ(high.path, "sounds/music100.snd");
    touch("sounds/music100.mp3");
    EXPECT_EQ(FindMusicFile(150).path, "sounds/music100.mp3");
    // Restored so later tests see the original working folder; the EXPECTs above do not abort, so
    // this line always runs.
    fs::current_path(previous);
}

TEST_F(VideoProjectTest, SongOperationsNeedTheFileAndStopTwice)
{
    // With no song file, PlaySong opens nothing in the music player.
    project->PlaySong();
    EXPECT_EQ(music->Current(), nullptr) << "no song file: nothing opens";
    PlaySongAt(1000);
    ASSERT_NE(music->Current(), nullptr);
    EXPECT_TRUE(music->Current()->playing);
    project->PauseSong();
    EXPECT_TRUE(music->Current()->paused);
    project->StopSong();
    // A second StopSong on a stopped song must be harmless; the fraction then reads 0.
    project->StopSong();
    EXPECT_EQ(project->GetSongFraction(), 0.0f);
    project->LoadSong();
    ASSERT_NE(music->Current(), nullptr);
    EXPECT_FALSE(music->Current()->playing) << "loading opens without playing";
}

TEST_F(VideoProjectTest, PresetsAreAppliedOnASceneSwitch)
{
    LocationSpec spec = OneMark();
    // Eight lights per location, so each preset has lights to remove.
    spec.lights = 8;
    for (int i = 0; i < 4; ++i) {
        const std::string key = "loc" + std::to_string(i);
        WriteLocation(key, spec);
        ASSERT_TRUE(project->scenes[i].Load(key));
    }
    project->sceneCount = 4;
    const struct {
        uint32_t ambient;
        bool bright;
        std::vector<int32_t> order;
    } presets[] = {
        {0xFF202020, true, {6, 5, 4, 3, 2, 1, 0}},
        {0xFF202020, true, {0, 1, 2, 3, 4}},
        {0xFF000000, false, {14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {0xFF202020, false, {1, 3, 0, 4, 2}},
    };
    // Visits scenes out of order, so each switch lands on a different scene from the last one.
    for (int i : {2, 0, 3, 1}) {
        SCOPED_TRACE(i);
        project->SetCurrentScene(i);
        const VideoScene& scene = project->GetCurrentScene();
        EXPECT_EQ(&scene, &project->scenes[i]);
        EXPECT_EQ(scene.ambient, presets[i].ambient);
        EXPECT_EQ(scene.brightTextures, presets[i].bright);
        EXPECT_EQ(scene.lightRemovalOrder, presets[i].order);
        int expectLights = spec.lights;
        // Mirrors the removal. Each picked index counts only while it is below the lights still
        // left, so the expected count is 8 minus the in-range picks.
        for (int index : PickLightsToRemove(spec.lights, presets[i].order, kMaxSceneLights))
            expectLights -= index >= 0 && index < expectLights ? 1 : 0;
        // Every preset removes at least one light, so a switch that skipped the lighting would
        // fail the count below.
        EXPECT_LT(expectLights, spec.lights);
        EXPECT_EQ(app.engine.lights.GetCount(), expectLights) << "the lighting is applied again";
        EXPECT_EQ(app.engine.lights.ambient, presets[i].ambient);
    }
}

TEST_F(VideoProjectTest, LoadingATakeFillsTheScenesBehindTheBusyCursor)
{
    WriteLocation("kv_a", OneMark());
    WriteLocation("kv_b", OneMark());
    // Ten locations are listed, more than the scenes a project holds; the actors and props lists
    // are empty.
    fs::create_directories("modules/korvane");
    std::ofstream("modules/korvane/locations.txt")
        << "Locations kv_a &A kv_b &B kv_a &A2 kv_b &B2 kv_a kv_b kv_a kv_b kv_a kv_b .\n";
    std::ofstream("modules/korvane/actors.txt") << "Actors .\n";
    std::ofstream("modules/korvane/props.txt") << "Props .\n";

    // Static, because the hook is a lambda without captures. It is cleared because a static keeps
    // its contents from earlier runs.
    static std::vector<platform::CursorShape> shapes;
    shapes.clear();
    // Called on each progress report while models are read, recording the cursor shape at that
    // moment.
    engine->loader->records.progressHook = [](float, float) {
        shapes.push_back(platform::CurrentCursorShape());
    };
    auto* reports = new ReportRecorder;
    app.engine.SetErrorHandler(reports);
    EXPECT_TRUE(project->SelectTake(0));
    EXPECT_EQ(project->sceneCount, kMaxScenes) << "ten locations listed: the first eight are the scenes";
    // Counts reports that mention the overflow, by text, so a repeated report would show as 2.
    auto overflowReports = [&] {
        return std::count_if(reports->messages.begin(), reports->messages.end(), [](const std::string& m) {
            return m.find("only the first 8") != std::string::npos;
        });
    };
    EXPECT_EQ(overflowReports(), 1) << "the rest are reported once";
    for (int i = 0; i < project->sceneCount; ++i)
        EXPECT_NE(project->scenes[i].model, nullptr) << i;
    EXPECT_EQ(project->scenes[1].locationKey, "kv_b");
    EXPECT_EQ(project->currentScene, 0);
    EXPECT_EQ(project->name, "korvane");
    ASSERT_FALSE(shapes.empty()) << "the models were read";
    for (platform::CursorShape s : shapes)
        EXPECT_EQ(s, platform::CursorShape::Wait);
    // The busy cursor is taken down afterwards, and the progress hook is cleared.
    EXPECT_EQ(platform::CurrentCursorShape(), platform::CursorShape::Arrow);
    EXPECT_EQ(engine->loader->records.progressHook, nullptr);

    // A second selection of the same take builds every scene again, cast included, without a
    // second report.
    const int castBefore = project->scenes[0].ActorCount() + static_cast<int>(project->scenes[0].cast.size());
    EXPECT_GT(castBefore, 0);
    EXPECT_TRUE(project->SelectTake(0));
    EXPECT_EQ(overflowReports(), 1);
    EXPECT_EQ(project->scenes[0].ActorCount() + static_cast<int>(project->scenes[0].cast.size()), castBefore);
    for (int i = 0; i < project->sceneCount; ++i)
        EXPECT_NE(project->scenes[i].model, nullptr) << i;
    project->ReleaseScenes();
    // Releasing twice must be harmless, and it leaves every model null.
    project->ReleaseScenes();
    for (int i = 0; i < project->sceneCount; ++i)
        EXPECT_EQ(project->scenes[i].model, nullptr) << i;
}

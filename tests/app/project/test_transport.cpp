// The project's transport: the clock in seconds in both of its drives, the modes the commands
// lead to, the scene and camera in effect at a track time, the listener told of playback; and,
// through a project on a song with a hand-driven clock, the one rule that records a scene
// switch whichever way the user asks for it; and, in the program, that the screen in front is
// the one that listens.
#include "app/project/transport.h"

#include "app/files/findmusicfile.h"
#include "app/pages/pageids.h"
#include "app/project/selecttrack.h"
#include "app/project/songprojectfixture.h"
#include "app/project/videoproject.h"
#include "app/screenfixture.h"
#include "app/sound/musicplayer.h"
#include "platform/media/audiooutput.h"
#include "platform/media/mediacontrol.h"
#include "testsupport/songfiles.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace transporttest {
namespace {

using Mode = Transport::Mode;
using Pairs = std::vector<SelectPair>;

SelectTrack Track(const Pairs& pairs)
{
    SelectTrack track;
    for (const SelectPair& p : pairs)
        track.InsertExact(p.time, p.value);
    return track;
}

Pairs Contents(const SelectTrack& track)
{
    Pairs pairs;
    for (int32_t i = 0; i < track.Count(); ++i)
        pairs.push_back(track.Pair(i));
    return pairs;
}

std::string Text(const Pairs& pairs)
{
    // Appends "(time, value) " for each pair in order, so comparing two texts compares whole
    // tracks element by element and a failure prints both readably; {{0,0},{500000,2}} gives "(0,
    // 0) (500000, 2) ".
    std::string text;
    for (const SelectPair& p : pairs)
        text += "(" + std::to_string(p.time) + ", " + std::to_string(p.value) + ") ";
    return text;
}

// Writes down what it is told, one word each.
class ListenerLog : public PlaybackListener {
public:
    void OnPlaybackStarted() override { events.push_back("started"); }
    void OnPlaybackStopped() override { events.push_back("stopped"); }
    void OnPlaybackReset() override { events.push_back("reset"); }
    // Logs the scene's own sceneIndex, so a test can tell which scene was announced, e.g. "scene
    // 2" after SetCurrentScene(2).
    void OnSceneChanged(VideoScene& scene) override
    {
        events.push_back("scene " + std::to_string(scene.project.sceneIndex));
    }
    void OnSongMissing(const std::string& files) override { events.push_back("missing " + files); }
    // Kept in call order, so tests compare whole sequences and catch a wrong order as well as a
    // missing call.
    std::vector<std::string> events;
};

TEST(Transport, TheClockCountsSecondsWhicheverDrivesIt)
{
    Transport transport;
    transport.FollowSong(2.5f);
    // FollowSong sets the clock straight from the song's position; the readout is seconds times
    // 100, so 2.5 s reads 250.
    EXPECT_EQ(transport.Seconds(), 2.5);
    EXPECT_EQ(transport.Hundredths(), 250.0f) << "the readout's unit";
    EXPECT_EQ(transport.GetMode(), Mode::Stopped);

    // Without a position from the player, 50 frames of 40 ms are two seconds more.
    for (int frame = 0; frame < 50; ++frame)
        transport.Advance(0.04f);
    // The 50 steps of 0.04 add 2.0 s to 2.5; each step rounds in single precision, hence the
    // tolerance rather than exact equality.
    EXPECT_NEAR(transport.Seconds(), 4.5, 1e-4);

    transport.StartExport(12.0);
    // StartExport hands the clock to the export: it is no longer song-driven and starts at the
    // given 12 s.
    EXPECT_FALSE(transport.SongDriven());
    EXPECT_EQ(transport.Seconds(), 12.0);
    EXPECT_EQ(transport.Advance(0.04f), 12.0f) << "an export's clock moves only when the export sets it";
    EXPECT_EQ(transport.Seconds(), 12.0);
    // One step of 1/24 s, a value not exact in binary, so the stored time is visibly rounded.
    transport.SetExportTime(12.0 + 1.0 / 24.0);
    EXPECT_FLOAT_EQ(static_cast<float>(transport.Seconds()), 12.0f + 1.0f / 24.0f);
    // A double equal to its own float cast proves the export time is kept at single precision.
    EXPECT_EQ(transport.Seconds(), static_cast<float>(transport.Seconds()))
        << "an export poses the scene at single-precision times";
    transport.EndExport();
    // Ending the export gives the clock back to the song.
    EXPECT_TRUE(transport.SongDriven());
}

// FractionOf divides the clock by the length and clamps: 2.5 of 10 gives 0.25, 50 of 10 gives 1,
// and a length of 0 gives 0 rather than a division by zero.
TEST(Transport, ClockAsAFractionOfTheSong)
{
    const struct {
        double seconds;
        float length, fraction;
    } cases[] = {{0.0, 10.0f, 0.0f},  {2.5, 10.0f, 0.25f}, {7.5, 10.0f, 0.75f},
                 {10.0, 10.0f, 1.0f}, {50.0, 10.0f, 1.0f}, {5.0, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        Transport transport;
        // StartExport is used here only to put the clock at an exact number of seconds.
        transport.StartExport(c.seconds);
        EXPECT_FLOAT_EQ(transport.FractionOf(c.length), c.fraction) << c.seconds << " s of " << c.length;
    }
}

// Without the player's position the poses and the readout are the ones the clock always gave
// when it counted hundredths in single precision, frame by frame.
TEST(Transport, RealTimeStepsPoseAsTheHundredthsAlwaysDid)
{
    // The step sizes include 0 and values with no exact binary form; the loop rebuilds the old
    // accumulation, hundredths += delta * 100 each frame, and demands bit-equal results over 2000
    // frames, so any change to the order or precision of the arithmetic fails.
    for (const float delta : {0.04f, 1.0f / 30.0f, 0.0173f, 0.0f}) {
        Transport transport;
        transport.FollowSong(3.37f);
        // The float product 3.37f * 100.0f, the same start value FollowSong(3.37f) must give.
        float hundredths = 3.37f * 100.0f;
        for (int frame = 0; frame < 2000; ++frame) {
            hundredths += delta * 100.0f;
            // Advance must return exactly the accumulated hundredths times 0.01f, not a nearby
            // value.
            ASSERT_EQ(transport.Advance(delta), hundredths * 0.01f)
                << "delta " << delta << " frame " << frame;
            ASSERT_EQ(transport.Hundredths(), hundredths) << "delta " << delta << " frame " << frame;
        }
    }
}

TEST(Transport, ModesFollowTheCommands)
{
    struct Case {
        const char* what;
        // Each case holds its own sequence of commands, run on a fresh Transport.
        std::function<void(Transport&)> commands;
        Mode mode;
    };
    // Reset does not stop playback; a recording outlasts Stop and only EndRecording ends it,
    // falling back to Playing or Stopped depending on the song; an export overrides every other
    // command until EndExport.
    const Case cases[] = {
        {"a new transport is stopped", [](Transport&) {}, Mode::Stopped},
        {"play", [](Transport& t) { t.Play(); }, Mode::Playing},
        {"play, stop",
         [](Transport& t) {
             t.Play();
             t.Stop();
         },
         Mode::Stopped},
        {"reset keeps playing",
         [](Transport& t) {
             t.Play();
             t.Reset();
         },
         Mode::Playing},
        {"record while playing",
         [](Transport& t) {
             t.Play();
             t.StartRecording();
         },
         Mode::Recording},
        {"a recording lasts until it is ended, though the song stops",
         [](Transport& t) {
             t.StartRecording();
             t.Play();
             t.Stop();
         },
         Mode::Recording},
        {"recording ended while playing",
         [](Transport& t) {
             t.Play();
             t.StartRecording();
             t.EndRecording();
         },
         Mode::Playing},
        {"recording ended after stop",
         [](Transport& t) {
             t.Play();
             t.StartRecording();
             t.Stop();
             t.EndRecording();
         },
         Mode::Stopped},
        {"export", [](Transport& t) { t.StartExport(1.0); }, Mode::Exporting},
        {"an export stays one whatever plays",
         [](Transport& t) {
             t.StartExport(1.0);
             t.Play();
             t.StartRecording();
             t.Stop();
         },
         Mode::Exporting},
        {"export ended while playing",
         [](Transport& t) {
             t.Play();
             t.StartExport(1.0);
             t.EndExport();
         },
         Mode::Playing},
    };
    for (const Case& c : cases) {
        Transport transport;
        c.commands(transport);
        EXPECT_EQ(transport.GetMode(), c.mode) << c.what;
    }
}

TEST(Transport, SceneInEffectAtATime)
{
    // Scene 0 from time 0 and scene 2 from 400000 on.
    const Pairs twoScenes{{0, 0}, {400000, 2}};
    const struct {
        const char* what;
        Pairs track;
        int32_t t;
        bool follow;
        int32_t expected;
    } cases[] = {
        {"the first pair", twoScenes, 399999, true, 0},
        {"a pair from its own time on", twoScenes, 400000, true, 2},
        {"the last pair to the end", twoScenes, 1000000, true, 2},
        {"before the first pair none", {{500, 1}}, 499, true, -1},
        {"an empty track none", {}, 0, true, -1},
        {"a scene not loaded: the one shown", {{0, 5}}, 10, true, 1},
        {"a negative scene: the one shown", {{0, -1}}, 10, true, 1},
        {"where the track does not pick: the one shown", twoScenes, 500000, false, 1},
    };
    // Each case calls SceneAt with shown scene 1 and 4 scenes loaded. The pair at or before t
    // decides: 399999 gives 0 and 400000 gives 2. Before the first pair, or on an empty track, the
    // result is -1. Values outside 0..3, such as 5 or -1, and a transport not following the track,
    // all give the shown scene, 1.
    for (const auto& c : cases) {
        Transport transport;
        transport.followSceneTrack = c.follow;
        EXPECT_EQ(transport.SceneAt(Track(c.track), c.t, 1, 4), c.expected) << c.what;
    }
}

TEST(Transport, CameraInEffectAtATime)
{
    // Camera 3 from 100, -1 from 5000 and 0 from 9000.
    const SelectTrack cameras = Track({{100, 3}, {5000, -1}, {9000, 0}});
    const struct {
        int32_t t;
        std::optional<int32_t> expected;
    } cases[] = {{0, std::nullopt}, {99, std::nullopt}, {100, 3},    {4999, 3},
                 {5000, -1},        {9000, 0},          {1000000, 0}};
    // Before time 100 nothing is in effect, so the result is nullopt. Unlike a scene, a camera
    // value of -1 is returned as it is.
    for (const auto& c : cases)
        EXPECT_EQ(Transport::CameraAt(cameras, c.t), c.expected) << "t " << c.t;
    EXPECT_EQ(Transport::CameraAt(SelectTrack(), 0), std::nullopt) << "an empty track";
}

// A fraction of the song becomes an integer in millionths, so 0.5 maps to 500000.
TEST(Transport, TrackTimesAreMillionthsOfTheSong)
{
    const struct {
        float fraction;
        int32_t t;
    } cases[] = {{0.0f, 0}, {0.5f, 500000}, {1.0f, 1000000}, {0.25f, 250000}};
    for (const auto& c : cases)
        EXPECT_EQ(Transport::TrackTime(c.fraction), c.t) << c.fraction;
}

// One listener at a time: SetListener replaces the previous one. The first log gets started,
// stopped and reset. The second gets only what follows its own SetListener, and nothing once it is
// removed.
TEST(Transport, TheListenerSetLastHearsOfPlayback)
{
    Transport transport;
    ListenerLog first, second;
    transport.Play(); // nobody listens yet
    transport.SetListener(&first);
    transport.Play();
    transport.Stop();
    transport.Reset();
    transport.SetListener(&second);
    transport.Play();
    transport.RemoveListener(&first); // not the listener: nothing changes
    transport.Stop();
    transport.RemoveListener(&second);
    // With the listener removed, this reset reaches no one, so the second log ends at "stopped".
    transport.Reset();
    EXPECT_EQ(first.events, (std::vector<std::string>{"started", "stopped", "reset"}));
    EXPECT_EQ(second.events, (std::vector<std::string>{"started", "stopped"}));
    EXPECT_EQ(transport.Listener(), nullptr);
}

// A project of four (empty) scenes on the 10 s song, telling a log of its news.
class TransportProjectTest : public zmtest::SongProjectTest {
protected:
    // The base fixture builds the project on the song. This fixture then sets four scenes and
    // attaches the log, so each test sees every notification from the start.
    void SetUp() override
    {
        SongProjectTest::SetUp();
        project->sceneCount = 4;
        project->transport.SetListener(&log);
    }

    ListenerLog log;
};

// A switch asked for with a scene button and one asked for with F1..F4 go by the same rule.
TEST_F(TransportProjectTest, OneRuleRecordsASceneSwitchFromButtonsAndKeys)
{
    // With the song at 5000 the fraction is 0.5, so t is 500000, as asserted next.
    PlaySongAt(5000);
    const int32_t t = Transport::TrackTime(project->GetSongFraction());
    ASSERT_EQ(t, 500000);
    // A track before the call, the scene shown, the scene asked for, the follow flag and scene
    // count, and the shown scene and track expected after.
    struct Case {
        const char* what;
        Pairs track;
        int32_t shown, asked;
        bool follow = true;
        int32_t sceneCount = 4;
        int32_t expectShown;
        Pairs expectTrack;
    };
    // Asking for the scene already in effect adds nothing. A switch less than 3000 after the last
    // pair replaces it; exactly 3000 after adds a pair. An empty track gets the switch at t. A
    // pair naming scene 7 of 4 leaves shown scene 1 in effect, so asking for 1 records nothing.
    // Scene 3 of 3 loaded is refused. A transport not following the track shows the switch without
    // recording it.
    const Case cases[] = {
        {"another scene is recorded at t", {{0, 0}}, 0, 2, true, 4, 2, {{0, 0}, {t, 2}}},
        {"the scene in effect records nothing",
         {{0, 0}, {400000, 2}},
         2,
         2,
         true,
         4,
         2,
         {{0, 0}, {400000, 2}}},
        {"a switch within 3000 of the last replaces it",
         {{0, 0}, {t - 2999, 1}},
         1,
         3,
         true,
         4,
         3,
         {{0, 0}, {t, 3}}},
        {"a switch 3000 after the last is added",
         {{0, 0}, {t - 3000, 1}},
         1,
         3,
         true,
         4,
         3,
         {{0, 0}, {t - 3000, 1}, {t, 3}}},
        {"before the first pair the switch is recorded", {}, 0, 1, true, 4, 1, {{t, 1}}},
        {"a pair naming a scene not loaded leaves the shown one in effect",
         {{0, 7}},
         1,
         1,
         true,
         4,
         1,
         {{0, 7}}},
        {"a scene not loaded cannot be chosen", {{0, 0}}, 0, 3, true, 3, 0, {{0, 0}}},
        {"where the track does not pick, the switch shows unrecorded", {{0, 0}}, 0, 2, false, 4, 2, {{0, 0}}},
    };
    const struct {
        const char* name;
        std::function<void(VideoProject&, int32_t)> ask;
    } callers[] = {
        {"scene button", [t](VideoProject& p, int32_t scene) { p.SwitchScene(scene, t); }},
        {"F key",
         [this](VideoProject& p, int32_t scene) {
             // Holding only the key with index scene (0 for F1) and updating the selection;
             // releasing all keys afterwards keeps a held key from leaking into the next case.
             PressOnly({scene});
             p.UpdateSceneSelection();
             PressOnly({});
         }},
    };
    // Every case runs through both callers, and all inputs are reset before each run, so no state
    // carries over from the previous case.
    for (const auto& caller : callers)
        for (const Case& c : cases) {
            project->sceneTrack = Track(c.track);
            project->sceneCount = c.sceneCount;
            project->currentScene = c.shown;
            project->transport.followSceneTrack = c.follow;
            // Switching is turned on for every case, because keys act only while recording; this
            // keeps the two callers comparable.
            project->transport.sceneSwitching = true;
            caller.ask(*project, c.asked);
            EXPECT_EQ(project->currentScene, c.expectShown) << caller.name << ": " << c.what;
            EXPECT_EQ(Text(Contents(project->sceneTrack)), Text(c.expectTrack))
                << caller.name << ": " << c.what;
        }
}

TEST_F(TransportProjectTest, TheProjectTellsItsListenerWhatItsPlaybackDoes)
{
    // StartPlayback(0.0f) produces "stopped", "reset", "started" in that order, as the expected
    // list shows.
    project->StartPlayback(0.0f);
    EXPECT_EQ(project->transport.GetMode(), Mode::Playing);
    project->StopPlayback();
    EXPECT_EQ(project->transport.GetMode(), Mode::Stopped);
    project->ResetPlayback();
    // Logged as "scene 2" through OnSceneChanged.
    project->SetCurrentScene(2);
    // With no song file, the listener is told the missing names, and the test builds the expected
    // text with MusicFileNames.
    project->LoadSong(); // no song in the data tree
    // Starting stops first, and a scene with no time left to play is reset before it starts.
    const std::vector<std::string> expected{"stopped",
                                            "reset",
                                            "started",
                                            "stopped",
                                            "reset",
                                            "scene 2",
                                            "missing " + MusicFileNames(project->songIndex)};
    // Comparing the whole list checks the order as well as the content.
    EXPECT_EQ(log.events, expected);
}

class TransportScreenTest : public zmtest::ScreenTest {};

TEST_F(TransportScreenTest, TheScreenInFrontListens)
{
    // Each page entered must be the transport's listener. The cast to PlaybackListener* adjusts to
    // the base subobject, so the comparison is with the pointer the transport actually holds.
    for (const int page : {kEditVideoPage, kPlayVideoPage, kExportVideoPage, kMainMenuPage}) {
        Enter(page);
        ASSERT_NE(Current(), nullptr) << "page " << page;
        EXPECT_EQ(app->project.transport.Listener(), static_cast<PlaybackListener*>(Current()))
            << "page " << page;
    }
}

} // namespace
} // namespace transporttest

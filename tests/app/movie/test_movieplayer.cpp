// The movie player on the headless device: a movie made here plays into the texture in order,
// the right way up, at its size, paced by the clock, and starts again after its last picture;
// files that are no movie fail to build and leave the player usable; stop, pause and release
// are safe in every state.
#include "app/movie/movieplayer.h"

#include "movietestsupport.h"
#include "testsupport/enginedevice.h"
#include "testsupport/songfiles.h"
#include "testsupport/testmovies.h"
#include "testsupport/testsupport.h"

#include <string>
#include <vector>

namespace {

using movietest::TexturePixel;
using zmtest::NearColour;

constexpr int kFrameMs = 40; // the test movies run at 25 frames a second

class MoviePlayerTest : public zmtest::EngineDeviceTest {
protected:
    ozmEngineCore engine_; // textures upload only with an engine
    // Writes a test movie into the temporary folder and returns its path; a failed write is
    // reported but the path is still returned, so the Build that follows fails as well.
    std::string Movie(const std::string& name, zmtest::TestMovieSpec spec = {})
    {
        std::string error;
        EXPECT_TRUE(zmtest::WriteTestMovie(dir_ / name, spec, &error)) << error;
        return dir_ / name;
    }

    // The frame shown: white band on top, the frame's colour below.
    ::testing::AssertionResult Shows(MoviePlayer& player, int frame, const zmtest::TestMovieSpec& spec = {})
    {
        ozmTexture* t = player.GetTexture();
        if (!t)
            return ::testing::AssertionFailure() << "no texture";
        // Samples the middle column three rows inside the top and bottom edges, so white at the
        // top also proves orientation: an upside-down picture would show the frame's colour there
        // and the band below.
        const ::testing::AssertionResult top = NearColour(TexturePixel(*t, spec.width / 2, 3), 0xFFFFFF);
        if (!top)
            return ::testing::AssertionFailure() << "top band of frame " << frame << ": " << top.message();
        const ::testing::AssertionResult below =
            NearColour(TexturePixel(*t, spec.width / 2, spec.height - 3), zmtest::TestMovieColour(frame));
        if (!below)
            return ::testing::AssertionFailure() << "frame " << frame << ": " << below.message();
        return ::testing::AssertionSuccess();
    }

    zmtest::TempDir dir_;
    // Players here are built on this clock, so setting now chooses which picture each Loop finds
    // due.
    movietest::ManualClock clock_;
};

TEST_F(MoviePlayerTest, EachContainerPlaysInOrderTheRightWayUpAtItsSizeAndStartsAgain)
{
    struct Case {
        const char* name;
        const char* codec;
        bool sound;
    } cases[] = {
        {"mpeg4.avi", "mpeg4", false}, {"demo.mpg", "mpeg1video", true}, {"mpeg4.mp4", "mpeg4", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zmtest::TestMovieSpec spec;
        spec.codec = c.codec;
        spec.withSound = c.sound;
        const std::string path = Movie(c.name, spec);
        // The clock wraps round while the movie plays.
        clock_.now = 0xFFFFFF80u;
        MoviePlayer player(&clock_);
        ASSERT_TRUE(player.Build(path.c_str()));
        EXPECT_EQ(player.GetState(), MoviePlayer::kRunning);
        ASSERT_NE(player.GetTexture(), nullptr);
        EXPECT_EQ(player.GetTexture()->GetWidth(), spec.width);
        EXPECT_EQ(player.GetTexture()->GetHeight(), spec.height);
        // start is 128 ms before the 32-bit count wraps, so by step 4 (4*40+5 = 165 ms on) the
        // clock has passed zero, yet the expected frame still follows i.
        const uint32_t start = clock_.now;
        // Two passes and a bit: after the last picture the first comes again.
        for (int i = 0; i < 2 * spec.frames + 2; ++i) {
            // Each step checks 5 ms after frame i's time stamp (i*40) and again 30 ms later, still
            // before frame i+1; e.g. step 3 checks at 125 and 155 ms, both frame 3.
            clock_.now = start + static_cast<uint32_t>(i * kFrameMs + 5);
            player.Loop();
            // i % frames: at step i == frames, the first picture is expected again.
            EXPECT_TRUE(Shows(player, i % spec.frames, spec)) << "at step " << i;
            // Between two time stamps the picture stays.
            clock_.now += kFrameMs - 10;
            player.Loop();
            EXPECT_TRUE(Shows(player, i % spec.frames, spec)) << "later in step " << i;
        }
    }
}

TEST_F(MoviePlayerTest, TheTextureIsDrawnLikeAnyOther)
{
    zmtest::TestMovieSpec spec;
    const std::string path = Movie("drawn.avi", spec);
    MoviePlayer player(&clock_);
    ASSERT_TRUE(player.Build(path.c_str()));
    // The third picture, drawn on the left; the first again (after the end) on the right.
    clock_.now = 2 * kFrameMs;
    player.Loop();
    ASSERT_EQ(device_->BeginScene(), gfx::S_OK);
    // The left half (x 0 to 32) of the 64 x 48 target gets the third picture; the checks sample x
    // 16 and 48, the middle of each half, at row 2 for the band and row 40 for the colour.
    DrawTexturedQuad(player.GetTexture()->GetDeviceTexture(), 0, 0, 32, 48);
    // At frames*40 ms the movie has run through once, so frame 0 is due again.
    clock_.now = spec.frames * kFrameMs;
    player.Loop();
    DrawTexturedQuad(player.GetTexture()->GetDeviceTexture(), 32, 0, 64, 48);
    ASSERT_EQ(device_->EndScene(), gfx::S_OK);
    SavePng("movie_texture_drawn");
    const std::vector<uint8_t> px = ReadAll();
    EXPECT_TRUE(NearColour(RgbAt(px, 16, 2), 0xFFFFFF)) << "band on top";
    EXPECT_TRUE(NearColour(RgbAt(px, 16, 40), zmtest::TestMovieColour(2)));
    EXPECT_TRUE(NearColour(RgbAt(px, 48, 2), 0xFFFFFF));
    EXPECT_TRUE(NearColour(RgbAt(px, 48, 40), zmtest::TestMovieColour(0)));
}

TEST_F(MoviePlayerTest, PauseAndStopHoldThePictureShown)
{
    const std::string path = Movie("hold.avi");
    for (const bool pause : {true, false}) {
        SCOPED_TRACE(pause ? "paused" : "stopped");
        // A fresh player per case, built at 1000 ms, so one 40 ms step later frame 1 is due.
        clock_.now = 1000;
        MoviePlayer player(&clock_);
        ASSERT_TRUE(player.Build(path.c_str()));
        clock_.now += kFrameMs;
        player.Loop();
        ASSERT_TRUE(Shows(player, 1));
        EXPECT_TRUE(pause ? player.Pause() : player.Stop());
        EXPECT_EQ(player.GetState(), pause ? MoviePlayer::kPaused : MoviePlayer::kStopped);
        // Four more frame spans would reach frame 5 on a running player; frame 1 still shown
        // proves neither state advances.
        for (int i = 0; i < 4; ++i) {
            clock_.now += kFrameMs;
            player.Loop();
        }
        EXPECT_TRUE(Shows(player, 1));
    }
}

TEST_F(MoviePlayerTest, FilesThatAreNoMovieFailToBuildAndThePlayerGoesOn)
{
    zmtest::TestMovieSpec spec;
    const std::string avi = Movie("good.avi", spec);
    const std::string mp4 = Movie("good.mp4", spec);
    const std::vector<uint8_t> aviBytes = zmtest::ReadBytes(avi);
    const std::vector<uint8_t> mp4Bytes = zmtest::ReadBytes(mp4);
    // Bad inputs: a missing file, an AVI cut to its first 200 bytes, an MP4 cut in half, and two
    // sound-only files (a WAV written here and an MP3 made by the ffmpeg tool).
    zmtest::WriteBytes(dir_ / "header.avi", aviBytes.data(), 200);
    zmtest::WriteBytes(dir_ / "half.mp4", mp4Bytes.data(), mp4Bytes.size() / 2);
    zmtest::WriteToneWav(dir_ / "tone.wav", 8000, 1, 4000);
    ASSERT_TRUE(zmtest::MakeToneMp3(dir_ / "tone.mp3", 0.5)) << "the ffmpeg tool makes the MP3";

    MoviePlayer player(&clock_);
    // One player takes every failure in turn, so each failed Build must leave it stopped with no
    // texture, while Loop, Stop and Mute still answer.
    for (const char* name : {"missing.mpg", "header.avi", "half.mp4", "tone.wav", "tone.mp3"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(player.Build((dir_ / name).c_str()));
        EXPECT_EQ(player.GetState(), MoviePlayer::kStopped);
        EXPECT_EQ(player.GetTexture(), nullptr) << "what a failed build made is gone";
        player.Loop();
        EXPECT_TRUE(player.Stop());
        EXPECT_TRUE(player.Mute());
    }
    // A null path fails like a missing file.
    EXPECT_FALSE(player.Build(nullptr));
    // The same player then plays a good movie.
    ASSERT_TRUE(player.Build(avi.c_str()));
    player.Loop();
    EXPECT_TRUE(Shows(player, 0));
}

TEST_F(MoviePlayerTest, AMovieCutShortPlaysWhatItHasAndStartsAgain)
{
    zmtest::TestMovieSpec spec;
    spec.frames = 8; // each colour once
    const std::vector<uint8_t> bytes = zmtest::ReadBytes(Movie("whole.avi", spec));
    // Cut the last pictures and the index after them away.
    const std::string text(bytes.begin(), bytes.end());
    const size_t index = text.rfind("idx1");
    ASSERT_NE(index, std::string::npos);
    // Keeps index - 150 below from wrapping round as an unsigned size.
    ASSERT_GT(index, 150u);
    zmtest::WriteBytes(dir_ / "cut.avi", bytes.data(), index - 150);
    MoviePlayer player(&clock_);
    ASSERT_TRUE(player.Build((dir_ / "cut.avi").c_str()));
    // Which frame each step shows: 0, 1, ... up to the cut, then 0 again.
    std::vector<int> shown;
    for (int i = 0; i < 2 * spec.frames; ++i) {
        clock_.now = static_cast<uint32_t>(i * kFrameMs + 5);
        player.Loop();
        int frame = -1;
        // The first frame whose colours match, or -1 when the texture shows none of them.
        for (int f = 0; f < spec.frames && frame < 0; ++f)
            if (Shows(player, f, spec))
                frame = f;
        shown.push_back(frame);
    }
    // Counts the leading steps whose frame equals the step: shown 0,1,2,3,4,0,1,... gives 5, the
    // pictures before the cut, and shown[5] must then be the restart at 0.
    size_t played = 0;
    while (played < shown.size() && shown[played] == static_cast<int>(played))
        ++played;
    ASSERT_GT(played, 0u) << "the pictures before the cut play";
    ASSERT_LT(played, static_cast<size_t>(spec.frames)) << "the cut took pictures away";
    EXPECT_EQ(shown[played], 0) << "after what it has, the movie starts again";
}

TEST_F(MoviePlayerTest, StopPauseAndReleaseAreSafeInEveryStateAndTwice)
{
    const std::string path = Movie("states.avi");
    // The order matters: from >= Running below picks every state that starts with a good build.
    enum class From { NeverBuilt, FailedBuild, Running, Paused, Stopped, Released };
    for (From from :
         {From::NeverBuilt, From::FailedBuild, From::Running, From::Paused, From::Stopped, From::Released}) {
        // call 0 is Stop, 1 is Pause, 2 is Release; each is made twice and followed by Loop, on a
        // new player per call.
        for (int call = 0; call < 3; ++call) {
            SCOPED_TRACE(::testing::Message() << "state " << static_cast<int>(from) << ", call " << call);
            MoviePlayer player(&clock_);
            if (from == From::FailedBuild)
                player.Build((dir_ / "missing.avi").c_str());
            if (from >= From::Running) {
                ASSERT_TRUE(player.Build(path.c_str()));
            }
            if (from == From::Paused)
                player.Pause();
            if (from == From::Stopped)
                player.Stop();
            if (from == From::Released)
                player.Release();
            const int32_t before = player.GetState();
            for (int twice = 0; twice < 2; ++twice) {
                switch (call) {
                case 0:
                    EXPECT_TRUE(player.Stop());
                    EXPECT_EQ(player.GetState(), MoviePlayer::kStopped);
                    break;
                case 1:
                    EXPECT_TRUE(player.Pause());
                    // Pause turns only a running player to paused; from any other state it answers
                    // true and leaves the state as it was, e.g. a stopped player stays stopped.
                    EXPECT_EQ(player.GetState(),
                              before == MoviePlayer::kRunning ? MoviePlayer::kPaused : before);
                    break;
                default:
                    player.Release();
                    // Release ends in kStopped from every starting state, including one already
                    // released.
                    EXPECT_EQ(player.GetState(), MoviePlayer::kStopped);
                    break;
                }
                player.Loop();
            }
        }
    }
}

TEST_F(MoviePlayerTest, MuteAnswersForTheMoviesSound)
{
    zmtest::TestMovieSpec silent;
    zmtest::TestMovieSpec sound;
    sound.codec = "mpeg1video";
    sound.withSound = true;
    const std::string withSound = Movie("sound.mpg", sound);
    const std::string without = Movie("silent.avi", silent);
    MoviePlayer player(&clock_);
    EXPECT_TRUE(player.Mute()) << "nothing built: nothing to silence";
    ASSERT_TRUE(player.Build(withSound.c_str()));
    EXPECT_TRUE(player.Mute()) << "its sound is never played";
    ASSERT_TRUE(player.Build(without.c_str()));
    EXPECT_FALSE(player.Mute()) << "a movie without sound has no volume to turn down";
    // After Release nothing is built, so Mute answers true again.
    player.Release();
    EXPECT_TRUE(player.Mute());
}

TEST_F(MoviePlayerTest, BuildingAgainReplacesTheMovie)
{
    zmtest::TestMovieSpec small;
    small.width = 48;
    small.height = 32;
    const std::string first = Movie("first.avi");
    const std::string second = Movie("second.avi", small);
    MoviePlayer player(&clock_);
    ASSERT_TRUE(player.Build(first.c_str()));
    clock_.now += kFrameMs;
    player.Loop();
    ASSERT_TRUE(Shows(player, 1));
    // The clock has not moved since the first movie, yet Loop then shows frame 0 of the new one,
    // so the second Build restarts timing and replaces the texture at the new size.
    ASSERT_TRUE(player.Build(second.c_str()));
    EXPECT_EQ(player.GetTexture()->GetWidth(), small.width);
    player.Loop();
    EXPECT_TRUE(Shows(player, 0, small)) << "the new movie from its start";
}

TEST_F(MoviePlayerTest, AProgramThatStalledDoesNotRaceThroughTheMovie)
{
    zmtest::TestMovieSpec spec;
    spec.frames = 8;
    const std::string path = Movie("stall.avi", spec);
    MoviePlayer player(&clock_);
    ASSERT_TRUE(player.Build(path.c_str()));
    player.Loop();
    // An hour is 90000 frame spans of 40 ms; the player shows only the next picture, then goes on
    // from there at the usual pace.
    clock_.now += 60 * 60 * 1000; // an hour without a frame
    player.Loop();
    EXPECT_TRUE(Shows(player, 1, spec)) << "the next picture, not one an hour on";
    clock_.now += kFrameMs;
    player.Loop();
    EXPECT_TRUE(Shows(player, 2, spec));
}

} // namespace

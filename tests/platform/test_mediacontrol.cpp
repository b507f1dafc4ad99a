/*
 * Drives MediaControl through the text commands that SendString takes. Most tests use a fixture
 * whose ManualClockOutput at 8 kHz moves only when the test advances it, so positions are exact
 * numbers. The fixture writes tone WAV files into a temporary directory and reads status replies
 * back as numbers. The last two tests run in real time, one through SDL's dummy audio driver and
 * one through WallClockOutput, and compare positions with measured elapsed time.
 */
#include "platform/media/mediacontrol.h"

#include "testsupport/songfiles.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace platform;

// A service on a clock that moves only when the test says so, at 8 kHz so songs stay small.
class ManualMedia : public ::testing::Test {
protected:
    ManualMedia()
    {
        auto out = std::make_unique<ManualClockOutput>(8000);
        // Keeps a raw pointer to the clock before ownership moves into MediaControl; it stays
        // valid as long as media lives.
        clock = out.get();
        media = std::make_unique<MediaControl>(std::move(out));
    }

    int Send(const std::string& text) { return media->SendString(text.c_str(), nullptr, 0); }
    int64_t Status(const std::string& alias, const char* item)
    {
        char reply[64];
        std::string text = "status " + alias + " " + item;
        // Returns -1 on any failing command, so a comparison with an expected length or position
        // fails instead of std::stoll parsing a reply that was never written.
        if (media->SendString(text.c_str(), reply, sizeof reply) != kMediaOk)
            return -1;
        return std::stoll(reply);
    }
    std::string Song(double seconds, int rate = 8000, int channels = 1)
    {
        // The counter gives each call a new file name. The sample count is seconds * rate, so
        // Song(123.0) writes 984000 samples, which is 123000 ms.
        std::string path = dir / ("song" + std::to_string(songs++) + ".wav");
        zmtest::WriteToneWav(path, rate, channels, static_cast<int64_t>(seconds * rate));
        return path;
    }

    // Members are destroyed in reverse order, so media is destroyed before dir removes the song
    // files.
    zmtest::TempDir dir;
    ManualClockOutput* clock = nullptr;
    std::unique_ptr<MediaControl> media;
    int songs = 0;
};

TEST_F(ManualMedia, LengthAndPositionFollowTheClock)
{
    ASSERT_EQ(Send("open \"" + Song(123.0) + "\" alias mymusic0 wait"), kMediaOk);
    EXPECT_EQ(Send("set mymusic0 time format milliseconds"), kMediaOk);
    EXPECT_EQ(Status("mymusic0", "length"), 123000);
    EXPECT_EQ(Status("mymusic0", "position"), 0);
    clock->AdvanceMilliseconds(1000);
    // Advancing the clock moves the position only while the song is playing.
    EXPECT_EQ(Status("mymusic0", "position"), 0) << "a song that is not playing stands still";
    EXPECT_EQ(Send("play mymusic0"), kMediaOk);
    clock->AdvanceMilliseconds(61500);
    EXPECT_EQ(Status("mymusic0", "position"), 61500);
}

TEST_F(ManualMedia, PauseStopSeekAndRunningOut)
{
    ASSERT_EQ(Send("open \"" + Song(10.0) + "\" alias a wait"), kMediaOk);
    Send("play a");
    clock->AdvanceMilliseconds(2000);
    // Trace: 2000 ms played, paused for 5000, played 1000 more gives 3000; stop then holds 3000.
    EXPECT_EQ(Send("pause a wait"), kMediaOk);
    clock->AdvanceMilliseconds(5000);
    EXPECT_EQ(Status("a", "position"), 2000) << "pause keeps the place";
    Send("play a");
    clock->AdvanceMilliseconds(1000);
    EXPECT_EQ(Status("a", "position"), 3000) << "play goes on from the paused place";
    EXPECT_EQ(Send("stop a wait"), kMediaOk);
    clock->AdvanceMilliseconds(1000);
    EXPECT_EQ(Status("a", "position"), 3000) << "stop does not rewind";

    Send("play a");
    EXPECT_EQ(Send("seek a to 7500"), kMediaOk);
    clock->AdvanceMilliseconds(1000);
    // A seek during playback stops it, so the 1000 ms advance leaves 7500.
    EXPECT_EQ(Status("a", "position"), 7500) << "seek stops playback at the new place";
    Send("play a");
    clock->AdvanceMilliseconds(60000);
    EXPECT_EQ(Status("a", "position"), 10000) << "a song that ran out reports its full length";
    // A song that has run out does not start again, so the position stays at 10000.
    Send("play a");
    clock->AdvanceMilliseconds(1000);
    EXPECT_EQ(Status("a", "position"), 10000);

    EXPECT_EQ(Send("seek a to 999999999999"), kMediaOk);
    EXPECT_EQ(Status("a", "position"), 10000) << "a time past the end is the end";
    EXPECT_EQ(Send("seek a to start"), kMediaOk);
    EXPECT_EQ(Status("a", "position"), 0);
}

TEST_F(ManualMedia, AliasesAndFailures)
{
    const std::string song = Song(1.0);
    ASSERT_EQ(Send("open \"" + song + "\" alias mymusic0 wait"), kMediaOk);
    // Aliases match in any case, so MYMUSIC0 clashes with mymusic0.
    EXPECT_EQ(Send("open \"" + song + "\" alias MYMUSIC0 wait"), kMediaAliasInUse);
    EXPECT_EQ(Send("open \"" + song + "\" alias mymusic1 wait"), kMediaOk) << "one file under two aliases";
    EXPECT_EQ(Send("play nobody"), kMediaUnknownAlias);
    EXPECT_EQ(Send("open \"" + (dir / "missing.mp3") + "\" alias x wait"), kMediaCannotOpen);
    zmtest::WriteText(dir / "noise.mp3", "this is not a song at all");
    EXPECT_EQ(Send("open \"" + (dir / "noise.mp3") + "\" alias x wait"), kMediaCannotOpen);
    EXPECT_EQ(Send("jump mymusic0"), kMediaBadCommand);

    // The 1-second song's length reply is "1000", which needs 5 bytes with its terminator, so 3
    // bytes are too small, as is no buffer at all for a status.
    char tiny[3];
    EXPECT_EQ(media->SendString("status mymusic0 length", tiny, sizeof tiny), kMediaReplyTooSmall);
    EXPECT_EQ(media->SendString("status mymusic0 length", nullptr, 0), kMediaReplyTooSmall);

    EXPECT_EQ(Send("close mymusic0 wait"), kMediaOk);
    EXPECT_EQ(Send("play mymusic0"), kMediaUnknownAlias);
    EXPECT_EQ(Send("open \"" + song + "\" alias mymusic0 wait"), kMediaOk) << "a closed alias is free again";
}

TEST_F(ManualMedia, EmptySongHasLengthZero)
{
    // A song of 0 samples: length 0, and playing does not move the position.
    ASSERT_EQ(Send("open \"" + Song(0.0) + "\" alias e wait"), kMediaOk);
    EXPECT_EQ(Status("e", "length"), 0);
    Send("play e");
    clock->AdvanceMilliseconds(100);
    EXPECT_EQ(Status("e", "position"), 0);
}

TEST_F(ManualMedia, DecodesMp3AndResamplesToTheOutputRate)
{
    const std::string mp3 = dir / "tone.mp3";
    if (!zmtest::MakeToneMp3(mp3, 3.0))
        GTEST_SKIP() << "the ffmpeg tool is not installed";
    ASSERT_EQ(Send("open \"" + mp3 + "\" alias m wait"), kMediaOk);
    // The encoder pads the start and end by a few frames of 1152 samples.
    EXPECT_NEAR(static_cast<double>(Status("m", "length")), 3000.0, 80.0);
    Send("play m");
    clock->AdvanceMilliseconds(1250);
    EXPECT_EQ(Status("m", "position"), 1250);
    // Frames are counted at the output rate: 1250 ms at 8 frames per ms is 10000, whatever rate
    // the mp3 has.
    EXPECT_EQ(media->HandedOutFrames("m"), 1250 * 8);
}

// The one real playback: SDL's dummy audio driver (set for every test) plays in real time.
TEST(MediaControlDevice, PositionFollowsRealPlayback)
{
    zmtest::TempDir dir;
    const std::string song = dir / "song.wav";
    // 88200 stereo frames at 44100 Hz is 2 seconds, hence a length of 2000.
    zmtest::WriteToneWav(song, 44100, 2, 44100 * 2);
    // The silent driver that plays in real time, whatever the machine has.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    MediaControl media;
    ASSERT_EQ(media.SendString(("open \"" + song + "\" alias mymusic0 wait").c_str(), nullptr, 0), kMediaOk);
    // Confirms the default output is the SDL one and not a fallback clock.
    ASSERT_NE(dynamic_cast<SdlAudioOutput*>(media.Output()), nullptr) << "the dummy audio device should open";
    char reply[64];
    ASSERT_EQ(media.SendString("status mymusic0 length", reply, sizeof reply), kMediaOk);
    EXPECT_EQ(std::stoll(reply), 2000);
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(media.SendString("play mymusic0", nullptr, 0), kMediaOk);
    std::this_thread::sleep_until(start + std::chrono::milliseconds(500));
    ASSERT_EQ(media.SendString("status mymusic0 position", reply, sizeof reply), kMediaOk);
    double elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The elapsed time is measured after the status call, so the reply may lag it slightly; 150 ms
    // covers that and the dummy device's timing.
    EXPECT_NEAR(static_cast<double>(std::stoll(reply)), elapsed, 150.0);
    ASSERT_EQ(media.SendString("pause mymusic0 wait", nullptr, 0), kMediaOk);
    ASSERT_EQ(media.SendString("status mymusic0 position", reply, sizeof reply), kMediaOk);
    int64_t paused = std::stoll(reply);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(media.SendString("status mymusic0 position", reply, sizeof reply), kMediaOk);
    EXPECT_EQ(std::stoll(reply), paused) << "a paused song stands still";
}

TEST(MediaControlDevice, WallClockKeepsTimeWithoutADevice)
{
    zmtest::TempDir dir;
    const std::string song = dir / "song.wav";
    zmtest::WriteToneWav(song, 8000, 1, 8000);
    MediaControl media(std::make_unique<WallClockOutput>(8000));
    ASSERT_EQ(media.SendString(("open \"" + song + "\" alias w").c_str(), nullptr, 0), kMediaOk);
    // Waits 100 ms between open and play, so a position that counted time from open would be about
    // 100 ms too large.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto start = std::chrono::steady_clock::now();
    media.SendString("play w", nullptr, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    char reply[64];
    ASSERT_EQ(media.SendString("status w position", reply, sizeof reply), kMediaOk);
    double elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NEAR(static_cast<double>(std::stoll(reply)), elapsed, 30.0) << "time before play does not count";
}

} // namespace

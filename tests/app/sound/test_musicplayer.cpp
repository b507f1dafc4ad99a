/*
 * Tests MusicPlayer against a real MediaControl service whose time is a hand-driven clock, so
 * positions come out exact. RecordingMedia sits between player and service and keeps every command
 * string, letting tests check the exact commands a call sends. The fixture points HOME at a
 * temporary folder, writes tone WAVs into a second one, and can scramble a WAV into a .snd file
 * that the player must restore before opening. Tests cover slot allocation, the open/length
 * handshake, position, pause, seek and closing. They also check where restored songs are written
 * and that they are deleted.
 */
#include "app/sound/musicplayer.h"

#include "app/files/userfolder.h"
#include "app/sound/songscramble.h"
#include "testsupport/songfiles.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using zmtest::ScopedEnv;

// Passes commands to a service on a hand-driven clock and keeps a copy of each.
class RecordingMedia : public platform::MediaCommandTarget {
public:
    // The clock pointer is taken before ownership moves into the MediaControl, so tests can
    // advance the service's own clock; it stays valid as long as service lives.
    RecordingMedia()
    {
        auto out = std::make_unique<platform::ManualClockOutput>(8000);
        clock = out.get();
        service = std::make_unique<platform::MediaControl>(std::move(out));
    }
    // Every command is recorded, even one that is then refused; with failPositions set, any
    // command containing " position" gets kMediaBadCommand without reaching the service, which
    // drives GetPosition's failure path.
    int SendString(const char* command, char* reply, size_t size) override
    {
        sent.emplace_back(command);
        if (failPositions && std::string(command).find(" position") != std::string::npos)
            return platform::kMediaBadCommand;
        return service->SendString(command, reply, size);
    }
    // Whole-string match against every command sent so far, so arguments and spacing must agree
    // exactly.
    bool Sent(const std::string& command) const
    {
        for (const auto& s : sent)
            if (s == command)
                return true;
        return false;
    }

    platform::ManualClockOutput* clock = nullptr;
    std::unique_ptr<platform::MediaControl> service;
    std::vector<std::string> sent;
    bool failPositions = false;
};

class MusicPlayerTest : public ::testing::Test {
protected:
    // home_ is declared after home, so home's folder exists when its path is put into HOME;
    // swapping the member order would read an unconstructed TempDir.
    MusicPlayerTest() : home_("HOME", home.Path().c_str()), data_("XDG_DATA_HOME", nullptr) {}

    // Sample count is seconds * 8000, truncated; for example, 123 s gives 984000 samples and 0.1 s
    // gives 800. The rate matches the ManualClockOutput's 8000.
    std::string Song(const std::string& name, double seconds)
    {
        std::string path = songs / name;
        zmtest::WriteToneWav(path, 8000, 1, static_cast<int64_t>(seconds * 8000));
        return path;
    }
    // The plain name.wav is left beside name.snd so a test can compare the restored file with it
    // byte for byte.
    std::string Scrambled(const std::string& name, double seconds)
    {
        std::string plain = Song(name + ".wav", seconds);
        std::string bytes = zmtest::ReadText(plain);
        ScrambleSongBytes(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        std::string path = songs / (name + ".snd");
        zmtest::WriteText(path, bytes);
        return path;
    }

    zmtest::TempDir home, songs;
    ScopedEnv home_, data_;
    RecordingMedia media;
};

// Select sends three commands for a new song. GetLength scales the length by its argument: 123 *
// 0.5 = 61.5. Selecting the same path again finds its slot and sends nothing.
TEST_F(MusicPlayerTest, OpensEachSongOnceWithTheCommandsOfItsSlot)
{
    MusicPlayer player(&media);
    const std::string song = Song("music04.wav", 123.0);
    ASSERT_TRUE(player.Select(song, false));
    EXPECT_TRUE(player.Selected());
    EXPECT_EQ(media.sent,
              (std::vector<std::string>{"open \"" + song + "\" alias mymusic0 wait",
                                        "set mymusic0 time format milliseconds", "status mymusic0 length"}));
    EXPECT_FLOAT_EQ(player.GetLength(1.0f), 123.0f);
    EXPECT_FLOAT_EQ(player.GetLength(0.5f), 61.5f);
    ASSERT_TRUE(player.Select(song, true));
    EXPECT_EQ(media.sent.size(), 3u) << "the second select finds the open slot";
    EXPECT_EQ(player.Current(), &player.Slot(0));
}

TEST_F(MusicPlayerTest, TheNinthSongIsRefused)
{
    MusicPlayer player(&media);
    const std::string song = Song("s.wav", 0.1);
    for (int i = 0; i < 8; ++i) {
        // Different names for the same file: each takes a slot.
        std::string name = songs / ("link" + std::to_string(i) + ".wav");
        fs::copy_file(song, name);
        ASSERT_TRUE(player.Select(name, false)) << i;
        EXPECT_EQ(player.Current()->alias, i);
    }
    fs::copy_file(song, songs / "ninth.wav");
    EXPECT_FALSE(player.Select(songs / "ninth.wav", false));
    EXPECT_FALSE(player.Selected());
    // After the refused ninth select nothing is current; closing link3 frees alias 3, which the
    // next select takes instead of failing.
    player.StopAndClose(songs / "link3.wav");
    EXPECT_EQ(player.Current(), nullptr);
    ASSERT_TRUE(player.Select(songs / "ninth.wav", false));
    EXPECT_EQ(player.Current()->alias, 3) << "the freed slot is reused";
}

TEST_F(MusicPlayerTest, PositionFractionSeekPauseAndResume)
{
    MusicPlayer player(&media);
    float seconds = -1.0f, fraction = -1.0f;
    EXPECT_FALSE(player.GetPosition(seconds, fraction)) << "no current song";
    EXPECT_FLOAT_EQ(player.GetLength(1.0f), 0.0f);

    const std::string song = Song("music04.wav", 123.0);
    ASSERT_TRUE(player.SelectAndPlay(song, false));
    EXPECT_TRUE(media.Sent("play mymusic0"));
    EXPECT_TRUE(player.Current()->playing);
    media.clock->AdvanceMilliseconds(61500);
    ASSERT_TRUE(player.GetPosition(seconds, fraction));
    EXPECT_FLOAT_EQ(seconds, 61.5f);
    EXPECT_FLOAT_EQ(fraction, 0.5f);

    EXPECT_TRUE(player.Pause(*player.Current()));
    EXPECT_TRUE(media.Sent("pause mymusic0 wait"));
    EXPECT_TRUE(player.Current()->paused);
    media.clock->AdvanceMilliseconds(5000);
    ASSERT_TRUE(player.GetPosition(seconds, fraction));
    EXPECT_FLOAT_EQ(seconds, 61.5f);
    ASSERT_TRUE(player.SelectAndPlay(song, false));
    media.clock->AdvanceMilliseconds(1000);
    ASSERT_TRUE(player.GetPosition(seconds, fraction));
    EXPECT_FLOAT_EQ(seconds, 62.5f) << "play resumes at the paused place";

    player.SeekCurrent(0.25f);
    EXPECT_TRUE(media.Sent("seek mymusic0 to 30750"));
    EXPECT_FALSE(player.Current()->playing);
    media.clock->AdvanceMilliseconds(1000);
    ASSERT_TRUE(player.GetPosition(seconds, fraction));
    EXPECT_FLOAT_EQ(seconds, 30.75f) << "seek stops playback";

    ASSERT_TRUE(player.SelectAndPlay(song, false));
    media.clock->AdvanceMilliseconds(200000);
    ASSERT_TRUE(player.GetPosition(seconds, fraction));
    EXPECT_FLOAT_EQ(seconds, 123.0f);
    EXPECT_FLOAT_EQ(fraction, 1.0f);

    media.failPositions = true;
    // A failed position query returns false and zeroes both outputs rather than leaving the
    // caller's -1 values.
    EXPECT_FALSE(player.GetPosition(seconds, fraction));
    EXPECT_EQ(seconds, 0.0f);
    EXPECT_EQ(fraction, 0.0f);
}

// 0.25 of 200000 ms is 50000; a negative or NaN fraction both send 0.
TEST_F(MusicPlayerTest, SeekSendsTruncatedMilliseconds)
{
    MusicPlayer player(&media);
    ASSERT_TRUE(player.Select(Song("long.wav", 200.0), false));
    player.SeekCurrent(0.25f);
    EXPECT_EQ(media.sent.back(), "seek mymusic0 to 50000");
    player.SeekCurrent(-1.0f);
    EXPECT_EQ(media.sent.back(), "seek mymusic0 to 0");
    player.SeekCurrent(std::nanf(""));
    EXPECT_EQ(media.sent.back(), "seek mymusic0 to 0");
}

// A zero-length song must not divide by its length: the fraction reports 0.
TEST_F(MusicPlayerTest, ASongOfLengthZeroHasFractionZero)
{
    MusicPlayer player(&media);
    ASSERT_TRUE(player.SelectAndPlay(Song("empty.wav", 0.0), false));
    media.clock->AdvanceMilliseconds(100);
    float seconds = -1.0f, fraction = -1.0f;
    ASSERT_TRUE(player.GetPosition(seconds, fraction));
    EXPECT_EQ(seconds, 0.0f);
    EXPECT_EQ(fraction, 0.0f);
}

TEST_F(MusicPlayerTest, PauseByNameOnlyPausesTheCurrentSong)
{
    MusicPlayer player(&media);
    const std::string a = Song("a.wav", 5.0), b = Song("b.wav", 5.0);
    ASSERT_TRUE(player.SelectAndPlay(a, false));
    ASSERT_TRUE(player.SelectAndPlay(b, false));
    // a is playing but b is now current, so pausing by a's name leaves it playing.
    player.PauseByName(a);
    EXPECT_TRUE(player.Slot(0).playing) << "a is not current";
    player.PauseByName(b);
    EXPECT_FALSE(player.Slot(1).playing);
    EXPECT_FALSE(player.Pause(player.Slot(5))) << "a free slot";
    // CloseAll sends a stop only for a song still playing, here a in slot 0, then closes every
    // open slot.
    player.CloseAll();
    EXPECT_TRUE(media.Sent("stop mymusic0 wait"));
    EXPECT_TRUE(media.Sent("close mymusic0 wait"));
    EXPECT_TRUE(media.Sent("close mymusic1 wait"));
    EXPECT_EQ(player.Current(), nullptr);
    EXPECT_TRUE(player.Slot(0).free);
}

TEST_F(MusicPlayerTest, ScrambledSongIsRestoredAndCleanedUp)
{
    MusicPlayer player(&media);
    const std::string plainWav = Song("plain.wav", 1.0);
    const std::string snd = Scrambled("music04", 2.0);
    const std::string folder = GetUserFolder(3);
    // The plain WAV takes slot 0, so the scrambled song goes to slot 1 and is restored to
    // .tmp1.mp3 in user folder 3. Current()->file is then the restored copy while name keeps the
    // .snd path.
    ASSERT_TRUE(player.Select(plainWav, false));
    ASSERT_TRUE(player.SelectAndPlay(snd, false));
    const std::string temp = folder + "/.tmp1.mp3";
    EXPECT_EQ(player.Current()->file, temp);
    EXPECT_EQ(player.Current()->name, snd);
    EXPECT_TRUE(media.Sent("open \"" + temp + "\" alias mymusic1 wait"));
    EXPECT_FLOAT_EQ(player.GetLength(1.0f), 2.0f) << "the restored song decodes";
    EXPECT_EQ(zmtest::ReadText(temp), zmtest::ReadText(songs / "music04.wav")) << "restored byte for byte";

    zmtest::WriteText(folder + "/keep.txt", "not ours");
    player.StopAndClose(snd);
    EXPECT_FALSE(fs::exists(temp)) << "closing deletes the restored song";
    EXPECT_TRUE(fs::exists(folder + "/keep.txt")) << "and nothing else";
    EXPECT_TRUE(fs::is_directory(folder));

    // A file left over from an earlier run in slot 0 goes when slot 0 closes, even for a WAV.
    zmtest::WriteText(folder + "/.tmp0.mp3", "left over");
    player.StopAndClose(plainWav);
    EXPECT_FALSE(fs::exists(folder + "/.tmp0.mp3"));
}

TEST_F(MusicPlayerTest, ScrambledSongFailures)
{
    MusicPlayer player(&media);
    // A missing .snd fails before any temporary file is written, and the slot stays free.
    EXPECT_FALSE(player.Select(songs / "missing.snd", false));
    EXPECT_TRUE(player.Slot(0).free);
    EXPECT_FALSE(fs::exists(GetUserFolder(3) + "/.tmp0.mp3"));

    zmtest::WriteText(songs / "noise.snd", "scrambled noise that is no song");
    EXPECT_FALSE(player.Select(songs / "noise.snd", false));
    EXPECT_FALSE(fs::exists(GetUserFolder(3) + "/.tmp0.mp3")) << "a song that does not open leaves no file";

    const std::string snd = Scrambled("music04", 0.5);
    // With HOME unset there is no folder to restore into, so Select fails before sending any media
    // command.
    ScopedEnv noHome("HOME", nullptr);
    media.sent.clear();
    EXPECT_FALSE(player.Select(snd, false)) << "no application-data folder: nowhere to restore";
    EXPECT_TRUE(media.sent.empty());
    EXPECT_FALSE(fs::exists("/.tmp0.mp3"));
}

// Applying the scramble twice restores the input, so one function both scrambles and restores
// songs.
TEST(SongScramble, IsItsOwnInverseAndChangesEveryByteValue)
{
    std::vector<uint8_t> bytes(600);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> copy = bytes;
    ScrambleSongBytes(copy.data(), copy.size());
    EXPECT_NE(copy, bytes);
    EXPECT_EQ(copy[0], bytes[0] ^ 0xA7);
    EXPECT_EQ(copy[1], bytes[1] ^ 0xE4);
    EXPECT_EQ(copy[256], bytes[256] ^ 0xA7) << "the key repeats every 256 bytes";
    ScrambleSongBytes(copy.data(), copy.size());
    EXPECT_EQ(copy, bytes);
}

} // namespace

#include "platform/media/songdecoder.h"

#include "testsupport/pictureoutput.h"
#include "testsupport/songfiles.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 8000; // the decode rate of these cases, so long songs stay small

void Put32(std::ofstream& o, uint32_t v, bool bigEndian = false)
{
    for (int i = 0; i < 4; ++i)
        o.put(static_cast<char>((v >> (8 * (bigEndian ? 3 - i : i))) & 0xFF));
}

void Put16(std::ofstream& o, uint16_t v)
{
    o.put(static_cast<char>(v & 0xFF));
    o.put(static_cast<char>(v >> 8));
}

// The start of an 8-bit PCM WAV: the RIFF header and the format chunk.
void PutWavHeader(std::ofstream& o, uint32_t riffSize, uint32_t rate, uint16_t channels)
{
    o.write("RIFF", 4);
    Put32(o, riffSize);
    o.write("WAVEfmt ", 8);
    Put32(o, 16);
    Put16(o, 1);
    Put16(o, channels);
    Put32(o, rate);
    Put32(o, rate * channels); // bytes a second (wraps for absurd rates, as in such files)
    Put16(o, channels);
    Put16(o, 8);
}

// An 8-bit mono WAV whose 'fact' chunk says one second and whose data chunk leaves its size
// open (0), so the data runs to the end of the file: `seconds` of it.
void WriteUnderstatedWav(const std::string& path, int seconds)
{
    std::ofstream o(path, std::ios::binary);
    PutWavHeader(o, 0, kRate, 1);
    o.write("fact", 4);
    Put32(o, 4);
    Put32(o, kRate);
    o.write("data", 4);
    Put32(o, 0);
    std::vector<char> second(kRate);
    for (int i = 0; i < kRate; ++i)
        second[static_cast<size_t>(i)] = static_cast<char>(i % 16 < 8 ? 100 : 156);
    for (int s = 0; s < seconds; ++s)
        o.write(second.data(), kRate);
}

// Sound in a container no song uses: a one-second 16-bit AU file.
void WriteAu(const std::string& path)
{
    std::ofstream o(path, std::ios::binary);
    o.write(".snd", 4);
    Put32(o, 24, true);
    Put32(o, kRate * 2, true);
    Put32(o, 3, true); // 16-bit linear
    Put32(o, kRate, true);
    Put32(o, 1, true);
    for (int i = 0; i < kRate; ++i) {
        o.put(static_cast<char>(i % 16 < 8 ? 0x10 : 0xF0));
        o.put(0);
    }
}

// A 119-byte 8-bit WAV: a header that claims the rate and channel count, and 75 bytes of sound.
void WriteTinyWav(const std::string& path, uint32_t rate, uint16_t channels)
{
    std::ofstream o(path, std::ios::binary);
    PutWavHeader(o, 111, rate, channels);
    o.write("data", 4);
    Put32(o, 75);
    for (int i = 0; i < 75; ++i)
        o.put(static_cast<char>(i % 16 < 8 ? 100 : 156));
}

TEST(SongDecoder, TakesMp3AndWavSongsUpToTwentyMinutesOnly)
{
    zmtest::TempDir dir;
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        int64_t frames;    // stereo frames decoded; -1: refused
        const char* error; // part of the reason given when refused
    };
    const Case cases[] = {
        {"WAV of exactly twenty minutes",
         [](const std::string& p) { zmtest::WriteToneWav(p, kRate, 1, 20LL * 60 * kRate); },
         20LL * 60 * kRate, ""},
        {"WAV whose header says over twenty minutes",
         [](const std::string& p) { zmtest::WriteToneWav(p, kRate, 1, 21LL * 60 * kRate); }, -1,
         "longer than 20 minutes"},
        {"WAV whose header says one second of twenty and a half minutes",
         [](const std::string& p) { WriteUnderstatedWav(p, 20 * 60 + 30); }, -1, "longer than 20 minutes"},
        {"AU sound named as an MP3", WriteAu, -1, "as an MP3 or WAV song"},
        {"PNG picture named as an MP3",
         [](const std::string& p) {
             const std::vector<uint8_t> pixels(8 * 8 * 4, 90);
             zmtest::WritePng(p, pixels.data(), 8, 8, 1);
         },
         -1, "as an MP3 or WAV song"},
        {"text named as an MP3", [](const std::string& p) { zmtest::WriteText(p, "la la la\n"); }, -1,
         "as an MP3 or WAV song"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir / ("song" + std::to_string(n++) + (c.frames < 0 ? ".mp3" : ".wav"));
        c.make(path);
        std::vector<int16_t> stereo{1, 2, 3};
        std::string error;
        const bool ok = platform::DecodeSong(path, kRate, stereo, error);
        if (c.frames >= 0) {
            ASSERT_TRUE(ok) << error;
            EXPECT_EQ(static_cast<int64_t>(stereo.size()), c.frames * 2);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(stereo.empty()) << "a refused song leaves no samples";
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

// A song header may claim any rate and channel count; the conversion to the player's format would
// first build its filters for them, which for absurd values takes seconds and hundreds of MB, and
// a rate of a few hertz makes minutes of song of each few bytes. Rates and channel counts no song
// has are refused before that, as any unconvertible sound is.
TEST(SongDecoder, RatesAndChannelCountsNoSongHasAreRefused)
{
    zmtest::TempDir dir;
    const struct Case {
        const char* what;
        uint32_t rate;
        uint16_t channels;
        bool taken;
    } cases[] = {
        {"19,199,999 Hz", 19199999, 1, false},
        {"1.09 GHz in 59 channels", 1090000000, 59, false},
        {"59 channels", 44100, 59, false},
        {"9 channels", 44100, 9, false},
        {"just above 384 kHz", 384001, 2, false},
        {"384 kHz in 8 channels", 384000, 8, true},
        {"1 Hz", 1, 1, false},
        {"999 Hz", 999, 1, false},
        {"1,000 Hz", 1000, 1, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir / ("song" + std::to_string(n++) + ".wav");
        WriteTinyWav(path, c.rate, c.channels);
        ASSERT_EQ(zmtest::ReadBytes(path).size(), 119u);
        std::vector<int16_t> stereo;
        std::string error;
        const bool ok = platform::DecodeSong(path, kRate, stereo, error);
        if (c.taken) {
            EXPECT_TRUE(ok) << error;
        } else {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(stereo.empty());
            EXPECT_EQ(error, "cannot convert the song's samples");
        }
    }
}

// Songs bought as MP3 files often carry a cover picture; the picture is not sound and is left
// alone, the song still plays.
TEST(SongDecoder, Mp3WithACoverPictureStillDecodes)
{
    zmtest::TempDir dir;
    const std::string plain = dir / "plain.mp3", cover = dir / "cover.png", song = dir / "song.mp3";
    ASSERT_TRUE(zmtest::MakeToneMp3(plain, 2.0, kRate)) << "the ffmpeg tool is needed to make the song";
    const std::vector<uint8_t> pixels(16 * 16 * 4, 120);
    ASSERT_TRUE(zmtest::WritePng(cover, pixels.data(), 16, 16, 1));
    const std::string command = "ffmpeg -nostdin -v error -y -i '" + plain + "' -i '" + cover +
                                "' -map 0:a -map 1:v -c copy -disposition:v attached_pic -id3v2_version 3 '" +
                                song + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::vector<int16_t> stereo;
    std::string error;
    ASSERT_TRUE(platform::DecodeSong(song, kRate, stereo, error)) << error;
    // Two seconds of tone, give or take the encoder's padding.
    EXPECT_NEAR(static_cast<double>(stereo.size()) / 2 / kRate, 2.0, 0.1);
    int16_t peak = 0;
    for (int16_t v : stereo)
        peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(v)));
    EXPECT_GT(peak, 1000) << "the tone is heard";
}

// MP3 files joined end to end play one after the other, even when the second has another
// channel count or sample rate: the conversion follows each part.
TEST(SongDecoder, Mp3WhoseChannelsAndRateChangePartWayDecodesWhole)
{
    zmtest::TempDir dir;
    struct Part {
        int rate;
        int channels;
    };
    const struct Case {
        const char* what;
        Part first, second;
    } cases[] = {
        {"stereo then mono", {44100, 2}, {44100, 1}},
        {"mono then stereo", {44100, 1}, {44100, 2}},
        {"stereo 44.1 kHz then mono 22.05 kHz", {44100, 2}, {22050, 1}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string a = dir / ("a" + std::to_string(n) + ".mp3"),
                          b = dir / ("b" + std::to_string(n) + ".mp3");
        const std::string song = dir / ("song" + std::to_string(n++) + ".mp3");
        ASSERT_TRUE(zmtest::MakeToneMp3(a, 1.0, c.first.rate, c.first.channels))
            << "the ffmpeg tool is needed";
        ASSERT_TRUE(zmtest::MakeToneMp3(b, 1.0, c.second.rate, c.second.channels));
        const std::string joined = zmtest::ReadText(a) + zmtest::ReadText(b);
        zmtest::WriteBytes(song, joined.data(), joined.size());

        std::vector<int16_t> stereo;
        std::string error;
        ASSERT_TRUE(platform::DecodeSong(song, kRate, stereo, error)) << error;
        // Both seconds of tone, give or take each part's padding.
        EXPECT_NEAR(static_cast<double>(stereo.size()) / 2 / kRate, 2.0, 0.15);
        // The tone goes on in the second part, on both channels.
        const size_t from = static_cast<size_t>(1.3 * kRate) * 2, to = static_cast<size_t>(1.7 * kRate) * 2;
        ASSERT_LT(to, stereo.size());
        int16_t peak[2] = {0, 0};
        for (size_t i = from; i < to; ++i)
            peak[i % 2] = std::max<int16_t>(peak[i % 2], static_cast<int16_t>(std::abs(stereo[i])));
        EXPECT_GT(peak[0], 1000);
        EXPECT_GT(peak[1], 1000);
    }
}

} // namespace

// The export reads the song through the player's decoder: what it hands the audio encoder is
// what the player plays, converted to the encoder's format.
#include "app/export/songreader.h"

#include "engine/core/ozmenginecore.h"
#include "platform/media/songdecoder.h"
#include "testsupport/songfiles.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace {

// A one-second stereo MP3 with a one-second mono MP3 appended, as joined files come.
struct JoinedSong {
    zmtest::TempDir dir;
    std::string stereo = dir / "stereo.mp3";
    std::string path = dir / "joined.mp3";
    bool made = false;

    JoinedSong()
    {
        const std::string& a = stereo;
        const std::string b = dir / "mono.mp3";
        if (!zmtest::MakeToneMp3(a, 1.0, 44100, 2) || !zmtest::MakeToneMp3(b, 1.0, 44100, 1))
            return;
        const std::string joined = zmtest::ReadText(a) + zmtest::ReadText(b);
        zmtest::WriteBytes(path, joined.data(), joined.size());
        made = true;
    }
};

// Everything the export's reader gives for the song from startMs, in the encoder's frames,
// as float samples per channel on the 16-bit scale; `frames` encoder frames at most. The
// blocks are filled with a marker first, so samples the reader leaves alone show.
std::vector<std::vector<double>> ExportSamples(const std::string& song, int startMs, int rate,
                                               AVSampleFormat format, int channels, int frames)
{
    constexpr int kBlock = 1152;
    ozmEngineCore engine; // the reader reports through the engine's reporter
    SongReader reader;
    std::vector<std::vector<double>> out(static_cast<size_t>(channels));
    if (!reader.Open(song, startMs) || !reader.SetOutput(rate, format, channels))
        return {};
    const bool planar = format == AV_SAMPLE_FMT_FLTP;
    std::vector<std::vector<float>> floatPlanes(planar ? static_cast<size_t>(channels) : 0,
                                                std::vector<float>(kBlock));
    std::vector<int16_t> packed(planar ? 0 : static_cast<size_t>(kBlock * channels));
    std::vector<uint8_t*> planes;
    for (auto& plane : floatPlanes)
        planes.push_back(reinterpret_cast<uint8_t*>(plane.data()));
    if (!planar)
        planes.push_back(reinterpret_cast<uint8_t*>(packed.data()));
    const platform::SoundFrame frame{planes.data(), kBlock, format, channels};
    for (int f = 0; f < frames && !reader.Ended(); ++f) {
        for (auto& plane : floatPlanes)
            std::fill(plane.begin(), plane.end(), 0.5f);
        std::fill(packed.begin(), packed.end(), int16_t{12345});
        if (!reader.Read(frame))
            return {};
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < kBlock; ++i) {
                const double v = planar
                                     ? floatPlanes[static_cast<size_t>(c)][static_cast<size_t>(i)] * 32768.0
                                     : packed[static_cast<size_t>(i * channels + c)];
                out[static_cast<size_t>(c)].push_back(v);
            }
    }
    return out;
}

double Peak(const std::vector<double>& samples, size_t from, size_t to)
{
    double peak = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i)
        peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

TEST(ExportSong, JoinedStereoAndMonoMp3GivesThePlayersSamplesInEachExportFormat)
{
    JoinedSong song;
    ASSERT_TRUE(song.made) << "the ffmpeg tool is needed to make the song";

    struct Case {
        const char* what;
        int rate;
        AVSampleFormat format;
        int channels;
        int startMs;
    } cases[] = {
        {"AVI sound: the song's rate, stereo float", 44100, AV_SAMPLE_FMT_FLTP, 2, 0},
        {"3GP sound: 8 kHz mono 16-bit", 8000, AV_SAMPLE_FMT_S16, 1, 0},
        // From a start offset the export's first sample is the player's at that time, and it
        // is sound from the first sample on, not the silence a decoder gives right after a seek.
        {"AVI sound from a start in the stereo part", 44100, AV_SAMPLE_FMT_FLTP, 2, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int16_t> played;
        std::string error;
        ASSERT_TRUE(platform::DecodeSong(song.path, c.rate, played, error)) << error;
        const size_t playedFrames = played.size() / 2;
        const size_t skip = static_cast<size_t>(c.startMs) * static_cast<size_t>(c.rate) / 1000;
        ASSERT_GT(playedFrames, skip);

        const int frames = static_cast<int>((playedFrames - skip) / 1152) + 4;
        auto exported = ExportSamples(song.path, c.startMs, c.rate, c.format, c.channels, frames);
        ASSERT_EQ(exported.size(), static_cast<size_t>(c.channels)) << "the export's reader failed";
        const size_t length = playedFrames - skip;
        // Where the mono part begins (in the silence between the parts).
        std::vector<int16_t> first;
        ASSERT_TRUE(platform::DecodeSong(song.stereo, c.rate, first, error)) << error;
        const size_t join = first.size() / 2 + static_cast<size_t>(c.rate / 50);
        ASSERT_GE(exported[0].size(), length) << "the export lost part of the song";

        // Sample for sample the player's sound. Where the export is mono, the stereo part is the
        // two channels mixed; the player spreads the mono part over both sides 3 dB down.
        double worst = 0;
        size_t worstAt = 0;
        for (size_t i = 0; i < length; ++i) {
            const double left = played[(skip + i) * 2], right = played[(skip + i) * 2 + 1];
            for (int ch = 0; ch < c.channels; ++ch) {
                const double mono = skip + i < join ? (left + right) / 2 : left * std::sqrt(2.0);
                const double want = c.channels == 2 ? (ch == 0 ? left : right) : mono;
                const double off = std::abs(exported[static_cast<size_t>(ch)][i] - want);
                if (off > worst) {
                    worst = off;
                    worstAt = i;
                }
            }
        }
        EXPECT_LE(worst, 2.0) << "the export's sample " << worstAt << " differs from the player's";
        // Past the end of the song the export hands out silence.
        EXPECT_EQ(Peak(exported[0], length, exported[0].size()), 0.0);
        // The tone goes on in the mono part, where a conversion kept from the stereo part fails.
        const size_t monoFrom = static_cast<size_t>(1.3 * c.rate), monoTo = static_cast<size_t>(1.7 * c.rate);
        EXPECT_GT(Peak(exported[0], monoFrom - std::min(monoFrom, skip), monoTo - skip), 1000.0);
    }
}

} // namespace

#include "platform/media/songdecoder.h"

#include "platform/media/songfile.h"
#include "platform/media/songstream.h"

#include <memory>

extern "C" {
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
}

namespace platform {

namespace {

constexpr int kReadSamples = 8192; // stereo frames decoded per step

bool TooLong(std::string& error, const std::string& path)
{
    error = path + " is longer than " + std::to_string(kLongestSongMs / 60000) + " minutes";
    return false;
}

bool Decode(const std::string& path, int rate, std::vector<int16_t>& stereo, std::string& error)
{
    SongStream song;
    if (!song.Open(path, 0, error) || !song.SetOutput(rate, AV_SAMPLE_FMT_S16, 2, error))
        return false;
    const size_t limit = static_cast<size_t>(kLongestSongMs / 1000 * rate) * 2;
    // Left unset: the decoder writes each sample before it is copied out.
    const auto chunk = std::make_unique_for_overwrite<int16_t[]>(static_cast<size_t>(kReadSamples) * 2);
    for (;;) {
        uint8_t* dst = reinterpret_cast<uint8_t*>(chunk.get());
        const int got = song.Read(&dst, kReadSamples, error);
        if (got < 0)
            return false;
        // Room for the length the header states (no more than the longest song), once the first
        // read has shown the sound can be converted: a refused song takes no memory for it.
        if (stereo.empty() && got > 0 && song.StatedMicroseconds() > 0)
            stereo.reserve(static_cast<size_t>(av_rescale(song.StatedMicroseconds(), rate, 1000000)) * 2 +
                           8192);
        stereo.insert(stereo.end(), chunk.get(), chunk.get() + static_cast<ptrdiff_t>(got) * 2);
        // A header may understate the length; the decoded sound itself is held to the limit.
        if (stereo.size() > limit)
            return TooLong(error, path);
        if (got < kReadSamples)
            return true;
    }
}

} // namespace

bool DecodeSong(const std::string& path, int rate, std::vector<int16_t>& stereo, std::string& error)
{
    stereo.clear();
    if (!Decode(path, rate, stereo, error)) {
        stereo.clear();
        stereo.shrink_to_fit();
        return false;
    }
    return true;
}

} // namespace platform

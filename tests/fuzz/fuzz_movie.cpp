// The movie player decodes whatever file it is given: any bytes offered as a movie must end in
// decoded pictures or a refusal, never a crash, a hang or a picture of the wrong size.
#include "platform/movie/moviedecoder.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// A short play: this many pictures, then back to the start for as many again.
constexpr int kPictures = 48;

void Play(platform::MovieDecoder& decoder)
{
    const platform::MovieMediaType& type = decoder.GetMediaType();
    const size_t expected = static_cast<size_t>(platform::MoviePicture::RowPitch(type.width)) *
                            static_cast<size_t>(type.height < 0 ? -type.height : type.height);
    platform::MovieSample sample;
    for (int i = 0; i < kPictures && decoder.ReadFrame(sample) == platform::MovieRead::Frame; ++i) {
        // Every picture is whole and readable to its last byte (the sanitizer checks the reads).
        if (sample.size != expected || sample.timeMs < 0 || sample.timeMs > platform::kLongestMovieMs + 1000)
            std::abort();
        volatile uint8_t sum = 0;
        for (size_t b = 0; b < sample.size; b += 97)
            sum = static_cast<uint8_t>(sum + sample.pixels[b]);
        sum = static_cast<uint8_t>(sum + sample.pixels[sample.size - 1]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;

    platform::MovieDecoder decoder;
    std::string error;
    if (!decoder.OpenMemory(data, size, error))
        return 0;
    Play(decoder);
    if (decoder.Rewind())
        Play(decoder);
    return 0;
}

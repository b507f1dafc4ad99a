#include "platform/media/songfile.h"

#include "platform/media/inputlimits.h"

#include "platform/system/fileservices.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/mem.h>
}

namespace platform {

namespace {

constexpr const char* kSongFormats = "mp3,wav";
constexpr const char* kSongDecoders =
    "mp3float,mp3,mp2float,mp2,mp1float,mp1,"
    "pcm_u8,pcm_s16le,pcm_s24le,pcm_s32le,pcm_f32le,pcm_f64le,pcm_alaw,pcm_mulaw,"
    "adpcm_ms,adpcm_ima_wav";

} // namespace

int OpenSongInput(const std::string& path, AVFormatContext** input)
{
    *input = nullptr;
    // A FIFO or device would block the open or never end: songs are regular files.
    if (!IsRegularFile(path))
        return AVERROR(EINVAL);
    av_max_alloc(kLargestBlock);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kSongFormats, 0);
    av_dict_set(&options, "codec_whitelist", kSongDecoders, 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "probesize", kProbeBytes, 0);
    av_dict_set(&options, "analyzeduration", kAnalyzeMicroseconds, 0);
    // "file:" keeps a name with a colon from being taken for another protocol.
    const std::string url = "file:" + path;
    const int result = avformat_open_input(input, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    return result;
}

bool IsSongDecoder(const AVCodec* codec)
{
    return codec && av_match_list(codec->name, kSongDecoders, ',') > 0;
}

bool SongTooLong(const AVFormatContext* input)
{
    return input->duration != AV_NOPTS_VALUE && input->duration > kLongestSongMs * (AV_TIME_BASE / 1000);
}

} // namespace platform

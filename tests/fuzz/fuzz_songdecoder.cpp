// The player decodes whatever file is named as the song: any bytes must end in samples or a
// reported failure, never a crash or a hang, and a decoded song is whole stereo frames.
#include "platform/media/songdecoder.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;

    namespace fs = std::filesystem;
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / ("zm-fuzz-songdecoder-" + std::to_string(getpid()));
        fs::create_directories(f);
        return f;
    }();
    const std::string song = (folder / "song.mp3").string();
    if (std::FILE* f = std::fopen(song.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    // A low rate keeps long songs small; the conversion is the same work at any rate.
    std::vector<int16_t> stereo;
    std::string error;
    const bool ok = platform::DecodeSong(song, 8000, stereo, error);
    if (stereo.size() % 2 != 0 || (!ok && (!stereo.empty() || error.empty())))
        __builtin_trap();
    std::error_code ignored;
    fs::remove(song, ignored);
    return 0;
}

// The export decodes the song from whatever file the player has open: any bytes given as the
// song must end in a finished video or a reported failure, never a crash or a hang.
#include "app/export/videoexport.h"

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
    const fs::path folder = fs::temp_directory_path() / ("zm-fuzz-exportsong-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string song = (folder / "song.mp3").string();
    const std::string output = (folder / "out.3gp").string();
    if (std::FILE* f = std::fopen(song.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }

    // A short 3GP export: the song is resampled to 8 kHz mono and AMR-NB encoded.
    std::vector<uint8_t> frame(16 * 16 * 3, 128);
    ExportSettings settings;
    settings.songPath = song;
    settings.outputPath = output;
    settings.startMs = 250;
    settings.source = {16, 16};
    settings.video = {128, 96};
    settings.bitRate = 64000;
    settings.framesPerSecond = 24;
    settings.durationSeconds = 1;
    VideoExport video;
    if (video.Open(settings)) {
        for (int i = 0; i < 24; ++i)
            if (!video.WriteFrame(frame.data()))
                break;
        video.Close();
    }
    std::error_code ignored;
    fs::remove(output, ignored);
    fs::remove(song, ignored);
    fs::remove(folder, ignored);
    return 0;
}

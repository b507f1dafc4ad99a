// The platform loads the media libraries when it first calls them, so the program starts
// without them: a process that has decoded and written nothing has none of them, and the first
// song decoded brings in those a song needs. This program links no media library itself (the
// other test programs do, to make and check their files), so it sees what the platform does.
#include "platform/media/songdecoder.h"
#include "testsupport/songfiles.h"

#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Whether a shared object whose file name starts with the name is in the process.
bool Loaded(const char* name)
{
    struct Search {
        const char* name;
        bool found;
    } search{name, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            const char* slash = info->dlpi_name ? std::strrchr(info->dlpi_name, '/') : nullptr;
            const char* file = slash ? slash + 1 : info->dlpi_name;
            if (file && std::strncmp(file, s->name, std::strlen(s->name)) == 0)
                s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

TEST(MediaLibraries, AreLoadedByTheFirstSongDecoded)
{
    for (const char* library : {"libavutil.so", "libavcodec.so", "libavformat.so", "libswresample.so",
                                "libswscale.so", "libopencore-amrnb.so"})
        EXPECT_FALSE(Loaded(library)) << library << " is loaded before anything was decoded";

    const std::filesystem::path song =
        std::filesystem::temp_directory_path() / ("medialibraries_" + std::to_string(getpid()) + ".wav");
    constexpr int kRate = 22050;
    zmtest::WriteToneWav(song.string(), kRate, 2, kRate);
    std::vector<int16_t> stereo;
    std::string error;
    const bool decoded = platform::DecodeSong(song.string(), kRate, stereo, error);
    std::filesystem::remove(song);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(stereo.size(), 2u * kRate);
    for (const char* library : {"libavutil.so", "libavcodec.so", "libavformat.so", "libswresample.so"})
        EXPECT_TRUE(Loaded(library)) << library << " is what a song needs";
    EXPECT_FALSE(Loaded("libswscale.so")) << "pictures are scaled only for movies and videos";
    EXPECT_FALSE(Loaded("libopencore-amrnb.so")) << "AMR sound is encoded only for 3GP videos";
}

} // namespace

// Writes the seed movies of the movie fuzz target (tests/fuzz/corpus/movie/): one tiny movie in
// each container and video coding the player reads. Run by hand when the seeds need making
// again: zm_makemovieseeds tests/fuzz/corpus/movie
#include "testsupport/testmovies.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    struct Seed {
        const char* name;
        const char* codec;
        bool sound;
    } seeds[] = {{"mpeg4.avi", "mpeg4", false},
                 {"mpeg1-sound.mpg", "mpeg1video", true},
                 {"mpeg2.mpg", "mpeg2video", false},
                 {"mpeg4.mp4", "mpeg4", false}};
    for (const Seed& seed : seeds) {
        zmtest::TestMovieSpec spec;
        spec.width = 32;
        spec.height = 32;
        spec.frames = 3;
        spec.codec = seed.codec;
        spec.withSound = seed.sound;
        std::string error;
        const std::string path = std::string(argv[1]) + "/" + seed.name;
        if (!zmtest::WriteTestMovie(path, spec, &error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}

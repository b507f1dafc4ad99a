// Movies made at test time with the FFmpeg libraries: every frame a solid colour of its own with
// a white band across the top, so order, orientation and size can be seen in a decoded frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zmtest {

struct TestMovieSpec {
    int width = 80;
    int height = 48;
    int frames = 6;
    int framesPerSecond = 25;
    const char* codec = "mpeg4"; // mpeg4, mpeg1video or mpeg2video
    bool withSound = false;      // an MP2 track of silence beside the video
};

// Rows of the white band at the top of every frame (one row of macroblocks, so the coding
// keeps its edge sharp).
inline constexpr int kTestMovieBand = 16;

// Frame i's colour as 0xRRGGBB (the colours repeat after eight frames).
uint32_t TestMovieColour(int frame);

// Whether two 0xRRGGBB colours are within `tolerance` in every channel (a coded picture's
// colours come back a few levels off).
::testing::AssertionResult NearColour(uint32_t got, uint32_t want, int tolerance = 24);

// Writes the movie; the container follows the name (".avi", ".mpg", ".mp4"). False, with a
// reason in error, when the libraries refuse.
bool WriteTestMovie(const std::string& path, const TestMovieSpec& spec, std::string* error = nullptr);

} // namespace zmtest

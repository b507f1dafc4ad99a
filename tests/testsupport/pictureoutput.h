// Pictures the pixel tests leave for a person to look at: read-back frames written as PNG files
// under the build folder (test-output/), small frames enlarged so single pixels show.
#pragma once

#include <cstdint>
#include <string>

namespace zmtest {

// Writes a BGRA image (top row first) as an opaque PNG (alpha is checked by value, not shown),
// each pixel as scale x scale; scale 0 enlarges frames up to 128 wide four times.
bool WritePng(const std::string& path, const uint8_t* bgra, int width, int height, int scale = 0);

// Path of a test picture: <build>/test-output[/folder]/name, the folder made.
std::string OutputPath(const std::string& name, const std::string& folder = "");

} // namespace zmtest

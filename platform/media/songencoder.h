// Encoding a song file: interleaved 16-bit stereo samples into a constant-bit-rate MP3 file.
//
// The data generator writes the demo song through this. The file is MPEG-1 Layer III from
// LAME (through FFmpeg's encoder), with no ID3 tag and no Xing/LAME header, and the library's
// bit-exact mode on, so the same samples give the same bytes on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Writes path (created or replaced). rate is the sample rate in Hz, bitRate in bits per second.
// On failure returns false with a short reason in error; the file may then be incomplete.
bool EncodeMp3Song(const std::string& path, const std::vector<int16_t>& stereo, int rate, int bitRate,
                   std::string& error);

} // namespace platform

// Decoding a whole song file into memory.
//
// DecodeSong reads any audio file FFmpeg understands (WAV, MP3, ...) and converts its first
// audio stream to interleaved signed 16-bit stereo at the asked-for rate, all at once: the
// media service keeps songs as plain sample arrays so that positions are exact sample counts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// On failure returns false with a short reason in error (which file, which step).
bool DecodeSong(const std::string& path, int rate, std::vector<int16_t>& stereo, std::string& error);

}  // namespace platform

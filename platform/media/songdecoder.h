// Decoding a whole song file into memory.
//
// DecodeSong reads a song file (MP3 or WAV, songfile.h) and converts its audio stream to
// interleaved signed 16-bit stereo at the asked-for rate, all at once: the media service keeps
// songs as plain sample arrays so that positions are exact sample counts. A song longer than
// the longest song taken is refused, by its header or once that much is decoded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// On failure returns false with a short reason in error (which file, which step).
bool DecodeSong(const std::string& path, int rate, std::vector<int16_t>& stereo, std::string& error);

} // namespace platform

// The demo song: a minute of generated music at 120 beats a minute, written as an MP3 file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

inline constexpr int kSongRate = 44100;
inline constexpr int kSongSeconds = 60;
inline constexpr int kSongBitRate = 128000;
inline constexpr double kSongBeatsPerMinute = 120.0;

// Interleaved 16-bit stereo: kick on every beat, snare on beats 2 and 4, a bass line in eighths
// and a chord pad over a four-bar progression.
std::vector<int16_t> SynthesizeSong();

// sounds/music04.mp3.
bool WriteSong(const std::string& root, std::string* error);

} // namespace datagen

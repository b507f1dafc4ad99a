// Opening a song file for decoding, shared by playback and the video export.
//
// Songs are MP3 or WAV files (a scrambled song is one of them once restored), so only those two
// containers are read, and only the decoders such files carry (MPEG audio, PCM, a-law, mu-law,
// Microsoft and IMA ADPCM) ever see their data. The library's format probes still look at the
// first bytes to tell what the file is; a file they take for anything else is refused before
// any other reader parses it. Only the local file itself is read, whatever its name says.
// Songs run a few minutes; one longer than kLongestSongMs is refused.
#pragma once

#include <cstdint>
#include <string>

struct AVCodec;
struct AVFormatContext;

namespace platform {

inline constexpr int64_t kLongestSongMs = 20 * 60 * 1000;

// avformat_open_input on path as an MP3 or WAV file with bounded probing; the library's result
// (negative on failure, *input then null). The caller closes the context.
int OpenSongInput(const std::string& path, AVFormatContext** input);

// Whether codec is one of the song decoders.
bool IsSongDecoder(const AVCodec* codec);

// Whether the container states a length beyond the longest song.
bool SongTooLong(const AVFormatContext* input);

} // namespace platform

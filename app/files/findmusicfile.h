// The song file of a song number: "sounds/musicNN" with the first extension that exists.
#pragma once

#include <cstdint>
#include <string>

struct MusicFile {
    int32_t songIndex = 0; // the index asked for, at most 99
    std::string path;      // .wav, else .mp3 when it exists, else .snd (whether or not it exists)
};

// The file of song index (numbered index + 1).
MusicFile FindMusicFile(int32_t songIndex);

// The names the song is looked for under, for telling a user that none exists:
// "sounds/music04.wav, .mp3 or .snd".
std::string MusicFileNames(int32_t songIndex);

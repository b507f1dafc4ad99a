// The two one-number tuning files the program reads from the current folder at start.
//
// "AnimsSteps.txt" holds the model loader's key-thinning step (at least 1, default 1);
// "MusicSync.txt" holds the music-to-animation offset in 24ths of a second (default 0, any
// sign). A missing file, or one that does not start with a number, leaves the value as it is.
#pragma once

extern int gAnimKeyStep;
extern int gMusicSyncOffset;

// Reads a leading decimal number (after white space) from the file; false when the file does
// not open or holds no number there.
bool ReadTuningNumber(const char* path, int& value);

// Reads both files into gAnimKeyStep and gMusicSyncOffset.
void ReadTuningFiles();

// The program's folders under the user's folders.
//
// GetUserFolder names a folder by kind and creates the program's own levels when they are
// missing (creation failures are not reported; the next write simply fails):
//   0  the user's documents folder
//   1  documents/ZelvoMaker/My Zelvos   (saved takes)
//   2  the user's videos folder         (exported videos)
//   3  data home/Tarnwell/ZelvoMaker    (the temporary restored song)
// Any other kind, and every kind when the user's home is unknown, gives an empty string.
// Paths use '/' and have no trailing separator.
#pragma once

#include <string>

// The kinds of folder.
constexpr int kDocumentsFolder = 0;
constexpr int kSavedTakesFolder = 1;
constexpr int kVideosFolder = 2;
constexpr int kRestoredSongFolder = 3;

std::string GetUserFolder(int kind);

// Joining a folder and a file name the engine's way.
//
// A name counts as rooted, and is taken as it stands, when it has at least two characters and
// starts with '/', '.' or '\', or has ':' as its second or third character (a drive letter).
// Any other name is appended to the folder with a '/'; an empty folder leaves the name alone.
#pragma once

#include <memory>

// A new string (the caller owns it), or null when name is null.
std::unique_ptr<char[]> JoinPath(const char* folder, const char* name);

// Cutting file names into folder, title and extension.
//
// Paths may use '\', '/' or ':' as separators. The character-array forms return a new array
// the caller owns, or null; the Str forms return the same text as a string, empty for null.
#pragma once

#include <memory>
#include <string>

// Index of the file name inside path: just after the last separator ('\', '/', ':') or after
// the last '.' that is followed by '.', '\' or '/'. 0 when there is none, and 0 when that index
// is the end of the path (a path ending in a separator is taken as a whole).
int FindFileNameStart(const char* path);

// path with its extension of 1 to 3 characters replaced by ext (at most 3 characters).
// Null when either is null, ext is too long or path has no such extension.
std::unique_ptr<char[]> ReplaceExtension(const char* path, const char* ext);
std::string ReplaceExtensionStr(const char* path, const char* ext);

// The file name without folder and extension; null when that is empty (also when the only '.'
// is in a folder name).
std::unique_ptr<char[]> ExtractFileTitle(const char* path);
std::string ExtractFileTitleStr(const char* path);

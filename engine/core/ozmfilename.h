// Cutting and joining file names.
//
// Names may use '\', '/' or ':' as separators. Every result is a new string; a name that has no
// such part gives an empty string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Index of the file name inside path: just after the last separator ('\', '/', ':') or after
// the last '.' that is followed by '.', '\' or '/'. 0 when there is none, and 0 when that index
// is the end of the path (a path ending in a separator is taken as a whole).
size_t FindFileNameStart(std::string_view path);

// The file name of path: the part from FindFileNameStart on.
std::string FileNamePart(std::string_view path);

// path with its extension of 1 to 3 characters replaced by ext (at most 3 characters). Empty
// when ext is too long or path has no such extension.
std::string ReplaceExtension(std::string_view path, std::string_view ext);

// The file name without folder and extension; empty when that is empty (also when the only
// '.' is in a folder name).
std::string ExtractFileTitle(std::string_view path);

// A name that is not looked up in a folder: at least two characters, and starting with '/',
// '\' or '.' ("./x", "../x", ".hidden"), or with ':' as its second or third character (a
// drive). A one-character name is never rooted.
bool IsRootedName(std::string_view name);

// A path from the root of the file system: starting with '/' or '\', or with a drive ("c:").
bool IsAbsolutePath(std::string_view path);

// name looked up in folder: a rooted name stands as it is, an empty folder gives the name, and
// otherwise folder and name are joined with exactly one separator between them (a '/' is put in
// only when the folder does not already end in '/' or '\').
std::string JoinPath(std::string_view folder, std::string_view name);

// name beside the file path names: path's folder part (up to FindFileNameStart, its separator
// included) followed by name, so "./" and "../" count from that folder. An absolute name stands
// as it is.
std::string SiblingPath(std::string_view path, std::string_view name);

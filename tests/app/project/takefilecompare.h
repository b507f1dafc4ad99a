// Take files as a test reads them back: every file of a folder by name, and how one such set
// differs from another.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace zmtest {

// Every take file a reader of the folder can read, by name (names starting with '.' are the
// slots' pointers and generations, not take files).
std::map<std::string, std::string> ReadableTakeFiles(const std::filesystem::path& folder);

// How what was read differs from what should be, file by file: a missing, an extra, or another
// file with its first line that differs; empty when they are the same.
std::string Difference(const std::map<std::string, std::string>& got,
                       const std::map<std::string, std::string>& want);

} // namespace zmtest

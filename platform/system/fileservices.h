// Small file services for the program's own files: existence tests, folder creation, whole-file
// reads and writes, replacing a file by rename, and deleting one file.
//
// Nothing here deletes a folder or walks a tree. Every operation that writes, renames or deletes
// refuses an empty path and any path that names the file-system root or an entry directly in it,
// so a missing user folder can never turn into a write to "/".
#pragma once

#include <string>

namespace platform {

bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);

// Creates one folder level; true when it exists afterwards.
bool MakeFolder(const std::string& path);

// Whether the path names a regular file (after following links). Never blocks: a FIFO, a
// device or a folder is simply not one.
bool IsRegularFile(const std::string& path);

// Opens a regular file for reading (close-on-exec) without ever blocking on the open: a FIFO,
// device or folder is refused (-1) before anything is read from it. The descriptor is in
// blocking mode again when returned.
int OpenRegularFileForReading(const std::string& path);

// The default limit of ReadWholeFile; callers pass one that fits their kind of file.
constexpr size_t kWholeFileDefaultLimit = 64u << 20;

// Whole-file read in binary; false when the path is not a regular file, the file is larger
// than maxBytes, or it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes = kWholeFileDefaultLimit);

// Creates or truncates the file and writes every byte; false when any step fails (including
// the final close), in which case the file may hold part of the data.
bool WriteWholeFile(const std::string& path, const void* data, size_t size);

// Moves a file onto another name, replacing what was there, in one step.
bool ReplaceFile(const std::string& from, const std::string& to);

// Deletes exactly one regular file (never a folder); false when it is not there.
bool DeleteOneFile(const std::string& path);

// The current folder as an absolute path (empty when it cannot be told), and changing it.
std::string CurrentFolder();
bool EnterFolder(const std::string& path);

// The absolute folder of the running program's own file (empty when it cannot be told).
std::string ProgramFolder();

// True for the paths the writing operations refuse (empty, "/", or an entry directly in "/").
bool IsUnsafeWritePath(const std::string& path);

} // namespace platform

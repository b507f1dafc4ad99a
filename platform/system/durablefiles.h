// File steps for saves that must survive a crash and switch all at once: writes flushed to the
// disk, folders flushed so their entries are, symbolic links made and read, and the files of
// one folder level listed and removed.
//
// Like fileservices.h, every step that writes, links or deletes refuses an empty path and any
// path that names the file-system root or an entry directly in it. Nothing here walks a tree:
// RemoveFolderOfFiles deletes the regular files and links directly in one folder and then the
// folder, and fails (deleting nothing more) when the folder holds a folder.
#pragma once

#include <string>
#include <vector>

namespace platform {

// WriteWholeFile, then the data flushed to the disk before the file is closed.
bool WriteWholeFileDurably(const std::string& path, const void* data, size_t size);

// Flushes a folder's entries (names created, renamed or removed in it) to the disk.
bool SyncFolder(const std::string& path);

// Creates a symbolic link at path whose text is target (usually relative to the link's folder).
bool MakeSymlink(const std::string& target, const std::string& path);
// The text of the symbolic link at path; false when path is not a link.
bool ReadSymlink(const std::string& path, std::string& target);
bool IsSymlink(const std::string& path);
// A second name for a regular file (same data, same folder's file system).
bool MakeHardLink(const std::string& existing, const std::string& path);

// Creates a folder that did not exist: false when the name is taken (by anything, even a
// dangling link) or the folder cannot be made, so that a caller never takes on a folder that
// someone else made.
bool MakeNewFolder(const std::string& path);

// Names of the entries directly in a folder ("." and ".." left out); empty when it cannot be read.
std::vector<std::string> ListFolder(const std::string& path);
// Deletes the regular files and links directly in the folder, then the folder.
bool RemoveFolderOfFiles(const std::string& path);

} // namespace platform

// A file opened for reading bytes: the engine's one way to read a file from disk.
//
// Open resolves the name first (platform/system/pathresolve.h), so data written with '\' and
// any letter case opens here; inside a FolderListingScope a name its listings lack is not tried.
// Only regular files open (a FIFO or device is refused without blocking). The file is closed
// by Close or when the object goes away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace platform {

class InputFile {
public:
    InputFile() = default;
    ~InputFile() { Close(); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool Open(const char* name);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // Length in bytes, found by seeking to the end and back to the start; -1 on failure.
    int64_t Size();
    // Moves the read position to offset bytes from the start.
    bool Seek(int64_t offset);
    // Reads up to count bytes; returns how many were read.
    size_t Read(void* destination, size_t count);

private:
    std::FILE* file_ = nullptr;
};

} // namespace platform

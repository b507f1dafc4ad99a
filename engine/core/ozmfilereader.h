// The engine's buffered read-only input.
//
// A reader reads one source at a time through one buffer:
//   - a file on disk (streamed in pieces of bufferSize bytes),
//   - a built-in resource of the program (ozmresource.h), copied whole into the buffer, used
//     when no file of that name exists,
//   - a memory block: an entry of a pack in the engine's pack list (consulted first by every
//     Open) or a caller's block (OpenMemory). The reader reads the block in place and never
//     frees it; it must outlive the reading.
// The buffer is the reader's own except in memory mode; it is allocated on the first Fill and
// freed on destruction or Close(true).
//
// Reads never go past the end of the data: Read takes at most what is left, and ReadLine stops
// at the end, returning a last line that has no line end as a line.
//
// One thread; a reader is not shared.
#pragma once

#include "platform/system/inputfile.h"

#include <cstdint>
#include <memory>

// The caller's line buffer of ReadLine holds this many characters with the terminator.
constexpr int kOzmLineSize = 2048;
constexpr int kOzmDefaultBufferSize = 16384;

// Kinds of file for Open's binary test.
enum : int {
    kOzmFileKindModel = 3, // the engine's model format: text files begin with '/'
    kOzmFileKindX = 4,     // DirectX .X: binary files say "bin" at bytes 8 to 10
};

class ozmFileReaderBase {
public:
    virtual ~ozmFileReaderBase() = default;
    virtual bool OpenFile(const char* name) = 0;
    virtual void CloseFile(bool freeBuffer) = 0;
    virtual bool Fill() = 0;
    virtual void SetBufferSize(int size) = 0;
};

class ozmFileReader : public ozmFileReaderBase {
public:
    ozmFileReader() = default;
    ~ozmFileReader() override = default;
    ozmFileReader(const ozmFileReader&) = delete;
    ozmFileReader& operator=(const ozmFileReader&) = delete;

    // Opens name from disk, or else from the built-in "TEXTURE" and "BITMAP" resources.
    bool OpenFile(const char* name) override;
    void CloseFile(bool freeBuffer) override;
    // Reads the next piece of the file into the buffer; nothing to do for other sources.
    bool Fill() override;
    // A new buffer size for an open file, used from the next Fill. Reading goes on where it
    // was. Ignored before an open, in memory mode and for sizes below 1.
    void SetBufferSize(int size) override;

    // Opens name from the engine's packs, or else as OpenFile does. With isBinary, the first
    // piece is read and *isBinary tells whether a file of that kind is in its binary form.
    bool Open(const char* name, int kind = 0, bool* isBinary = nullptr);
    // Reads a caller's block in place.
    void OpenMemory(const void* data, int size);
    void Close(bool freeBuffer);

    // Copies up to count bytes to destination (skips them when it is null); returns how many
    // were taken. Once the buffer is used up, a piece of a file at least the buffer's size is
    // read straight into destination.
    int Read(void* destination, int count);
    // Reads the next line into line (kOzmLineSize characters): tabs become spaces; bytes 0 to
    // 13 and 128 to 255 end a line; runs of line ends count as one. A longer line is cut to
    // kOzmLineSize - 1 characters and reported. False at the end of the data.
    bool ReadLine(char* line);
    // Every byte from the read position to the end in one block, without consuming them: a
    // block's or resource's own bytes, or for a disk file the buffer made that size and filled
    // by one read. Null when nothing is left or the file gives fewer bytes.
    const uint8_t* HoldRest();
    bool IsEof() const { return position >= size; }
    // Address of the current byte in the buffer.
    const uint8_t* GetCursor() const { return buffer ? buffer + cursor : nullptr; }

    int32_t GetPosition() const { return position; }
    int32_t GetSize() const { return size; }
    int32_t GetBufferSize() const { return bufferSize; }
    bool IsMemoryMode() const { return memoryMode; }
    // Whether the data comes from a file on disk (rather than from memory).
    bool IsFileOpen() const { return file.IsOpen(); }

    uint8_t noPacks = 0; // when set, Open does not look in the packs

protected:
    int32_t position = 0; // bytes consumed since the open
    int32_t size = 0;     // length of the data
    int32_t bufferSize = kOzmDefaultBufferSize;
    int32_t cursor = 0; // read position inside the buffer
    const uint8_t* buffer = nullptr;
    bool memoryMode = false;
    platform::InputFile file;

private:
    // The byte at the read position, filling as needed; false at the end of the data.
    bool Peek(uint8_t& byte);
    void Advance()
    {
        ++position;
        ++cursor;
    }
    void ForgetBlock();
    void FreeBuffer();

    std::unique_ptr<uint8_t[]> ownBuffer_;
    int32_t ownCapacity_ = 0;
};

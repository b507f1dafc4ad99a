// The bytes of an image file as a decoder takes them, front to back.
//
// A block in memory (a caller's bytes, a pack entry, a built-in resource) is read in place. A
// file on disk is read piece by piece into a small window, and large pieces (whole rows of
// pixels) go straight from the file to their destination, so a decoder never holds the whole
// file beside the picture it makes.
//
// A decoder asks for the bytes it is about to look at with Need, looks at them, and takes
// them with Take; Copy and Skip move on by a known count. Every call that would go past the
// end of the data fails instead, and nothing is taken.
#pragma once

#include "engine/core/ozmfilereader.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class ozmByteSource {
public:
    static constexpr size_t kDefaultWindow = 64 * 1024;

    // The block's bytes, read in place; the block must outlive the source.
    ozmByteSource(const uint8_t* data, size_t size);
    // The rest of the reader's open data from its read position: in place when the reader
    // holds it in memory, else from the file through a window of about windowSize bytes
    // (larger when a decoder needs more in one piece).
    explicit ozmByteSource(ozmFileReader& reader, size_t windowSize = kDefaultWindow);
    ozmByteSource(const ozmByteSource&) = delete;
    ozmByteSource& operator=(const ozmByteSource&) = delete;

    // Bytes taken since the start, and bytes left after them.
    size_t Position() const { return position_; }
    size_t Left() const { return size_ - position_; }

    // At least n bytes from the read position on, in one piece, without taking them; null
    // when fewer than n are left. Held() then tells how many lie there in one piece.
    const uint8_t* Need(size_t n)
    {
        if (n <= Held())
            return at_;
        return Refill(n);
    }
    size_t Held() const { return static_cast<size_t>(end_ - at_); }
    // Takes n of the bytes held (n at most Held()).
    void Take(size_t n)
    {
        at_ += n;
        position_ += n;
    }
    // Copies the next n bytes to destination and takes them; false, with nothing taken, when
    // fewer are left or the file fails.
    bool Copy(void* destination, size_t n);
    // Takes the next n bytes without looking at them; false when fewer are left.
    bool Skip(size_t n);

private:
    const uint8_t* Refill(size_t n);

    ozmFileReader* reader_ = nullptr; // null when reading a block in place
    const uint8_t* at_ = nullptr;
    const uint8_t* end_ = nullptr;
    size_t position_ = 0;
    size_t size_ = 0;
    std::unique_ptr<uint8_t[]> window_;
    size_t capacity_ = 0;
};

#include "engine/load/ozmbytesource.h"

#include <algorithm>
#include <climits>
#include <cstring>

ozmByteSource::ozmByteSource(const uint8_t* data, size_t size)
    : at_(data), end_(data ? data + size : data), size_(data ? size : 0)
{
}

ozmByteSource::ozmByteSource(ozmFileReader& reader, size_t windowSize)
{
    const int32_t left = reader.GetSize() - reader.GetPosition();
    if (left <= 0)
        return;
    size_ = static_cast<size_t>(left);
    if (!reader.IsFileOpen()) {
        // A pack entry, a caller's block or a built-in resource: all of it is in memory.
        at_ = reader.HoldRest();
        end_ = at_ ? at_ + size_ : at_;
        if (!at_)
            size_ = 0;
        return;
    }
    reader_ = &reader;
    capacity_ = std::max<size_t>(windowSize, 1);
}

const uint8_t* ozmByteSource::Refill(size_t n)
{
    if (!reader_ || n > Left())
        return nullptr;
    // The bytes held but not yet taken move to the front of the window (a larger one when n
    // does not fit), and the file fills the rest of it.
    const size_t kept = Held();
    if (!window_ || n > capacity_) {
        const size_t capacity = std::max(n, capacity_);
        auto larger = std::make_unique_for_overwrite<uint8_t[]>(capacity);
        if (kept)
            std::memcpy(larger.get(), at_, kept);
        window_ = std::move(larger);
        capacity_ = capacity;
    } else if (kept) {
        std::memmove(window_.get(), at_, kept);
    }
    at_ = window_.get();
    end_ = at_ + kept;
    const size_t want = std::min(capacity_ - kept, Left() - kept);
    const int got = reader_->Read(window_.get() + kept, static_cast<int>(std::min<size_t>(want, INT_MAX)));
    end_ += std::max(got, 0);
    return n <= Held() ? at_ : nullptr;
}

bool ozmByteSource::Copy(void* destination, size_t n)
{
    if (n > Left())
        return false;
    const size_t held = std::min(n, Held());
    if (held)
        std::memcpy(destination, at_, held);
    if (held == n) {
        Take(n);
        return true;
    }
    // The rest comes from the file straight to the destination.
    const size_t rest = n - held;
    if (!reader_ || rest > INT_MAX ||
        reader_->Read(static_cast<uint8_t*>(destination) + held, static_cast<int>(rest)) !=
            static_cast<int>(rest)) {
        // The file ended early: nothing more can be read from it.
        size_ = position_;
        at_ = end_;
        return false;
    }
    Take(held);
    position_ += rest;
    return true;
}

bool ozmByteSource::Skip(size_t n)
{
    if (n > Left())
        return false;
    const size_t held = std::min(n, Held());
    Take(held);
    if (held == n)
        return true;
    const size_t rest = n - held;
    if (!reader_ || rest > INT_MAX ||
        reader_->Read(nullptr, static_cast<int>(rest)) != static_cast<int>(rest)) {
        size_ = position_;
        return false;
    }
    position_ += rest;
    return true;
}

// The growable array.
//
// An ozmArray<T> owns its block of elements, not what pointer elements point to. The block has
// room for `capacity` elements, of which the first `count` are in use. When Add finds the block
// full, the capacity grows by the owner's growStep (at least by one) and the elements in use
// move to the new block. Owners set growStep before the first Add.
//
// Not locked; one thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

template <class T> class ozmArray {
public:
    ozmArray() = default;
    explicit ozmArray(int32_t step) : growStep(step) {}

    void Add(T value)
    {
        if (count == capacity) {
            // A step of 0 or below would leave no room for the new element.
            capacity += std::max<int32_t>(growStep, 1);
            block_.resize(static_cast<size_t>(capacity));
        }
        block_[static_cast<size_t>(count)] = std::move(value);
        ++count;
    }

    T& operator[](int32_t index) { return block_[static_cast<size_t>(index)]; }
    const T& operator[](int32_t index) const { return block_[static_cast<size_t>(index)]; }

    // The block, null while the capacity is 0.
    T* Data() { return capacity ? block_.data() : nullptr; }
    const T* Data() const { return capacity ? block_.data() : nullptr; }

    T* begin() { return Data(); }
    T* end() { return Data() + count; }
    const T* begin() const { return Data(); }
    const T* end() const { return Data() + count; }

    // Frees the block: count and capacity become 0.
    void Free()
    {
        std::vector<T>().swap(block_);
        count = capacity = 0;
    }

    int32_t count = 0;
    int32_t capacity = 0;
    int32_t growStep = 0;

protected:
    std::vector<T> block_; // capacity elements
};

/*
 * Implements the key array's growth, time-ordered insertion, appending, removal and time lookups
 * over one contiguous block. Calls that add or remove records then rebuild first, last and cursor
 * (ResetEnds) and the isFirst/isLast marks (RenewMarks); removing every record frees the block
 * instead. FindKeyCached starts from cursor and moves it, while FindKey scans from the start and
 * changes nothing.
 */
#include "engine/core/ozmkeyarray.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

// Grows by at least growStep: with capacity and count 504 and n 1000 the block becomes 504 +
// max(500, 1000) = 1504 records; with n 1 it becomes 1004. A size over INT32_MAX / 2 fails before
// allocating and leaves the array as it was.
template <class Key> bool ozmKeyArray<Key>::Reserve(int n)
{
    int64_t needed = static_cast<int64_t>(count) + n;
    if (needed <= capacity)
        return true;
    int64_t grown = static_cast<int64_t>(capacity) + std::max<int64_t>(growStep, needed - capacity);
    if (grown > INT32_MAX / 2)
        return false;
    Key* block = new (std::nothrow) Key[static_cast<size_t>(grown)];
    if (!block)
        return false;
    for (int i = 0; i < count; ++i) {
        block[i] = std::move(keys[i]);
        keys[i].Detach();
    }
    delete[] keys;
    keys = block;
    capacity = static_cast<int32_t>(grown);
    ResetEnds();
    return true;
}

template <class Key> void ozmKeyArray<Key>::ResetEnds()
{
    first = count > 0 ? keys : nullptr;
    last = count > 0 ? keys + count - 1 : nullptr;
    cursor = first;
}

// Clears the marks of records from index `from` on and of the record before it, then marks
// the two ends.
template <class Key> void ozmKeyArray<Key>::RenewMarks(int from)
{
    // Starts one record early: appending two records to three gives from 3, so records 2 to 4 are
    // cleared and record 2 loses its old last mark before record 4 gets it.
    for (int i = std::max(0, from - 1); i < count; ++i)
        keys[i].isFirst = keys[i].isLast = 0;
    if (count > 0) {
        keys[0].isFirst = 1;
        keys[count - 1].isLast = 1;
    }
}

template <class Key> Key* ozmKeyArray<Key>::Append(const Key* source, int n)
{
    if (n < 1)
        return nullptr;
    // Appending records of this very array: copy them out before growth moves them.
    std::vector<Key> own;
    if (source && keys) {
        auto base = reinterpret_cast<uintptr_t>(keys), end = reinterpret_cast<uintptr_t>(keys + capacity);
        auto at = reinterpret_cast<uintptr_t>(source);
        if (at >= base && at < end) {
            own.assign(source, source + n);
            source = own.data();
        }
    }
    if (!Reserve(n))
        return nullptr;
    int start = count;
    for (int i = 0; i < n; ++i)
        keys[start + i] = source ? source[i] : Key();
    count += n;
    // Read after Reserve, which resets cursor to first when the block grows; without growth the
    // caller's lookup position is kept.
    Key* cursorBefore = cursor;
    ResetEnds();
    if (cursorBefore)
        cursor = cursorBefore;
    RenewMarks(start);
    return keys + start;
}

template <class Key> Key* ozmKeyArray<Key>::Insert(const Key& key)
{
    // The key may be a record of this very array, which growth would move.
    Key copy = key;
    if (!Reserve(1))
        return nullptr;
    int i = 0;
    // Linear scan to the first record not earlier than the key: with times 0, 10, 20 and a key at
    // 15 it stops at index 2, 20 moves to index 3 and the key takes index 2.
    while (i < count && keys[i].time < copy.time)
        ++i;
    if (i < count && keys[i].time == copy.time) {
        keys[i] = std::move(copy);
        RenewMarks(0);
        return keys + i;
    }
    for (int j = count; j > i; --j)
        keys[j] = std::move(keys[j - 1]);
    keys[i] = std::move(copy);
    ++count;
    ResetEnds();
    RenewMarks(0);
    return keys + i;
}

template <class Key> void ozmKeyArray<Key>::RemoveKeys(Key* key, int n)
{
    if (!keys || !key || n < 1)
        return;
    auto base = reinterpret_cast<uintptr_t>(keys), at = reinterpret_cast<uintptr_t>(key);
    // Only a pointer on a record boundary within the used records counts; n is clipped to the
    // records left, so count 5, index 3 and n 10 remove two.
    if (at < base || (at - base) % sizeof(Key) != 0)
        return;
    uintptr_t index = (at - base) / sizeof(Key);
    if (index >= static_cast<uintptr_t>(count))
        return;
    int from = static_cast<int>(index);
    n = std::min(n, count - from);
    for (int i = from; i + n < count; ++i)
        keys[i] = std::move(keys[i + n]);
    for (int i = count - n; i < count; ++i)
        keys[i] = Key(); // releases what the removed records held
    count -= n;
    if (count == 0) {
        Free();
        return;
    }
    ResetEnds();
    RenewMarks(0);
}

template <class Key> void ozmKeyArray<Key>::Free()
{
    delete[] keys;
    keys = first = last = cursor = nullptr;
    capacity = 0;
    count = 0;
}

template <class Key> Key* ozmKeyArray<Key>::FindKeyCached(float& t, uint32_t flags)
{
    Key* key = cursor ? cursor : first;
    if (!key)
        return nullptr;
    bool clamp = (flags & OZM_FIND_CLAMP) != 0;
    // Cursor at or past t: walk back to a record below t. With times 0, 10, 20, cursor at 10 and t
    // 5 this returns 0; for t 0 or less none qualifies, and the clamp bit chooses between first (t
    // set to 0) and null.
    if (key->time >= t) {
        while (key != first) {
            --key;
            if (key->time < t) {
                cursor = key;
                return key;
            }
        }
        if (!clamp)
            return nullptr;
        t = first->time;
        cursor = first;
        return first;
    }
    // Otherwise walk forward until the successor reaches t: cursor at 10 and t 15 returns 10; t 25
    // ends on last, returned with or without the clamp bit.
    for (; key != last; ++key) {
        if ((key + 1)->time >= t) {
            cursor = key;
            return key;
        }
    }
    cursor = last;
    if (clamp)
        t = last->time;
    return last;
}

template <class Key> Key* ozmKeyArray<Key>::FindKey(float t, uint32_t flags) const
{
    for (int i = 0; i < count; ++i) {
        float kt = keys[i].time;
        // AFTER outranks AT_OR_AFTER; with neither bit only an exact time matches.
        bool hit = (flags & OZM_FIND_AFTER) ? kt > t : (flags & OZM_FIND_AT_OR_AFTER) ? kt >= t : kt == t;
        if (hit)
            return keys + i;
    }
    return nullptr;
}

template class ozmKeyArray<ozmPosKey>;
template class ozmKeyArray<ozmRotKey>;
template class ozmKeyArray<ozmScaleKey>;
template class ozmKeyArray<ozmPosSplineKey>;
template class ozmKeyArray<ozmRotSplineKey>;
template class ozmKeyArray<ozmScaleSplineKey>;
template class ozmKeyArray<ozmMorphKey>;

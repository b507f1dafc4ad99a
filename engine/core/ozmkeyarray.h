// A channel's keys: one block of records kept in ascending time.
//
// The array owns its block. Records lie next to each other, so a key reaches its neighbours
// directly; `first` and `last` point at the records in use at both ends and are the only ones
// carrying the isFirst and isLast marks. The block grows by at least `growStep` records at a
// time; records move to the new block (a morph key's reference moves with it). Growth that
// cannot be allocated leaves the array unchanged and the adding call returns null.
//
// `cursor` remembers where the last FindKeyCached ended, so that evaluating a clip frame after
// frame walks one or two records at most. Pointers into the array are valid until the next
// call that adds or removes records.
#pragma once

#include "engine/core/ozmanimkeys.h"

#include <cstdint>

// FindKey and FindKeyCached flags.
enum : uint32_t {
    OZM_FIND_CLAMP = 1,       // FindKeyCached: clamp the time to the first or last key
    OZM_FIND_AT_OR_AFTER = 2, // FindKey: the first key at or after the time
    OZM_FIND_AFTER = 4,       // FindKey: the first key strictly after the time
};
// What the track evaluators pass to FindKeyCached.
constexpr uint32_t OZM_FIND_EVALUATE = 33;

template <class Key> class ozmKeyArray {
public:
    ozmKeyArray() = default;
    ~ozmKeyArray() { Free(); }
    ozmKeyArray(const ozmKeyArray&) = delete;
    ozmKeyArray& operator=(const ozmKeyArray&) = delete;

    // Appends n records after the last one without looking at their times: copies of
    // source[0..n) or, without a source, default records. Returns the first new record.
    Key* Append(const Key* source, int n);
    // Stores a copy of the key in time order; a record of exactly the same time is
    // overwritten. Returns the stored record.
    Key* Insert(const Key& key);
    // Removes n records from key on; a key outside the array does nothing.
    void RemoveKeys(Key* key, int n);
    void Free();

    // The record starting the segment that holds t (its time below t, its successor's at or
    // after t). See the flags above; with the clamp bit t is moved onto the end key reached.
    Key* FindKeyCached(float& t, uint32_t flags);
    Key* FindKey(float t, uint32_t flags) const;

    bool HasBlock() const { return keys != nullptr; }
    Key* begin() const { return keys; }
    Key* end() const { return keys + count; }

    int32_t capacity = 0;
    int32_t growStep = 500;
    int32_t count = 0;
    Key* keys = nullptr;
    Key* first = nullptr;
    Key* last = nullptr;
    Key* cursor = nullptr;

private:
    bool Reserve(int n);
    void RenewMarks(int from);
    void ResetEnds();
};

extern template class ozmKeyArray<ozmPosKey>;
extern template class ozmKeyArray<ozmRotKey>;
extern template class ozmKeyArray<ozmScaleKey>;
extern template class ozmKeyArray<ozmPosSplineKey>;
extern template class ozmKeyArray<ozmRotSplineKey>;
extern template class ozmKeyArray<ozmScaleSplineKey>;
extern template class ozmKeyArray<ozmMorphKey>;

#include "engine/core/ozmkeyarray.h"

#include "animtestsupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using animtest::CountedTarget;

// Keys at the given times with value x = time.
void Fill(ozmKeyArray<ozmPosKey>& keys, std::initializer_list<float> times)
{
    for (float t : times) {
        ozmPosKey k(t, ozmVector3(t, 0, 0));
        keys.Append(&k, 1);
    }
}

std::vector<float> Times(const ozmKeyArray<ozmPosKey>& keys)
{
    std::vector<float> times;
    for (const ozmPosKey& k : keys)
        times.push_back(k.time);
    return times;
}

// Only the ends carry the marks.
void ExpectMarks(const ozmKeyArray<ozmPosKey>& keys)
{
    for (int i = 0; i < keys.count; ++i) {
        EXPECT_EQ(keys.keys[i].isFirst, i == 0 ? 1 : 0) << i;
        EXPECT_EQ(keys.keys[i].isLast, i == keys.count - 1 ? 1 : 0) << i;
    }
    if (keys.count > 0) {
        EXPECT_EQ(keys.first, keys.keys);
        EXPECT_EQ(keys.last, keys.keys + keys.count - 1);
    }
}

TEST(KeyArray, AppendGrowsAndRenewsMarks)
{
    ozmKeyArray<ozmPosKey> keys;
    keys.growStep = 2;
    Fill(keys, {0, 1, 2});
    EXPECT_EQ(keys.count, 3);
    EXPECT_EQ(keys.capacity, 4);
    ExpectMarks(keys);
    // A shortfall beyond the step grows by the shortfall.
    ozmPosKey batch[5];
    ozmPosKey* added = keys.Append(batch, 5);
    EXPECT_EQ(added, keys.keys + 3);
    EXPECT_EQ(keys.capacity, 8);
    EXPECT_EQ(keys.count, 8);
    ExpectMarks(keys);
    // Without a source the new records are default keys.
    added = keys.Append(nullptr, 2);
    EXPECT_EQ(keys.count, 10);
    EXPECT_TRUE(added->value.EqualsXYZ(0, 0, 0, 0));
    EXPECT_EQ(keys.Append(nullptr, 0), nullptr);
    EXPECT_EQ(keys.Append(nullptr, -3), nullptr);
    // A step of 0 still grows.
    ozmKeyArray<ozmPosKey> zeroStep;
    zeroStep.growStep = 0;
    Fill(zeroStep, {1, 2, 3});
    EXPECT_EQ(zeroStep.count, 3);
    // A block that cannot be had leaves the array as it was.
    ozmPosKey* before = keys.keys;
    EXPECT_EQ(keys.Append(nullptr, 0x7FFFFFF0), nullptr);
    EXPECT_EQ(keys.count, 10);
    EXPECT_EQ(keys.keys, before);
    // Appending the array's own records.
    keys.Append(keys.keys, keys.count);
    EXPECT_EQ(keys.count, 20);
    EXPECT_EQ(keys.keys[10].time, 0.0f);
    EXPECT_EQ(keys.keys[12].time, 2.0f);
    ExpectMarks(keys);
}

TEST(KeyArray, InsertKeepsTimeOrderAndOverwritesEqualTimes)
{
    ozmKeyArray<ozmPosKey> keys;
    for (float t : {5.0f, 1.0f, 9.0f, 3.0f, 7.0f}) {
        ozmPosKey k(t, ozmVector3(t, 0, 0));
        ozmPosKey* stored = keys.Insert(k);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->time, t);
    }
    EXPECT_EQ(Times(keys), (std::vector<float>{1, 3, 5, 7, 9}));
    ExpectMarks(keys);
    ozmPosKey replacement(5.0f, ozmVector3(-1, -1, -1));
    ozmPosKey* stored = keys.Insert(replacement);
    EXPECT_EQ(keys.count, 5);
    EXPECT_TRUE(stored->value.EqualsXYZ(-1, -1, -1, 0));
    EXPECT_EQ(Times(keys), (std::vector<float>{1, 3, 5, 7, 9}));
    // Inserting a copy of one of its own records.
    keys.Insert(keys.keys[4]);
    EXPECT_EQ(keys.count, 5);
    ExpectMarks(keys);
}

TEST(KeyArray, RemoveKeys)
{
    ozmKeyArray<ozmPosKey> keys;
    Fill(keys, {0, 1, 2, 3, 4});
    ozmPosKey outside;
    keys.RemoveKeys(&outside, 1);
    keys.RemoveKeys(keys.keys + 5, 1);
    keys.RemoveKeys(nullptr, 1);
    EXPECT_EQ(keys.count, 5);
    keys.RemoveKeys(keys.keys + 1, 2);
    EXPECT_EQ(Times(keys), (std::vector<float>{0, 3, 4}));
    ExpectMarks(keys);
    keys.RemoveKeys(keys.keys + 2, 100); // cut to what is left
    EXPECT_EQ(Times(keys), (std::vector<float>{0, 3}));
    ExpectMarks(keys);
    keys.RemoveKeys(keys.keys, 2);
    EXPECT_EQ(keys.count, 0);
    EXPECT_EQ(keys.capacity, 0);
    EXPECT_EQ(keys.keys, nullptr);
    EXPECT_EQ(keys.first, nullptr);
    EXPECT_EQ(keys.last, nullptr);
}

TEST(KeyArray, FindKeyCached)
{
    ozmKeyArray<ozmPosKey> keys;
    Fill(keys, {0, 10, 20, 30});
    struct Case {
        float t;
        uint32_t flags;
        int expected; // index, -1 for null
        float tAfter;
    } cases[] = {
        // Walking forward from the first key.
        {5, OZM_FIND_EVALUATE, 0, 5},
        {25, OZM_FIND_EVALUATE, 2, 25},
        {20, OZM_FIND_EVALUATE, 1, 20}, // at a key: the segment that ends there
        {35, OZM_FIND_EVALUATE, 3, 30}, // after the last: clamped
        {35, 0, 3, 35},
        // Back from the last key.
        {15, OZM_FIND_EVALUATE, 1, 15},
        {12, OZM_FIND_EVALUATE, 1, 12}, // same segment again
        {10, OZM_FIND_EVALUATE, 0, 10},
        {-5, OZM_FIND_EVALUATE, 0, 0}, // before the first: clamped
        {0, 0, -1, 0},                 // at the first key without clamp: none
        {0, OZM_FIND_CLAMP, 0, 0},
        {29, OZM_FIND_EVALUATE, 2, 29}, // forward again from the cursor
        {30, OZM_FIND_EVALUATE, 2, 30},
    };
    for (const Case& c : cases) {
        float t = c.t;
        ozmPosKey* found = keys.FindKeyCached(t, c.flags);
        int index = found ? static_cast<int>(found - keys.keys) : -1;
        EXPECT_EQ(index, c.expected) << "t " << c.t << " flags " << c.flags;
        EXPECT_EQ(t, c.tAfter) << "t " << c.t;
        if (found) {
            EXPECT_EQ(keys.cursor, found);
        }
    }
    ozmKeyArray<ozmPosKey> empty;
    float t = 3;
    EXPECT_EQ(empty.FindKeyCached(t, OZM_FIND_EVALUATE), nullptr);
}

TEST(KeyArray, FindKey)
{
    ozmKeyArray<ozmPosKey> keys;
    Fill(keys, {0, 10, 20});
    struct Case {
        float t;
        uint32_t flags;
        int expected;
    } cases[] = {
        {10, 0, 1},
        {15, 0, -1},
        {10, OZM_FIND_AT_OR_AFTER, 1},
        {10, OZM_FIND_AFTER, 2},
        {-1, OZM_FIND_AFTER, 0},
        {20, OZM_FIND_AFTER, -1},
        {21, OZM_FIND_AT_OR_AFTER, -1},
    };
    for (const Case& c : cases) {
        ozmPosKey* found = keys.FindKey(c.t, c.flags);
        EXPECT_EQ(found ? static_cast<int>(found - keys.keys) : -1, c.expected) << c.t << " " << c.flags;
    }
}

TEST(MorphKeys, ReferencesFollowTheRecords)
{
    int destroyed = 0;
    auto* a = new CountedTarget(&destroyed);
    auto* b = new CountedTarget(&destroyed);
    {
        ozmKeyArray<ozmMorphKey> keys;
        keys.growStep = 1; // every addition moves the block
        {
            ozmMorphKey ka(0.0f, ozmShare(a));
            ozmMorphKey kb(5.0f, ozmShare(b));
            keys.Insert(ka);
            keys.Insert(kb);
            EXPECT_EQ(a->refCount, 3); // the caller's, ka's and the stored copy's
        }
        EXPECT_EQ(a->refCount, 2);
        EXPECT_EQ(b->refCount, 2);
        EXPECT_EQ(keys.first->GetNext(), keys.last);
        EXPECT_EQ(keys.last->GetNext(), nullptr);

        // Overwriting in place releases the old target exactly once.
        {
            ozmMorphKey replacement(0.0f, ozmShare(b));
            keys.Insert(replacement);
        }
        EXPECT_EQ(a->refCount, 1);
        EXPECT_EQ(b->refCount, 3);
        // Overwriting with the same target keeps the count.
        keys.Insert(*keys.first);
        EXPECT_EQ(b->refCount, 3);

        keys.Append(keys.keys, 2); // copies share
        EXPECT_EQ(b->refCount, 5);
        keys.RemoveKeys(keys.keys + 1, 1);
        EXPECT_EQ(b->refCount, 4);
        keys.first->SetTarget(ozmShare(a));
        EXPECT_EQ(a->refCount, 2);
        EXPECT_EQ(b->refCount, 3);
    }
    // Freeing the array released what its keys held.
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(b->refCount, 1);
    EXPECT_EQ(destroyed, 0);
    a->Release(true);
    b->Release(true);
    EXPECT_EQ(destroyed, 2);
}

} // namespace

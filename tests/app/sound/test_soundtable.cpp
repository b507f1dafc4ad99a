/*
 * Tests SoundTable, a fixed array of named entries. FindSound matches only entries not marked
 * free, comparing names case-sensitively over the stored 63 characters. ReleaseAll stops each
 * entry's sound and resets the entry's name, state and sound. CountingBuffer stands in for a real
 * buffer by counting its Stop calls and returning a chosen result.
 */
#include "app/sound/soundtable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class CountingBuffer : public SoundBuffer {
public:
    // Holds a reference to the caller's counter, so the counter must outlive the buffer; in the
    // test, stops is declared before table and therefore outlives the buffers the table owns.
    CountingBuffer(int& stops, int32_t result) : stops_(stops), result_(result) {}
    int32_t Stop() override { return ++stops_, result_; }

private:
    int& stops_;
    int32_t result_;
};

void Use(SoundEntry& e, const std::string& name)
{
    // At most kNameSize - 1 characters are copied, so a long name is stored cut short.
    std::strncpy(e.name, name.c_str(), SoundEntry::kNameSize - 1);
    e.free = false;
    e.state = 1;
}

TEST(SoundTable, ReleasingAnEmptyTableDoesNothing)
{
    SoundTable table;
    table.ReleaseAll();
    for (int i = 0; i < SoundTable::kEntries; ++i)
        EXPECT_TRUE(table.Entry(i).free);
    EXPECT_EQ(table.FindSound(""), nullptr);
}

// A 70-character name is stored as its first 63 characters, so a 63-character query matches it and
// a 62-character one does not.
TEST(SoundTable, FindComparesTheFirst63Characters)
{
    SoundTable table;
    const std::string longName(70, 'x');
    Use(table.Entry(4), longName);
    EXPECT_EQ(table.FindSound(longName), &table.Entry(4));
    EXPECT_EQ(table.FindSound(std::string(63, 'x')), &table.Entry(4));
    EXPECT_EQ(table.FindSound(std::string(62, 'x')), nullptr);
    Use(table.Entry(5), "Boom");
    EXPECT_EQ(table.FindSound("boom"), nullptr) << "case-sensitive";
    table.Entry(5).free = true;
    EXPECT_EQ(table.FindSound("Boom"), nullptr) << "free entries are not found";
}

TEST(SoundTable, ReleaseStopsEveryBufferAndFreesTheEntry)
{
    int stops = 0;
    SoundTable table;
    Use(table.Entry(0), "a");
    auto sound = std::make_unique<SoundObject>();
    sound->buffers.emplace();
    sound->buffers->push_back(std::make_unique<CountingBuffer>(stops, 0));
    sound->buffers->push_back(std::make_unique<CountingBuffer>(stops, 4));
    EXPECT_EQ(sound->StopAll(), 4);
    stops = 0;
    table.Entry(0).sound = std::move(sound);
    Use(table.Entry(1), "b");
    // Entry 1 has no sound, yet ReleaseAll still frees it; only entry 0's two buffers are stopped,
    // giving a count of 2.
    table.ReleaseAll();
    EXPECT_EQ(stops, 2);
    EXPECT_TRUE(table.Entry(0).free);
    EXPECT_EQ(table.Entry(0).state, 0);
    EXPECT_EQ(table.Entry(0).sound, nullptr);
    EXPECT_STREQ(table.Entry(0).name, "");
    EXPECT_TRUE(table.Entry(1).free);

    SoundObject none;
    // A SoundObject with no buffer list reports kSoundNotInitialised, while an empty list stops
    // nothing and returns 0.
    EXPECT_EQ(none.StopAll(), kSoundNotInitialised);
    none.buffers.emplace();
    EXPECT_EQ(none.StopAll(), 0);
}

} // namespace

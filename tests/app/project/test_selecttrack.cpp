/*
 * Tests a track of (time, value) pairs kept in ascending time order with no two neighbours holding
 * the same value. A reset track holds the single pair (0, 0) with room for five. Insert replaces
 * the pair in effect when the new time lies less than 3000 after it, InsertExact replaces only a
 * pair at the same time, and every change merges away a pair equal to its neighbour. Take-file
 * text of a count line followed by "time value" lines is parsed under either rule, reading stops
 * at the first bad number, and formatting writes the same layout back, with camera files carrying
 * a trailing 0.00.
 */
#include "app/project/selecttrack.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// Builds a track holding exactly the pairs of a table. Every pair after the first goes through
// InsertExact, so table pairs closer than 3000 are not collapsed the way Insert would collapse
// them.
SelectTrack Make(const Pairs& pairs)
{
    SelectTrack t;
    t.Reset();
    bool first = true;
    for (auto [time, value] : pairs) {
        if (first) {
            t.SetValueAt(0, value); // the reset pair (0, 0) takes the first value
            if (time != 0)
                ADD_FAILURE() << "tracks in these tables start at time 0";
            first = false;
            continue;
        }
        t.InsertExact(time, value);
    }
    return t;
}

// Copies the pairs out so whole tracks can be compared, and printed on failure, by a single
// EXPECT_EQ.
Pairs Contents(const SelectTrack& t)
{
    Pairs out;
    for (int32_t i = 0; i < t.Count(); ++i)
        out.emplace_back(t.Pair(i).time, t.Pair(i).value);
    return out;
}

struct InsertCase {
    const char* what;
    Pairs before;
    int32_t time, value;
    Pairs after;
};

TEST(SelectTrack, InsertFollowsTheReplaceDistanceRule)
{
    // Each case gives the track before, the Insert call and the track after. For example,
    // inserting (400000, 1) into (0, 0), (500000, 1) adds the new pair, whose later neighbour then
    // holds the same value and is removed. Inserting at 499999 finds (0, 0) in effect, 499999
    // away, so a new pair goes in before 500000.
    const InsertCase cases[] = {
        {"reset track, same time: replaced", {{0, 0}}, 0, 1, {{0, 1}}},
        {"2999 after the pair in effect: replaced", {{0, 1}}, 2999, 2, {{2999, 2}}},
        {"3000 after: a new pair", {{0, 1}}, 3000, 2, {{0, 1}, {3000, 2}}},
        {"same value: merged away", {{0, 3}}, 500000, 3, {{0, 3}}},
        {"later equal neighbour removed", {{0, 0}, {500000, 1}}, 400000, 1, {{0, 0}, {400000, 1}}},
        {"switch point moves forward", {{0, 0}, {500000, 1}}, 500001, 2, {{0, 0}, {500001, 2}}},
        {"a pair just after is never replaced",
         {{0, 0}, {500000, 1}},
         499999,
         2,
         {{0, 0}, {499999, 2}, {500000, 1}}},
    };
    for (const auto& c : cases) {
        SelectTrack t = Make(c.before);
        t.Insert(c.time, c.value);
        EXPECT_EQ(Contents(t), c.after) << c.what;
    }
}

TEST(SelectTrack, InsertExactReplacesOnlyTheSameTime)
{
    SelectTrack t = Make({{0, 0}, {500000, 1}});
    t.InsertExact(1000, 2);
    EXPECT_EQ(Contents(t), (Pairs{{0, 0}, {1000, 2}, {500000, 1}}));
    // Same time as an existing pair, so only that pair's value changes.
    t.InsertExact(500000, 3);
    EXPECT_EQ(Contents(t), (Pairs{{0, 0}, {1000, 2}, {500000, 3}}));
    t.InsertExact(500000, 2); // now equal to its neighbour before: merged away
    EXPECT_EQ(Contents(t), (Pairs{{0, 0}, {1000, 2}}));
}

TEST(SelectTrack, FindAtOrBeforeAndAfter)
{
    SelectTrack t = Make({{0, 0}, {500000, 1}});
    // FindAtOrBefore gives the index of the last pair whose time is at or before the argument, and
    // FindAtOrAfter the first pair at or after it. Both give -1 when no pair qualifies.
    EXPECT_EQ(t.FindAtOrBefore(499999), 0);
    EXPECT_EQ(t.FindAtOrBefore(500000), 1);
    EXPECT_EQ(t.FindAtOrBefore(1000000), 1);
    EXPECT_EQ(t.FindAtOrAfter(1), 1);
    EXPECT_EQ(t.FindAtOrAfter(500001), -1);
    EXPECT_EQ(t.FindAtOrAfter(0), 0);

    // Default-constructed, not reset, so it holds no pairs at all.
    SelectTrack empty;
    EXPECT_EQ(empty.FindAtOrBefore(0), -1);
    EXPECT_EQ(empty.FindAtOrAfter(0), -1);

    SelectTrack late;
    late.InsertExact(100, 1);
    EXPECT_EQ(late.FindAtOrBefore(99), -1) << "the first pair lies after the time";
}

TEST(SelectTrack, SetValueAtChangesThePairInEffectAndMerges)
{
    SelectTrack t = Make({{0, 0}, {300000, 1}, {600000, 2}});
    // At 450000 the pair in effect is (300000, 1). Its value becomes 0, equal to the (0, 0) before
    // it, so it is merged away, and (600000, 2) stays because its value differs.
    t.SetValueAt(450000, 0);
    EXPECT_EQ(Contents(t), (Pairs{{0, 0}, {600000, 2}}));

    SelectTrack late;
    late.InsertExact(100, 1);
    late.SetValueAt(50, 7);
    EXPECT_EQ(Contents(late), (Pairs{{100, 1}})) << "no pair in effect: nothing changes";
}

TEST(SelectTrack, ClearAndResetStates)
{
    // A fresh track has nothing allocated, Reset allocates room for five, and Clear frees
    // everything again.
    SelectTrack t;
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.Capacity(), 0);
    t.Reset();
    EXPECT_EQ(Contents(t), (Pairs{{0, 0}}));
    EXPECT_EQ(t.Capacity(), 5);
    t.Clear();
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.Capacity(), 0);
    t.Insert(10, 4); // inserting into an empty track allocates
    EXPECT_EQ(Contents(t), (Pairs{{10, 4}}));
}

TEST(SelectTrack, CapacityGrowsByTen)
{
    SelectTrack t;
    t.Reset();
    // Times 10000 apart lie beyond the replace distance, and values alternate, so no insert
    // replaces or merges a pair and the count rises by one each time.
    for (int32_t i = 1; i < 5; ++i)
        t.Insert(i * 10000, i % 2);
    EXPECT_EQ(t.Count(), 5);
    EXPECT_EQ(t.Capacity(), 5);
    // The sixth pair overflows the five slots from Reset, and the capacity grows by ten to 15. The
    // 16th pair then takes it to 25.
    t.Insert(50000, 1);
    EXPECT_EQ(t.Count(), 6);
    EXPECT_EQ(t.Capacity(), 15);
    for (int32_t i = 6; i < 15; ++i)
        t.Insert(i * 10000, i % 2);
    EXPECT_EQ(t.Capacity(), 15);
    t.Insert(150000, 1);
    EXPECT_EQ(t.Count(), 16);
    EXPECT_EQ(t.Capacity(), 25);
}

TEST(SelectTrack, RandomOperationsKeepTimesAscendingAndNeighboursDistinct)
{
    // Fixed seed, so a failing step is reproducible.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int32_t> time(0, 1000000), value(-1, 3), op(0, 3);
    SelectTrack t;
    t.Reset();
    for (int step = 0; step < 5000; ++step) {
        switch (op(rng)) {
        case 0:
            t.Insert(time(rng), value(rng));
            break;
        case 1:
            t.InsertExact(time(rng), value(rng));
            break;
        case 2:
            t.SetValueAt(time(rng), value(rng));
            break;
        default:
            t.Insert(time(rng) % 20000, value(rng));
            break; // many close switches
        }
        // After every operation the whole track is checked for strictly ascending times and for
        // neighbours whose values differ.
        for (int32_t i = 1; i < t.Count(); ++i) {
            ASSERT_LT(t.Pair(i - 1).time, t.Pair(i).time) << "step " << step << " index " << i;
            ASSERT_NE(t.Pair(i - 1).value, t.Pair(i).value) << "step " << step << " index " << i;
        }
    }
    // Guards against a run that proves nothing because the track kept collapsing to one or two
    // pairs.
    EXPECT_GT(t.Count(), 2);
}

struct ParseCase {
    const char* what;
    const char* text;
    Pairs scene;  // after ParseSceneTrack
    Pairs camera; // after ParseCameraTrack
};

TEST(SelectTrack, ParsesTakeFilesAndStopsAtBadData)
{
    // Each case gives the text and the tracks left by the scene and camera readers. Under the
    // scene rule, 1000 lies within 3000 of the pair at 0 and replaces it, while the camera reader
    // keeps both. A short count keeps whatever pairs are present, a garbled or out-of-range number
    // stops reading with the earlier pairs kept, and text with no usable count leaves the track
    // empty rather than reset.
    const ParseCase cases[] = {
        {"plain", "2\n0 0\n500000 1\n", {{0, 0}, {500000, 1}}, {{0, 0}, {500000, 1}}},
        {"CRLF", "2\r\n0 0\r\n500000 1\r\n", {{0, 0}, {500000, 1}}, {{0, 0}, {500000, 1}}},
        {"camera file trailer", "1\n0 -1\n0.00", {{0, -1}}, {{0, -1}}},
        {"close pairs: scene rule vs exact", "2\n0 1\n1000 2\n", {{1000, 2}}, {{0, 1}, {1000, 2}}},
        {"short count", "3\n0 0\n500000 1\n", {{0, 0}, {500000, 1}}, {{0, 0}, {500000, 1}}},
        {"garbled number stops", "3\n0 0\n5x0 1\n700000 2\n", {{0, 0}}, {{0, 0}}},
        {"garbled time stops", "2\n0 0\nabc 1\n", {{0, 0}}, {{0, 0}}},
        {"overflowing number stops", "2\n0 0\n99999999999 1\n", {{0, 0}}, {{0, 0}}},
        {"no count", "x", {}, {}},
        {"empty", "", {}, {}},
        {"negative count", "-4\n0 1\n", {}, {}},
        {"huge count, little data", "2147483647\n0 1\n", {{0, 1}}, {{0, 1}}},
    };
    for (const auto& c : cases) {
        SelectTrack scene, camera;
        scene.ParseSceneTrack(c.text);
        camera.ParseCameraTrack(c.text);
        EXPECT_EQ(Contents(scene), c.scene) << c.what;
        EXPECT_EQ(Contents(camera), c.camera) << c.what;
    }
}

// Reading a file records its pairs one by one with the rules of Insert (scene files) and
// InsertExact (camera files), whatever order the times come in.
TEST(SelectTrack, ParsingRecordsEachPairAsInsertDoes)
{
    std::mt19937 rng(777);
    for (int round = 0; round < 40; ++round) {
        // Odd rounds keep all times under 30000, so many pairs fall within the replace distance
        // and exercise replacement. Even rounds spread them over a million.
        std::uniform_int_distribution<int32_t> time(0, round % 2 ? 30000 : 1000000), value(-1, 2), n(0, 300);
        const int32_t count = n(rng);
        std::string text = std::to_string(count) + "\n";
        SelectTrack scene, camera;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t t = time(rng), v = value(rng);
            text += std::to_string(t) + " " + std::to_string(v) + "\n";
            // Expected tracks are built from empty tracks with the same calls the readers should
            // make for each line, in file order.
            scene.Insert(t, v);
            camera.InsertExact(t, v);
        }
        SelectTrack readScene, readCamera;
        readScene.ParseSceneTrack(text);
        readCamera.ParseCameraTrack(text);
        ASSERT_EQ(Contents(readScene), Contents(scene)) << "round " << round;
        ASSERT_EQ(Contents(readCamera), Contents(camera)) << "round " << round;
    }
}

// A take with a switch every few hundredths of a second over a long song: several megabytes of
// pairs are read whole (the time it takes is measured by bench_selecttrack).
TEST(SelectTrack, ReadsLargeTracksWhole)
{
    // Times 0, 2, 4 and so on, with values cycling 0, 1, 2, so neighbours always differ and the
    // camera reader keeps all 400000 pairs.
    constexpr int32_t kPairs = 400000;
    std::string ascending = std::to_string(kPairs) + "\n";
    for (int32_t i = 0; i < kPairs; ++i)
        ascending += std::to_string(i * 2) + " " + std::to_string(i % 3) + "\n";
    // The camera trailer, so the formatted track can be compared with this text byte for byte.
    ascending += "0.00";
    ASSERT_GT(ascending.size(), 3000000u);
    SelectTrack camera;
    camera.ParseCameraTrack(ascending);
    ASSERT_EQ(camera.Count(), kPairs);
    // Growth by ten from the reset capacity of five never lands on 400000, so this shows the
    // reader sizes its storage to the pairs it reads.
    EXPECT_EQ(camera.Capacity(), kPairs);
    for (int32_t i : {0, 1, 2, 12345, kPairs - 1}) {
        EXPECT_EQ(camera.Pair(i).time, i * 2);
        EXPECT_EQ(camera.Pair(i).value, i % 3);
    }
    EXPECT_EQ(camera.FormatCameraTrack(), ascending) << "the track writes back as it was read";

    // The same pairs from last to first come out the same.
    std::string descending = std::to_string(kPairs) + "\n";
    for (int32_t i = kPairs - 1; i >= 0; --i)
        descending += std::to_string(i * 2) + " " + std::to_string(i % 3) + "\n";
    SelectTrack reversed;
    reversed.ParseCameraTrack(descending);
    EXPECT_EQ(Contents(reversed), Contents(camera));

    // Under the scene rule each switch lies within the replace distance of the one before and
    // replaces it: the last one is left.
    SelectTrack scene;
    scene.ParseSceneTrack(ascending);
    EXPECT_EQ(Contents(scene), (Pairs{{(kPairs - 1) * 2, (kPairs - 1) % 3}}));
}

TEST(SelectTrack, FormatsTakeFiles)
{
    SelectTrack t = Make({{0, 0}, {500000, -1}});
    // A count line, then one "time value" line per pair, with negative values written as they are.
    // The camera form adds the trailing 0.00 with no newline.
    EXPECT_EQ(t.FormatSceneTrack(), "2\n0 0\n500000 -1\n");
    EXPECT_EQ(t.FormatCameraTrack(), "2\n0 0\n500000 -1\n0.00");
    SelectTrack empty;
    // An empty track formats as a zero count only.
    EXPECT_EQ(empty.FormatSceneTrack(), "0\n");
}

} // namespace

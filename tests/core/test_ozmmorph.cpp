/*
 * Tests ozmMorph, which blends weighted target deltas onto the rest positions of one or more
 * vertex sources. Targets are added as per-vertex delta arrays and channel weights are grouped by
 * a time key; Build records for each target the vertices whose delta is large enough, and Apply
 * picks a channel for a time and writes rest plus weighted deltas through LockMorphPositions and
 * UnlockMorphPositions. PointSet is a minimal in-memory source that counts open locks, so a test
 * can require every lock to be released. The fixture saves and restores the static firstSourceOnly
 * switch, since one test changes it.
 */
#include "engine/core/ozmmorph.h"

#include "tests/testsupport/reportwatcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A vertex set with its own rest and current positions.
class PointSet : public ozmMorphSource {
public:
    // rest and current start equal; the vertex count is rest.size() / 3, packed with a 12-byte
    // stride.
    explicit PointSet(std::vector<float> restPositions)
        : rest(restPositions), current(std::move(restPositions))
    {
    }
    int32_t GetMorphVertexCount() const override { return static_cast<int32_t>(rest.size() / 3); }
    const float* GetRestPositions() const override { return rest.data(); }
    // Each lock raises locks and each unlock lowers it, so a balanced Apply leaves it at 0.
    float* LockMorphPositions(int32_t* strideBytes) override
    {
        *strideBytes = 3 * sizeof(float);
        ++locks;
        return current.data();
    }
    void UnlockMorphPositions() override { --locks; }
    // Each inner list names vertices that must end up with the same position.
    const std::vector<std::vector<int32_t>>* GetDuplicateLists() const override { return &duplicates; }

    std::vector<float> rest;
    std::vector<float> current;
    std::vector<std::vector<int32_t>> duplicates;
    int locks = 0;
};

struct MorphFixture : ::testing::Test {
    zmtest::ReportWatcher watcher;
    // The value is captured when the fixture is built and restored in its destructor, so a test
    // that changes it cannot affect later tests even when it fails.
    bool savedFirst = ozmMorph::firstSourceOnly;
    ~MorphFixture() override { ozmMorph::firstSourceOnly = savedFirst; }
};

using MorphTest = MorphFixture;

TEST_F(MorphTest, ChannelChoiceForConsecutiveAndSparseKeys)
{
    struct Case {
        std::vector<float> keys;
        float time;
        int expected;
    };
    // Apply picks the last key not above the time, clamped to the first and last channels: 1.7
    // with keys 0,1,2 gives 1, 7.9 with keys 0,5,10 gives 1, 10.0 gives 2, and 2.99 with keys 2,3
    // gives 0.
    const Case cases[] = {
        {{0, 1, 2}, 1.7f, 1},   {{0, 1, 2}, -3.0f, 0},  {{0, 1, 2}, 9.0f, 2}, {{0, 5, 10}, 7.9f, 1},
        {{0, 5, 10}, -1.0f, 0}, {{0, 5, 10}, 10.0f, 2}, {{2, 3}, 2.99f, 0},
    };
    for (const Case& c : cases) {
        ozmMorph morph;
        for (float key : c.keys)
            morph.AddChannelWeight(key, 0, 1.0f);
        EXPECT_EQ(morph.ChooseChannel(c.time), c.expected) << "time " << c.time << " first key " << c.keys[0];
    }
}

TEST_F(MorphTest, SortOrdersWeightsAndCountsPositiveOnes)
{
    ozmMorph morph;
    // A weight of 0 is kept in the list but is not counted as active: sorting descending gives
    // 0.7, 0.2, 0 for targets 2, 0, 1, and activeCount is 2.
    morph.AddChannelWeight(0.0f, 0, 0.2f);
    morph.AddChannelWeight(0.0f, 1, 0.0f);
    morph.AddChannelWeight(0.0f, 2, 0.7f);
    morph.SortChannels();
    const ozmMorphChannel& c = morph.channels[0];
    EXPECT_EQ(c.weights, (std::vector<float>{0.7f, 0.2f, 0.0f}));
    EXPECT_EQ(c.targets, (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(c.activeCount, 2);
    EXPECT_TRUE(morph.channelsSorted);
}

TEST_F(MorphTest, KeysDifferingInTheLastBitMakeTwoChannels)
{
    ozmMorph morph;
    morph.AddChannelWeight(1.0f, 0, 1.0f);
    // Keys are compared exactly, so a key one representable step above 1.0 opens a second channel,
    // while the third weight joins the first channel, which has key 1.0.
    morph.AddChannelWeight(std::nextafter(1.0f, 2.0f), 0, 1.0f);
    morph.AddChannelWeight(1.0f, 1, 0.5f);
    ASSERT_EQ(morph.channels.size(), 2u);
    EXPECT_EQ(morph.channels[0].weights.size(), 2u);
}

TEST_F(MorphTest, ChannelsAreSortedByKey)
{
    ozmMorph morph;
    morph.AddChannelWeight(2.0f, 0, 1.0f);
    morph.AddChannelWeight(0.0f, 0, 0.5f);
    morph.AddChannelWeight(1.0f, 0, 0.25f);
    morph.SortChannels();
    // After sorting, channels are in ascending key order regardless of the order they were added
    // in.
    EXPECT_EQ(morph.channels[0].key, 0.0f);
    EXPECT_EQ(morph.channels[2].key, 2.0f);
}

TEST_F(MorphTest, BlendsWeightedDeltasFromTheRestPose)
{
    PointSet points({0, 0, 0, 1, 0, 0, 2, 0, 0});
    ozmMorph morph;
    const float up[] = {0, 1, 0, 0, 0, 0, 0, 2, 0};
    const float side[] = {0, 0, 0, 0, 0, 0, 1, 0, 0};
    // The third argument is the vertex count; up moves vertices 0 and 2 and side moves only vertex
    // 2, which matches the kept lists checked below.
    morph.AddTarget(up, nullptr, 3);
    morph.AddTarget(side, nullptr, 3);
    morph.AddChannelWeight(0.0f, 0, 0.5f);
    morph.AddChannelWeight(0.0f, 1, 1.0f);
    morph.AddChannelWeight(1.0f, 1, 0.25f);
    morph.AddVertexSource(&points);
    morph.Build();
    EXPECT_EQ(morph.targets[0].kept, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(morph.targets[1].kept, (std::vector<int32_t>{2}));

    // Applying twice gives the same result: every apply starts from the rest positions.
    for (int pass = 0; pass < 2; ++pass) {
        morph.Apply(0.0f);
        // Trace at key 0: vertex 0 y = 0.5 * 1 = 0.5; vertex 2 x = 2 + 1.0 * 1 = 3 and y = 0.5 * 2
        // = 1. At key 1 only side at 0.25 applies, giving x = 2.25, and up's earlier change is
        // gone.
        EXPECT_EQ(points.current, (std::vector<float>{0, 0.5f, 0, 1, 0, 0, 3, 1, 0}));
    }
    morph.Apply(1.0f);
    EXPECT_EQ(points.current, (std::vector<float>{0, 0, 0, 1, 0, 0, 2.25f, 0, 0}));
    // Every lock taken by the applies was released.
    EXPECT_EQ(points.locks, 0);
}

TEST_F(MorphTest, TinyDeltasKeepNothingAndChangeNothing)
{
    PointSet points({0, 0, 0, 1, 1, 1});
    ozmMorph morph;
    // Deltas of 0.005 and 0.0099 both fall under the cutoff, so no vertex is kept and the
    // positions stay at rest.
    const float tiny[] = {0.005f, 0, 0, 0, 0.0099f, 0};
    morph.AddTarget(tiny, nullptr, 2);
    morph.AddChannelWeight(0.0f, 0, 1.0f);
    morph.AddVertexSource(&points);
    morph.Apply(0.0f);
    EXPECT_TRUE(morph.targets[0].kept.empty());
    EXPECT_EQ(points.current, points.rest);
}

TEST_F(MorphTest, OnlyTheFiftyLargestWeightsBlend)
{
    PointSet points({0, 0, 0});
    ozmMorph morph;
    const float one[] = {1, 0, 0};
    morph.AddTarget(one, nullptr, 1);
    // 60 positive weights: ten of 0.001 and fifty of 0.01 (given smallest first).
    for (int i = 0; i < 10; ++i)
        morph.AddChannelWeight(0.0f, 0, 0.001f);
    for (int i = 0; i < 50; ++i)
        morph.AddChannelWeight(0.0f, 0, 0.01f);
    morph.AddVertexSource(&points);
    // Only the 50 largest weights blend: 50 * 0.01 * 1 = 0.5, while including the ten 0.001
    // weights would give 0.51, even though those were added first.
    morph.Apply(0.0f);
    EXPECT_NEAR(points.current[0], 0.5f, 1e-5f);
}

TEST_F(MorphTest, FirstSourceLimitAndSecondSourceOffsets)
{
    for (bool firstOnly : {true, false}) {
        ozmMorph::firstSourceOnly = firstOnly;
        PointSet a({0, 0, 0, 0, 0, 0});
        PointSet b({5, 5, 5});
        ozmMorph morph;
        // The nine values cover three vertices: source a takes the first two, and source b takes
        // the third, (0,0,2), moving it to (5,5,7) unless firstSourceOnly leaves b at rest.
        const float deltas[] = {1, 0, 0, 0, 0, 0, 0, 0, 2};
        morph.AddTarget(deltas, nullptr, 3);
        morph.AddChannelWeight(0.0f, 0, 1.0f);
        morph.AddVertexSource(&a);
        morph.AddVertexSource(&b);
        morph.Apply(0.0f);
        EXPECT_EQ(a.current, (std::vector<float>{1, 0, 0, 0, 0, 0}));
        EXPECT_EQ(b.current, firstOnly ? b.rest : (std::vector<float>{5, 5, 7})) << "firstOnly " << firstOnly;
    }
}

TEST_F(MorphTest, DuplicateVerticesFollowTheFirstOfTheirList)
{
    PointSet points({0, 0, 0, 0, 0, 0, 9, 9, 9});
    // Vertex 1 duplicates vertex 0, so it copies vertex 0's morphed position (0,3,0) despite
    // having a zero delta of its own, while vertex 2 is untouched.
    points.duplicates = {{0, 1}};
    ozmMorph morph;
    const float deltas[] = {0, 3, 0, 0, 0, 0, 0, 0, 0};
    morph.AddTarget(deltas, nullptr, 3);
    morph.AddChannelWeight(0.0f, 0, 1.0f);
    morph.AddVertexSource(&points);
    morph.Apply(0.0f);
    EXPECT_EQ(points.current, (std::vector<float>{0, 3, 0, 0, 3, 0, 9, 9, 9}));
}

TEST_F(MorphTest, BadTargetsAndIndicesAreHarmless)
{
    PointSet points({0, 0, 0, 0, 0, 0});
    ozmMorph morph;
    const float wrongSize[] = {1, 1, 1};
    const float good[] = {0, 0, 1, 0, 0, 1};
    // The one-vertex target does not match the two-vertex source, and indices 7 and -1 name no
    // target; none of them changes a position, exactly one "Morph target not found" report is
    // raised, and only the good target applies, at 0.5.
    morph.AddTarget(wrongSize, nullptr, 1);
    morph.AddTarget(good, good, 2);
    morph.AddChannelWeight(0.0f, 0, 1.0f);
    morph.AddChannelWeight(0.0f, 7, 1.0f);
    morph.AddChannelWeight(0.0f, -1, 1.0f);
    morph.AddChannelWeight(0.0f, 1, 0.5f);
    morph.AddVertexSource(&points);
    morph.Apply(0.0f);
    EXPECT_EQ(watcher.Count("Morph target not found"), 1);
    EXPECT_EQ(points.current, (std::vector<float>{0, 0, 0.5f, 0, 0, 0.5f}));
}

TEST_F(MorphTest, NoChannelsOrNoSourcesApplyNothing)
{
    PointSet points({1, 2, 3});
    points.current = {7, 7, 7};
    ozmMorph morph;
    const float d[] = {1, 0, 0};
    morph.AddTarget(d, nullptr, 1);
    morph.AddVertexSource(&points);
    // With no channel weights, Apply does not even reset the positions to rest: the 7s remain.
    morph.Apply(0.0f);
    EXPECT_EQ(points.current, (std::vector<float>{7, 7, 7}));
    ozmMorph empty;
    empty.AddChannelWeight(0.0f, 0, 1.0f);
    empty.Apply(0.0f); // no sources: nothing to touch
}

TEST_F(MorphTest, CloneCopiesTargetsAndChannelsButNoSources)
{
    PointSet points({0, 0, 0});
    ozmMorph morph;
    const float d[] = {0, 1, 0};
    morph.AddTarget(d, nullptr, 1);
    morph.AddChannelWeight(0.0f, 0, 1.0f);
    morph.AddVertexSource(&points);
    morph.Build();
    // Clone returns a base pointer, which is cast and owned here; the copy keeps targets and
    // channels but starts with no sources, so applying it moves only other, by (0,1,0).
    std::unique_ptr<ozmMorph> copy(static_cast<ozmMorph*>(morph.Clone()));
    EXPECT_TRUE(copy->sources.empty());
    PointSet other({4, 4, 4});
    copy->AddVertexSource(&other);
    copy->Apply(0.0f);
    EXPECT_EQ(other.current, (std::vector<float>{4, 5, 4}));
    EXPECT_EQ(points.current, points.rest);
}

} // namespace

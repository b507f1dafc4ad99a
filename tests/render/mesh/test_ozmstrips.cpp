/*
 * Tests the triangle-strip builder and the strip-to-list converter. Build fills an ozmStripBuilder
 * job from a triangle list, runs BuildTriangleStrips, copies every output into a Built and frees
 * the job's arrays with delete[]. ToList does the same for one strip through StripsToTriangleList.
 * The worked cases pin exact outputs. The randomized round trip turns each strip-table entry back
 * into triangles and compares canonical triangle sets with the input, so both coverage and winding
 * are checked, and checks that every corner id points at an input position holding the same index.
 */
#include "engine/render/mesh/ozmstrips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace {

using Indices = std::vector<uint32_t>;
using Table = std::vector<std::pair<int32_t, int32_t>>;

// Plain copies of the builder's outputs, so Build can free the job's arrays before returning.
struct Built {
    int32_t strips = 0;
    Indices indices; // the written part
    // Filled only when the job hands back an outCornerIds array; then it has one entry per output
    // index, giving the position in the input list that index came from.
    Indices corners;
    // One (start, length) pair per strip-table entry, both counted in indices of the indices
    // field.
    Table table;
    // maxStripLength as the job holds it after the build; the builder may raise it (see
    // MaximumBelowTenBecomesTen).
    int32_t maxAfter = 0;
};

// vertexCount is one more than the largest index, so every index is in range. An empty list gets 1
// vertex and the one-element none array, making it a valid empty job.
Built Build(const Indices& tris, int32_t maxLength, bool cornerIds = false, bool compact = true)
{
    ozmStripBuilder job;
    job.triangleCount = static_cast<int32_t>(tris.size() / 3);
    // Keeps job.indices non-null for empty input; RefusesBadInput shows a job with no input is
    // refused with 0, whereas "no triangles" expects an empty build with one {0, 0} table entry.
    static const uint32_t none[1] = {};
    job.indices = tris.empty() ? none : tris.data();
    job.maxStripLength = maxLength;
    job.vertexCount =
        tris.empty() ? 1 : static_cast<int32_t>(*std::max_element(tris.begin(), tris.end()) + 1);
    job.compact = compact;
    job.cornerIds = cornerIds;
    Built b;
    b.strips = BuildTriangleStrips(job);
    b.maxAfter = job.maxStripLength;
    // A refused build leaves outIndices null, so copy only when it was set.
    if (job.outIndices)
        b.indices.assign(job.outIndices, job.outIndices + job.outIndexCount);
    if (job.outCornerIds)
        b.corners.assign(job.outCornerIds, job.outCornerIds + job.outIndexCount);
    // stripTable holds 2 * stripTableEntries ints, each start followed by its length.
    for (int i = 0; i < job.stripTableEntries; ++i)
        b.table.emplace_back(job.stripTable[2 * i], job.stripTable[2 * i + 1]);
    // The caller owns every output array of the builder and releases it with delete[].
    delete[] job.outIndices;
    delete[] job.outCornerIds;
    delete[] job.stripTable;
    return b;
}

// Converts one strip and expects StripsToTriangleList to report 1; the result holds triangleCount
// * 3 indices.
Indices ToList(const Indices& strip)
{
    ozmStripConversion job;
    static const uint32_t none[1] = {};
    job.indexCount = static_cast<int32_t>(strip.size());
    job.indices = strip.empty() ? none : strip.data();
    job.compact = true;
    // EXPECT rather than ASSERT because this helper returns a value.
    EXPECT_EQ(StripsToTriangleList(job), 1);
    Indices list(job.outList, job.outList + job.triangleCount * 3);
    delete[] job.outList;
    return list;
}

TEST(StripBuilder, WorkedExamples)
{
    // Each case gives the input triangles, the maximum strip length, and the exact indices, table
    // and strip count expected.
    struct Case {
        const char* what;
        Indices tris;
        int32_t maxLength;
        Indices out;
        Table table;
        int32_t strips;
    } cases[] = {
        {"one triangle", {0, 1, 2}, 10, {2, 0, 1, 1}, {{0, 4}}, 1},
        {"two neighbours", {0, 1, 2, 2, 1, 3}, 10, {0, 1, 2, 3}, {{0, 4}}, 1},
        {"same-direction edge", {0, 1, 2, 1, 2, 3}, 10, {2, 0, 1, 1, 1, 3, 3, 1, 2, 2}, {{0, 10}}, 1},
        {"same-direction edge, long strips",
         {0, 1, 2, 1, 2, 3},
         100,
         {2, 0, 1, 1, 1, 3, 3, 1, 2, 2},
         {{0, 10}},
         1},
        {"swap", {0, 2, 1, 1, 2, 3, 3, 2, 4}, 10, {0, 2, 1, 2, 3, 4}, {{0, 6}, {6, 0}}, 1},
        {"strip closed at its length",
         {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5},
         10,
         {0, 1, 2, 3, 4, 4, 4, 5, 5, 4, 3, 3},
         {{0, 6}, {6, 6}},
         2},
        {"one strip", {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}, 12, {0, 1, 2, 3, 4, 5}, {{0, 6}}, 1},
        {"no triangles", {}, 10, {}, {{0, 0}}, 0},
        {"a triangle with a repeated index is left out", {0, 0, 1, 0, 1, 2}, 10, {2, 0, 1, 1}, {{0, 4}}, 1},
    };
    // For example, "two neighbours" shares edge 1-2 in opposite directions, so one strip 0, 1, 2,
    // 3 of length 4 covers both triangles. A lone triangle is padded to the even length 2, 0, 1,
    // 1. The six-index strip fits whole with maximum 12, but with 10 it comes out as two table
    // entries of 6.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Built b = Build(c.tris, c.maxLength);
        EXPECT_EQ(b.strips, c.strips);
        EXPECT_EQ(b.indices, c.out);
        EXPECT_EQ(b.table, c.table);
    }
}

// Values of 10 and below (0, -1 and 9) all come back as 10; 11 is kept as given.
TEST(StripBuilder, MaximumBelowTenBecomesTen)
{
    for (int32_t m : {0, -1, 9})
        EXPECT_EQ(Build({0, 1, 2}, m).maxAfter, 10);
    EXPECT_EQ(Build({0, 1, 2}, 11).maxAfter, 11);
}

TEST(StripBuilder, CornerIdsFollowTheirIndices)
{
    const Indices tris = {0, 1, 2, 1, 2, 3};
    const Built b = Build(tris, 10, true);
    ASSERT_EQ(b.corners.size(), b.indices.size());
    // Every output index, including joins and padding, must equal the input index at its corner
    // position.
    for (size_t i = 0; i < b.indices.size(); ++i)
        EXPECT_EQ(tris[b.corners[i]], b.indices[i]) << "output " << i;
    // 2, 0, 1, 1, 1, 3, 3, 1, 2, 2: the joining and padding indices repeat their corners.
    EXPECT_EQ(b.corners, (Indices{2, 0, 1, 1, 1, 5, 5, 3, 4, 4}));
}

// A job naming a vertex outside vertexCount is refused with 0 strips and no output arrays.
TEST(StripBuilder, RefusesBadInput)
{
    const Indices tris = {0, 1, 7};
    ozmStripBuilder job;
    job.triangleCount = 1;
    job.indices = tris.data();
    job.vertexCount = 7; // index 7 is outside
    EXPECT_EQ(BuildTriangleStrips(job), 0);
    EXPECT_EQ(job.outIndices, nullptr);
    EXPECT_EQ(job.stripTable, nullptr);

    // A default job counts as having no input: it returns 0 before maxStripLength is touched, so 3
    // stays 3 instead of being raised to 10.
    ozmStripBuilder none;
    none.maxStripLength = 3;
    EXPECT_EQ(BuildTriangleStrips(none), 0);
    EXPECT_EQ(none.maxStripLength, 3) << "a null input writes nothing";
    ozmStripConversion nothing;
    EXPECT_EQ(StripsToTriangleList(nothing), 0);
    EXPECT_EQ(nothing.outList, nullptr);
}

// In 0, 1, 2, 3 the second triangle comes back as 1, 3, 2, so both keep one winding; triangles
// with a repeated index are dropped; strips of fewer than 3 indices give no triangles.
TEST(StripConversion, Examples)
{
    EXPECT_EQ(ToList({0, 1, 2, 3}), (Indices{0, 1, 2, 1, 3, 2}));
    EXPECT_EQ(ToList({0, 1, 2, 2, 3, 3, 4, 5}), (Indices{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(ToList({0, 2, 1, 2, 3, 4}), (Indices{0, 2, 1, 1, 2, 3, 2, 4, 3}));
    for (const Indices& shortStrip : {Indices{}, Indices{4}, Indices{4, 5}})
        EXPECT_TRUE(ToList(shortStrip).empty());
}

// A triangle turned so its smallest index comes first: the same triangle, the same winding.
std::array<uint32_t, 3> Canonical(uint32_t a, uint32_t b, uint32_t c)
{
    // A rotation keeps the winding: (5, 2, 7) becomes (2, 7, 5), while the reflection (2, 5, 7)
    // would stay distinct.
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

// Sorted canonical triangles, so two lists compare equal regardless of order; duplicates are kept,
// so a repeated triangle must appear as often in both.
std::vector<std::array<uint32_t, 3>> TriangleSet(const Indices& list)
{
    std::vector<std::array<uint32_t, 3>> set;
    // Written as i + 2 < size so an empty list does not underflow an unsigned subtraction.
    for (size_t i = 0; i + 2 < list.size(); i += 3) {
        const uint32_t a = list[i], b = list[i + 1], c = list[i + 2];
        if (a != b && b != c && a != c) // degenerate joints draw nothing
            set.push_back(Canonical(a, b, c));
    }
    std::sort(set.begin(), set.end());
    return set;
}

TEST(StripBuilder, RoundTripKeepsEveryTriangleAndItsWinding)
{
    // Fixed seed, so a failing trial number reproduces.
    std::mt19937 rng(1234);
    for (int trial = 0; trial < 300; ++trial) {
        Indices tris;
        // One trial in three builds a grid, the others a soup.
        const int kind = trial % 3;
        if (kind == 0) {
            // A grid of quads, all wound the same way, with some cells left out.
            const int w = 1 + static_cast<int>(rng() % 9), h = 1 + static_cast<int>(rng() % 9);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    if (rng() % 7 == 0)
                        continue;
                    // Vertices form a (w + 1)-wide lattice; a cell at (x, y) uses corners v0, v1
                    // above v2, v3.
                    const uint32_t v0 = static_cast<uint32_t>(y * (w + 1) + x), v1 = v0 + 1;
                    const uint32_t v2 = v0 + static_cast<uint32_t>(w + 1), v3 = v2 + 1;
                    // Either diagonal split of the cell, both wound the same way as the other
                    // cells.
                    if (rng() % 2)
                        tris.insert(tris.end(), {v0, v1, v2, v2, v1, v3});
                    else
                        tris.insert(tris.end(), {v0, v1, v3, v0, v3, v2});
                }
        } else {
            // A soup over few vertices: shared edges in both directions, repeats, fans.
            const uint32_t vertices = 4 + rng() % 12;
            const int count = 1 + static_cast<int>(rng() % 40);
            for (int t = 0; t < count; ++t) {
                uint32_t a = rng() % vertices, b = rng() % vertices, c = rng() % vertices;
                // Corners are drawn again until all three differ, because TriangleSet drops
                // degenerate triangles and would hide a lost input.
                while (b == a)
                    b = rng() % vertices;
                while (c == a || c == b)
                    c = rng() % vertices;
                tris.insert(tris.end(), {a, b, c});
            }
        }
        // A grid can skip every cell, for example when w = h = 1 and its only cell is skipped.
        if (tris.empty())
            continue;
        // Maxima from 10 to 49, so long strips are often cut and several table entries appear.
        const int32_t maxLength = 10 + static_cast<int32_t>(rng() % 40);
        // Corner ids are always on; compact alternates with the parity of the trial.
        const Built b = Build(tris, maxLength, true, trial % 2 == 0);
        ASSERT_GT(b.strips, 0) << "trial " << trial;
        Indices list;
        int32_t covered = 0;
        // Entries must follow each other from 0 and together cover every output index. Zero-length
        // entries are allowed and skipped, and each other entry has even length.
        for (const auto& [start, length] : b.table) {
            ASSERT_EQ(start, covered) << "strips follow each other, trial " << trial;
            covered += length;
            if (length == 0)
                continue;
            EXPECT_EQ(length % 2, 0) << "trial " << trial;
            const Indices part =
                ToList(Indices(b.indices.begin() + start, b.indices.begin() + start + length));
            list.insert(list.end(), part.begin(), part.end());
        }
        ASSERT_EQ(covered, static_cast<int32_t>(b.indices.size())) << "trial " << trial;
        ASSERT_EQ(TriangleSet(list), TriangleSet(tris)) << "trial " << trial << " max " << maxLength;
        for (size_t i = 0; i < b.indices.size(); ++i)
            ASSERT_EQ(tris[b.corners[i]], b.indices[i]) << "trial " << trial;
    }
}

} // namespace

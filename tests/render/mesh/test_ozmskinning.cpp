/*
 * Tests ozmSkinning, which groups a mesh's vertices into bone palettes by the set of bones that
 * influence them and then reduces, pads, merges, checks, reorders, clones and deforms those
 * palettes. Owner implements ozmSkinOwner with plain fields, keeping the last vertex remap and
 * counting prepare requests. Skeleton builds a root frame with one named child per bone. Before
 * each test the fixture points the owner at that skeleton with 8 vertices and 4 primitives, and a
 * ReportWatcher counts reported messages by their text.
 */
#include "engine/core/ozmframe.h"
#include "engine/render/mesh/ozmskinning.h"

#include "testsupport/reportwatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A mesh as the skinning sees it: a vertex count, a frame and a record of remaps.
class Owner : public ozmSkinOwner {
public:
    ozmFrame* GetSkinFrame() const override { return frame; }
    int32_t GetSkinVertexCount() const override { return vertices; }
    int32_t GetSkinPrimitiveCount() const override { return primitives; }
    // Keeps the old-to-new table so ReorderMakesPalettesContiguous can check it; returning true
    // tells the skinning the remap succeeded.
    bool RemapSkinVertices(const std::vector<int32_t>& oldToNew) override
    {
        map = oldToNew;
        return true;
    }
    // Counted so a test can see that a change asked the mesh to be prepared again.
    void MarkForPrepare() override { ++prepares; }

    ozmFrame* frame = nullptr;
    int32_t vertices = 0;
    int32_t primitives = 0;
    std::vector<int32_t> map;
    int prepares = 0;
};

// A root frame with one child bone per name.
class Skeleton {
public:
    explicit Skeleton(const std::vector<std::string>& names)
    {
        root = NewFrameArray(1);
        root->SetName("root");
        for (const std::string& n : names) {
            ozmFrame* bone = NewFrameArray(1);
            bone->SetName(n.c_str());
            root->AddChild(bone); // the child's one reference becomes the tree's
        }
    }
    ~Skeleton() { root->Release(true); }
    // Bones are found by name below the root, so each name in the skeleton should be unique.
    ozmFrame* operator[](const char* name) { return root->FindByName(name); }
    ozmFrame* root;
};

struct SkinningTest : ::testing::Test {
    zmtest::ReportWatcher watcher;
    Skeleton bones{{"P", "Q", "R", "S"}};
    Owner owner;
    // "X" names no bone in the skeleton, so bone index 4 always refers to an unknown bone.
    const std::vector<std::string> names{"P", "Q", "R", "S", "X"};

    void SetUp() override
    {
        owner.frame = bones.root;
        owner.vertices = 8;
        owner.primitives = 4;
    }
    // A skinning with one palette built from explicit influences.
    void Add(ozmSkinning& skin, int vertex, std::vector<int32_t> idx, std::vector<float> w, bool join = true)
    {
        // An ASSERT inside a helper returns only from the helper, and the test goes on after a
        // failure.
        ASSERT_TRUE(skin.AddVertex(vertex, names, idx, w, join));
    }
    static std::vector<float> VertexWeights(const ozmBonePalette& p, int i)
    {
        // Weights and slots are stored flat, influences entries per vertex: with 2 influences,
        // vertex 1 owns elements 2 and 3.
        return {p.weights.begin() + i * p.influences, p.weights.begin() + (i + 1) * p.influences};
    }
    static std::vector<int32_t> VertexSlots(const ozmBonePalette& p, int i)
    {
        return {p.matrixIndices.begin() + i * p.influences, p.matrixIndices.begin() + (i + 1) * p.influences};
    }
};

TEST_F(SkinningTest, BuildGroupsVerticesByTheirBoneSets)
{
    ozmSkinWeights record;
    // The counts split the indices per vertex: v0 {P, Q}, v1 {P, Q}, v2 {P}, v3 {R, Q}. The
    // expected palettes are {P, Q} for v0 and v1, {P} for v2, and Q, R for v3.
    record.influenceCounts = {2, 2, 1, 2};
    record.boneIndices = {0, 1, 0, 1, 2, 1, 2};
    record.weights = {0.5f, 0.5f, 0.25f, 0.75f, 1.0f, 0.5f, 0.5f};
    ozmSkinning skin;
    // With markBones set, each bone used by some palette gets its skinBone flag, as the checks on
    // P and S show.
    skin.markBones = true;
    ASSERT_TRUE(skin.Build(names, record, nullptr, &owner));
    ASSERT_EQ(skin.palettes.size(), 3u);
    EXPECT_EQ(skin.palettes[0]->vertices, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(skin.palettes[0]->bones, (std::vector<ozmFrame*>{bones["P"], bones["Q"]}));
    EXPECT_EQ(skin.palettes[1]->vertices, (std::vector<int32_t>{2}));
    EXPECT_EQ(skin.palettes[2]->bones, (std::vector<ozmFrame*>{bones["Q"], bones["R"]}));
    EXPECT_EQ(skin.GetMaxInfluences(), 2);
    EXPECT_TRUE(skin.UsesBone(bones["R"]));
    EXPECT_FALSE(skin.UsesBone(bones["S"]));
    EXPECT_TRUE(bones["P"]->skinBone);
    EXPECT_FALSE(bones["S"]->skinBone);
}

TEST_F(SkinningTest, BuildSkipsBadVerticesAndReports)
{
    ozmSkinWeights record;
    // Vertex 0 names an unknown bone (X); vertex 1 a bone index beyond the names; vertex 2 is
    // remapped outside the mesh; vertex 3 is listed twice through the remap.
    record.influenceCounts = {1, 1, 1, 1, 1};
    // Vertex 0 uses index 4 ("X"); vertex 1 uses index 9, past the five names; vertex 2 is
    // remapped to 99, past the 8 vertices; vertices 3 and 4 both remap to 3.
    record.boneIndices = {4, 9, 0, 0, 1};
    record.weights = {1, 1, 1, 1, 1};
    const std::vector<int32_t> remap = {0, 1, 99, 3, 3};
    ozmSkinning skin;
    // Build still succeeds, placing only the vertices it could resolve.
    EXPECT_TRUE(skin.Build(names, record, &remap, &owner));
    EXPECT_EQ(watcher.Count("A bone reference was not found"), 1);
    EXPECT_EQ(watcher.Count("Skinning reference not found"), 1);
    std::vector<int32_t> placed;
    for (auto* p : skin.palettes)
        placed.insert(placed.end(), p->vertices.begin(), p->vertices.end());
    // Vertex 1 (its bad index becomes an empty slot) and vertex 3, once.
    EXPECT_EQ(placed, (std::vector<int32_t>{1, 3}));
}

TEST_F(SkinningTest, FormattedSkinMakesOnePaletteAndReducesLongLists)
{
    ozmSkinWeights record;
    // A formatted record gives every vertex exactly fixedCount slots in a single palette. Vertex 0
    // is padded with slot -1 and weight 0. Vertex 1's weights 0.2, 0.6, 0.2 keep 0.6 and the later
    // 0.2, which sum to 0.8 and renormalise to 0.75 and 0.25.
    record.formatted = true;
    record.fixedCount = 2;
    record.influenceCounts = {1, 3};
    record.boneIndices = {0, 0, 1, 2};
    record.weights = {1.0f, 0.2f, 0.6f, 0.2f};
    ozmSkinning skin;
    ASSERT_TRUE(skin.Build({"P", "Q", "R"}, record, nullptr, &owner));
    ASSERT_EQ(skin.palettes.size(), 1u);
    const ozmBonePalette& p = *skin.palettes[0];
    // With one palette, its primitive count is the owner's whole 4.
    EXPECT_EQ(p.primitiveCount, 4);
    EXPECT_EQ(VertexSlots(p, 0), (std::vector<int32_t>{0, -1}));
    EXPECT_EQ(VertexWeights(p, 0), (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(VertexSlots(p, 1), (std::vector<int32_t>{1, 2})); // the later of the equal 0.2s
    EXPECT_FLOAT_EQ(VertexWeights(p, 1)[0], 0.75f);
    EXPECT_FLOAT_EQ(VertexWeights(p, 1)[1], 0.25f);

    ozmSkinning unknown;
    // Failing builds: a name with no bone, then an owner with no frame. The expected count of 2
    // covers both calls.
    EXPECT_FALSE(unknown.Build({"P", "nobody"}, record, nullptr, &owner));
    Owner noFrame;
    ozmSkinning orphan;
    EXPECT_FALSE(orphan.Build({"P"}, record, nullptr, &noFrame));
    EXPECT_EQ(watcher.Count("A bone reference was not found"), 2);
}

TEST_F(SkinningTest, ReduceKeepsTheStrongestRenormalised)
{
    ozmSkinning skin(&owner);
    // Both vertices start with all four bones. After reduction to 2, vertex 0 keeps P and Q (0.5
    // and 0.3, which sum to 0.8 and renormalise to 0.625 and 0.375) and vertex 1 keeps S and Q.
    // Their bone sets now differ, so two palettes are expected.
    Add(skin, 0, {0, 1, 2, 3}, {0.5f, 0.3f, 0.1f, 0.1f});
    Add(skin, 1, {0, 1, 2, 3}, {0.1f, 0.4f, 0.1f, 0.4f}); // equal weights: the later wins
    skin.ReduceInfluences(2, true);
    ASSERT_EQ(skin.palettes.size(), 2u);
    const ozmBonePalette& a = *skin.palettes[0];
    EXPECT_EQ(a.bones, (std::vector<ozmFrame*>{bones["P"], bones["Q"]}));
    EXPECT_FLOAT_EQ(VertexWeights(a, 0)[0], 0.625f);
    EXPECT_FLOAT_EQ(VertexWeights(a, 0)[1], 0.375f);
    const ozmBonePalette& b = *skin.palettes[1];
    EXPECT_EQ(b.bones, (std::vector<ozmFrame*>{bones["S"], bones["Q"]}));
    // Reducing influences asks the owner to prepare again.
    EXPECT_GT(owner.prepares, 0);
}

TEST_F(SkinningTest, ZeroWeightTotalsStayAndAreReported)
{
    ozmSkinning skin(&owner);
    // A zero total cannot be renormalised: the weights stay 0, the vertex is reported, and
    // CheckWeights then fails.
    Add(skin, 0, {0, 1, 2}, {0.0f, 0.0f, 0.0f});
    skin.ReduceInfluences(2, true);
    EXPECT_EQ(watcher.Count("Skinning reference not found"), 1);
    EXPECT_EQ(VertexWeights(*skin.palettes[0], 0), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_FALSE(skin.CheckWeights(true));
}

TEST_F(SkinningTest, PadAddsEmptySlots)
{
    ozmSkinning skin(&owner);
    Add(skin, 0, {0, 1}, {0.5f, 0.5f});
    Add(skin, 1, {0, 1}, {0.25f, 0.75f});
    // Padding keeps the existing entries and appends slot -1 with weight 0 up to 4 influences.
    skin.PadInfluences(4);
    const ozmBonePalette& p = *skin.palettes[0];
    EXPECT_EQ(p.influences, 4);
    EXPECT_EQ(VertexWeights(p, 1), (std::vector<float>{0.25f, 0.75f, 0.0f, 0.0f}));
    EXPECT_EQ(VertexSlots(p, 1), (std::vector<int32_t>{0, 1, -1, -1}));
}

TEST_F(SkinningTest, MergeUnderTheMatrixLimit)
{
    // {P, Q} and {Q, R} together need 3 bones, so a limit of 3 merges them while a limit of 2
    // keeps them apart. In the merged palette vertex 1's Q and R are slots 1 and 2, and the
    // primitive count becomes the owner's 4, not 1 + 2.
    for (int limit : {3, 2}) {
        ozmSkinning skin(&owner);
        Add(skin, 0, {0, 1}, {0.5f, 0.5f});   // {P, Q}
        Add(skin, 1, {1, 2}, {0.25f, 0.75f}); // {Q, R}
        skin.palettes[0]->primitiveCount = 1;
        skin.palettes[1]->primitiveCount = 2;
        skin.MergePalettes(limit);
        if (limit == 2) {
            EXPECT_EQ(skin.palettes.size(), 2u);
            continue;
        }
        ASSERT_EQ(skin.palettes.size(), 1u);
        const ozmBonePalette& p = *skin.palettes[0];
        EXPECT_EQ(p.bones, (std::vector<ozmFrame*>{bones["P"], bones["Q"], bones["R"]}));
        EXPECT_EQ(VertexSlots(p, 1), (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(p.primitiveCount, owner.primitives); // one palette: the whole buffer
    }
}

TEST_F(SkinningTest, OversizedPaletteNeitherMergesNorTakesOthersIn)
{
    ozmSkinning skin(&owner);
    // {P, Q, R} already exceeds the limit of 2, so it stays alone while {Q} and {S} merge into {Q,
    // S}.
    Add(skin, 0, {0, 1, 2}, {0.2f, 0.3f, 0.5f}); // {P, Q, R}: over a limit of 2
    Add(skin, 1, {1}, {1.0f});                   // {Q}
    Add(skin, 2, {3}, {1.0f});                   // {S}
    skin.MergePalettes(2);
    ASSERT_EQ(skin.palettes.size(), 2u);
    EXPECT_EQ(skin.palettes[0]->bones.size(), 3u);
    EXPECT_EQ(skin.palettes[1]->bones, (std::vector<ozmFrame*>{bones["Q"], bones["S"]}));
}

TEST_F(SkinningTest, MergeNeverDuplicatesABone)
{
    ozmSkinning skin(&owner);
    Add(skin, 0, {0}, {1.0f});          // {P}
    // Merging {P} with {P, Q} shares P, so the result has 2 bones and vertex 1 keeps slots 0 and
    // 1.
    Add(skin, 1, {0, 1}, {0.5f, 0.5f}); // {P, Q}: more bones than the first
    skin.MergePalettes(4);
    ASSERT_EQ(skin.palettes.size(), 1u);
    EXPECT_EQ(skin.palettes[0]->bones, (std::vector<ozmFrame*>{bones["P"], bones["Q"]}));
    EXPECT_EQ(VertexSlots(*skin.palettes[0], 1), (std::vector<int32_t>{0, 1}));
}

TEST_F(SkinningTest, CheckWeightsTolerance)
{
    struct Case {
        float a, b;
        bool renormalise;
        bool ok;
        float firstAfter;
    } cases[] = {
        {0.49995f, 0.5f, false, true, 0.49995f},
        {0.4f, 0.5f, true, true, 0.4f / 0.9f},
        {0.4f, 0.5f, false, false, 0.4f},
        {0.0f, 0.0f, true, false, 0.0f},
    };
    // 0.49995 + 0.5 is within tolerance and stays untouched. 0.4 + 0.5 = 0.9 fails unless
    // renormalised, which gives 0.4 / 0.9. A zero total fails either way.
    for (const Case& c : cases) {
        ozmSkinning skin(&owner);
        Add(skin, 0, {0, 1}, {c.a, c.b});
        EXPECT_EQ(skin.CheckWeights(c.renormalise), c.ok) << c.a << "+" << c.b;
        EXPECT_FLOAT_EQ(skin.palettes[0]->weights[0], c.firstAfter) << c.a << "+" << c.b;
    }
}

TEST_F(SkinningTest, ReorderMakesPalettesContiguous)
{
    ozmSkinning skin(&owner);
    // Vertices 5 and 7 share {P} and vertex 2 has {Q}. Reordering moves them to 0, 1 and 2, and
    // the remaining 0, 1, 3, 4, 6 fill 3 to 7 in order, giving the old-to-new table checked below.
    Add(skin, 5, {0}, {1.0f});
    Add(skin, 2, {1}, {1.0f});
    Add(skin, 7, {0}, {1.0f});
    ASSERT_TRUE(skin.ReorderVertices());
    EXPECT_EQ(skin.palettes[0]->vertices, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(skin.palettes[1]->vertices, (std::vector<int32_t>{2}));
    EXPECT_EQ(owner.map, (std::vector<int32_t>{3, 4, 2, 5, 6, 0, 7, 1}));
}

TEST_F(SkinningTest, RebindCloneAndUnbind)
{
    ozmSkinning skin(&owner);
    Add(skin, 0, {0, 1}, {0.5f, 0.5f});
    // The other skeleton lists Q before P. The clone still binds P and Q in the palette's own
    // order, looking bones up by name under the new root, and leaves the source's bones alone.
    Skeleton other({"Q", "P"});
    Owner target;
    target.frame = other.root;
    target.vertices = owner.vertices;
    std::unique_ptr<ozmSkinning> copy(skin.Clone(&target, other.root));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->palettes[0]->bones, (std::vector<ozmFrame*>{other["P"], other["Q"]}));
    EXPECT_EQ(copy->GetOwner(), &target);
    EXPECT_EQ(skin.palettes[0]->bones[0], bones["P"]);
    // A target with 3 vertices instead of the 8 the skinning was built for makes Clone return
    // nullptr.
    target.vertices = 3;
    EXPECT_EQ(skin.Clone(&target, other.root), nullptr);
    // Rebinding against no frame leaves every bone entry null.
    copy->RebindBones(nullptr, &target);
    EXPECT_EQ(copy->palettes[0]->bones, (std::vector<ozmFrame*>{nullptr, nullptr}));
}

TEST_F(SkinningTest, DeformReadsTheBindPoseAndNeverCompounds)
{
    ozmSkinning skin(&owner);
    owner.vertices = 4;
    Add(skin, 0, {0}, {1.0f});          // P alone
    Add(skin, 1, {0, 1}, {0.5f, 0.5f}); // half P, half Q
    Add(skin, 2, {1, 2}, {0.0f, 0.0f}); // no weight: stays
    bones["P"]->skinMatrix.MakeTranslation({0, 2, 0});
    bones["Q"]->skinMatrix.MakeTranslation({4, 0, 0});
    // Vertex 3 is in no palette.
    const std::vector<float> source = {1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 7, 7};
    std::vector<float> out(12, -1.0f);
    // The stride of 12 fits three floats per vertex, as 24 below fits six.
    ozmSkinStream in{source.data(), nullptr, 12};
    ozmSkinTarget to{out.data(), nullptr, 12};
    // Vertex 0 moves by P's (0, 2, 0) to (1, 2, 0). Vertex 1 takes half of each translation: (0,
    // 1, 0) + (0, 1, 0) + (2, 0, 0) = (2, 2, 0). Vertex 2 (zero weight) and vertex 3 (no palette)
    // come through unchanged. Repeated passes give the same result because each pass reads from
    // the source, not from out.
    for (int pass = 0; pass < 3; ++pass) {
        skin.Deform(in, to, 4, false, false);
        EXPECT_EQ(out, (std::vector<float>{1, 2, 0, 2, 2, 0, 0, 0, 1, 7, 7, 7})) << "pass " << pass;
    }
    // With the last flag set, vertex 0's y comes out as -2 instead of 2.
    skin.Deform(in, to, 4, false, true);
    EXPECT_EQ(out[1], -2.0f);
    // Unbound bones move nothing.
    skin.RebindBones(nullptr, &owner);
    skin.Deform(in, to, 4, false, false);
    EXPECT_EQ(out, source);
}

TEST_F(SkinningTest, DeformTurnsNormalsWithoutTranslation)
{
    ozmSkinning skin(&owner);
    owner.vertices = 1;
    Add(skin, 0, {0}, {1.0f});
    // The matrix maps a row vector: row 0 (x) becomes (0, 1, 0), and (3, 0) adds 5 to x. The
    // position (1, 0, 0) becomes (5, 1, 0), while the normal is only turned, to (0, 1, 0).
    ozmMatrix turn; // a quarter turn about z: x goes to y
    turn(0, 0) = 0;
    turn(0, 1) = 1;
    turn(1, 0) = -1;
    turn(1, 1) = 0;
    turn(3, 0) = 5;
    bones["P"]->skinMatrix = turn;
    const float vertex[6] = {1, 0, 0, 1, 0, 0}; // position, normal
    float out[6] = {};
    ozmSkinStream in{vertex, vertex + 3, 24};
    ozmSkinTarget to{out, out + 3, 24};
    skin.Deform(in, to, 1, true, false);
    EXPECT_FLOAT_EQ(out[0], 5.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    EXPECT_FLOAT_EQ(out[3], 0.0f);
    EXPECT_FLOAT_EQ(out[4], 1.0f);
}

} // namespace

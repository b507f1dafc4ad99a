// Render lists: appending, removing and the three sort passes.
#include "engine/render/queue/ozmrenderqueue.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Test render item: name is printed by Order, and samplerOptions is the only thing
// SameSamplerOptions compares. Draw always succeeds.
struct Item : ozmRenderItem {
    explicit Item(std::string n, int prio = 10, ozmRenderMaterial* m = nullptr, int options = 0)
        : name(std::move(n)), samplerOptions(options)
    {
        priority = prio;
        material = m;
    }
    bool Draw(int) override { return true; }
    bool SameSamplerOptions(const ozmRenderItem& other) const override
    {
        // The cast holds because every item in these tests is an Item.
        return samplerOptions == static_cast<const Item&>(other).samplerOptions;
    }
    std::string name;
    int samplerOptions;
};

// A material stub whose address is all that matters, since the merge compares material pointers.
struct NoMaterial : ozmRenderMaterial {
    void SelectItem(const ozmRenderItem*) override {}
    bool ApplyTechnique(int, int) override { return true; }
    bool WantsEnvironmentCoords() const override { return false; }
    gfx::BaseTexture* StageTexture(int) const override { return nullptr; }
};

// Names of the list's items in list order, separated by single spaces.
std::string Order(const ozmRenderList& list)
{
    std::string out;
    for (int i = 0; i < list.Count(); ++i)
        out += (out.empty() ? "" : " ") + static_cast<const Item*>(list[i])->name;
    return out;
}

} // namespace

// Trace: M1, M2, M3 and M4 have materials a, b, a, a and options 0, 0, 0, 1. Head M1 takes M3,
// which swaps with M2, giving M1 M3 M2 M4. M4 differs in options, so only M3 is gathered and has
// applyMaterial 0.
TEST(RenderList, MergeGathersEqualMaterialsBehindTheFirst)
{
    NoMaterial a, b;
    Item m1("M1", 10, &a), m2("M2", 10, &b), m3("M3", 10, &a), m4("M4", 10, &a, 1);
    ozmRenderList list;
    for (Item* i : {&m1, &m2, &m3, &m4})
        list.Add(i);
    list.byPriority = false;
    list.Sort(nullptr);
    EXPECT_EQ(Order(list), "M1 M3 M2 M4") << "M4 has other sampler options and stays apart";
    EXPECT_EQ(m3.applyMaterial, 0);
    EXPECT_EQ(m1.applyMaterial, 1);
    EXPECT_EQ(m2.applyMaterial, 1);
    EXPECT_EQ(m4.applyMaterial, 1);
}

// The merge as it is defined: each head takes every later equal item directly behind it, each
// match changing places with the item just behind the head's group.
std::vector<ozmRenderItem*> ReferenceMerge(std::vector<ozmRenderItem*> it)
{
    const int n = static_cast<int>(it.size());
    for (int i = 0; i < n; ++i) {
        ozmRenderItem* head = it[static_cast<size_t>(i)];
        for (int j = i + 1; j < n; ++j) {
            ozmRenderItem* x = it[static_cast<size_t>(j)];
            if (x != head && x->material && x->material == head->material && x->SameSamplerOptions(*head)) {
                std::swap(it[static_cast<size_t>(j)], it[static_cast<size_t>(i) + 1]);
                ++i;
            }
        }
    }
    return it;
}

TEST(RenderList, MergeOrderMatchesTheDefinitionOnMixedLists)
{
    // Lists from all-distinct to few materials, with items lacking a material, several sampler
    // options per material and items queued twice.
    const struct {
        // noMaterialEvery: every n-th item gets no material. twiceEvery: each item is followed,
        // with chance 1 in n, by a random item queued again. 0 turns either off.
        int count, materials, options, noMaterialEvery, twiceEvery;
    } cases[] = {
        {2, 1, 1, 0, 0},     {7, 2, 1, 0, 0},       {40, 3, 2, 5, 0},   {300, 4, 1, 0, 0},
        {300, 150, 1, 0, 0}, {500, 500, 1, 0, 0},   {200, 20, 3, 7, 9}, {1000, 40, 2, 11, 13},
        {64, 1, 4, 0, 3},    {2000, 900, 2, 17, 0},
    };
    // Fixed seed, so a failing case reproduces.
    std::mt19937 random(11);
    for (const auto& c : cases) {
        std::vector<NoMaterial> materials(static_cast<size_t>(c.materials));
        std::vector<Item> items;
        items.reserve(static_cast<size_t>(c.count));
        for (int i = 0; i < c.count; ++i) {
            NoMaterial* m = c.noMaterialEvery && i % c.noMaterialEvery == 0
                                ? nullptr
                                : &materials[random() % materials.size()];
            items.emplace_back("I" + std::to_string(i), 10, m, static_cast<int>(random() % c.options));
        }
        // Three rounds reshuffle the same items, so one material set meets several orders.
        for (int round = 0; round < 3; ++round) {
            std::vector<ozmRenderItem*> queued;
            for (Item& i : items) {
                queued.push_back(&i);
                if (c.twiceEvery && random() % c.twiceEvery == 0)
                    queued.push_back(&items[random() % items.size()]);
            }
            std::shuffle(queued.begin(), queued.end(), random);
            ozmRenderList list;
            for (ozmRenderItem* i : queued)
                list.Add(i);
            list.byPriority = false;
            list.Sort(nullptr);
            // The reference works on the same queued order the list was given.
            const std::vector<ozmRenderItem*> want = ReferenceMerge(queued);
            ASSERT_EQ(list.Count(), static_cast<int>(want.size()));
            // Only the first mismatch is reported, so a wrong list gives one failure instead of
            // thousands.
            int firstDifference = -1;
            for (int i = 0; i < list.Count() && firstDifference < 0; ++i)
                if (list[i] != want[static_cast<size_t>(i)])
                    firstDifference = i;
            EXPECT_EQ(firstDifference, -1)
                << c.count << " items, " << c.materials << " materials, round " << round;
            // Every item that skips its material set-up follows an equal one (an item queued
            // twice shares one flag between its places, so those lists are left out here).
            for (int i = 1; i < list.Count() && !c.twiceEvery; ++i) {
                const auto* prev = static_cast<const Item*>(list[i - 1]);
                const auto* cur = static_cast<const Item*>(list[i]);
                if (cur->applyMaterial == 0) {
                    EXPECT_TRUE(cur->material == prev->material &&
                                cur->samplerOptions == prev->samplerOptions);
                }
            }
        }
    }
}

// Queues the items in order and runs the merge pass alone.
void QueueAndMerge(ozmRenderList& list, const std::vector<ozmRenderItem*>& queued)
{
    for (ozmRenderItem* i : queued)
        list.Add(i);
    list.byPriority = false;
    list.Sort(nullptr);
}

TEST(RenderList, MergeOfUnevenClassesKeepsTheOrderAndClearsTheFlagOfEveryGatheredItem)
{
    // A few large classes beside many small ones, so one list has heads whose matches fill
    // most of the tail and heads with a handful spread over it. Without items queued twice,
    // a gathered item is exactly one equal to the item before it (each head takes its whole
    // class), so its flag is clear exactly then.
    const struct {
        // large and small are class counts. sharePercent is the percentage chance that an item
        // takes a large class. options is the number of sampler option values.
        int count, large, sharePercent, small, options;
    } cases[] = {
        {20000, 4, 100, 1, 1},
        {5000, 3, 60, 400, 1},
        {5000, 2, 30, 2500, 2},
        {3000, 1, 90, 3000, 3},
    };
    std::mt19937 random(23);
    for (const auto& c : cases) {
        std::vector<NoMaterial> large(static_cast<size_t>(c.large)), small(static_cast<size_t>(c.small));
        std::vector<Item> items;
        items.reserve(static_cast<size_t>(c.count));
        for (int i = 0; i < c.count; ++i) {
            NoMaterial* m = static_cast<int>(random() % 100) < c.sharePercent
                                ? &large[random() % large.size()]
                                : &small[random() % small.size()];
            items.emplace_back("I" + std::to_string(i), 10, m, static_cast<int>(random() % c.options));
        }
        std::vector<ozmRenderItem*> queued;
        for (Item& i : items)
            queued.push_back(&i);
        std::shuffle(queued.begin(), queued.end(), random);
        ozmRenderList list;
        QueueAndMerge(list, queued);
        const std::vector<ozmRenderItem*> want = ReferenceMerge(queued);
        ASSERT_EQ(list.Count(), c.count);
        int wrongPlace = -1, wrongFlag = -1;
        for (int i = 0; i < c.count; ++i) {
            if (wrongPlace < 0 && list[i] != want[static_cast<size_t>(i)])
                wrongPlace = i;
            const auto* cur = static_cast<const Item*>(list[i]);
            const auto* prev = i > 0 ? static_cast<const Item*>(list[i - 1]) : nullptr;
            // Equal to the item before in both material and options, which the comment above
            // equates with having been gathered.
            const bool gathered =
                prev && cur->material == prev->material && cur->samplerOptions == prev->samplerOptions;
            // Gathered items must have applyMaterial 0, all others 1.
            if (wrongFlag < 0 && cur->applyMaterial != (gathered ? 0 : 1))
                wrongFlag = i;
        }
        EXPECT_EQ(wrongPlace, -1) << c.count << " items, " << c.large << " large classes";
        EXPECT_EQ(wrongFlag, -1) << c.count << " items, " << c.large << " large classes";
    }
}

// byPriority is left as constructed. {12, 10, 11} comes out ascending as I1 I2 I0, while {1, 2, 3}
// is already in order and stays.
TEST(RenderList, PriorityPassOrders)
{
    const struct {
        std::vector<int> priorities;
        std::string want;
    } cases[] = {
        {{12, 10, 11}, "I1 I2 I0"},
        {{10, 10, 5}, "I2 I1 I0"}, // B1, B2, A end as A, B2, B1
        {{1, 2, 3}, "I0 I1 I2"},
    };
    for (const auto& c : cases) {
        std::vector<Item> items;
        items.reserve(c.priorities.size());
        for (size_t i = 0; i < c.priorities.size(); ++i)
            items.emplace_back("I" + std::to_string(i), c.priorities[i]);
        ozmRenderList list;
        for (Item& i : items)
            list.Add(&i);
        list.Sort(nullptr);
        EXPECT_EQ(Order(list), c.want);
    }
}

// Only m[14] of each matrix is set. With the camera at the origin, far at 10 gets distance 100, so
// the stored distance is squared. near and same tie at 1 and the later-added same goes first. An
// item without a world matrix gets 0 and ends last.
TEST(RenderList, DistancePassPutsFarFirstAndLaterEqualsInFront)
{
    ozmMatrix near, far, same;
    near.m[14] = 1.0f;
    far.m[14] = 10.0f;
    same.m[14] = 1.0f;
    Item a("near"), b("far"), c("same"), d("none");
    a.worldMatrix = &near;
    b.worldMatrix = &far;
    c.worldMatrix = &same;
    ozmRenderList list;
    for (Item* i : {&a, &b, &c, &d})
        list.Add(i);
    list.byDistance = true;
    const ozmVector3 camera(0, 0, 0);
    list.Sort(&camera);
    EXPECT_EQ(Order(list), "far same near none");
    EXPECT_EQ(b.distance, 100.0f);
    EXPECT_EQ(d.distance, 0.0f);
}

// 1200 additions leave a capacity of 1500. Remove keeps the survivors' order, and removing an item
// no longer present returns false.
TEST(RenderList, AddGrowsAndRemoveKeepsOrder)
{
    std::vector<Item> items;
    items.reserve(1200);
    for (int i = 0; i < 1200; ++i)
        items.emplace_back("I" + std::to_string(i));
    ozmRenderList list;
    for (Item& i : items)
        list.Add(&i);
    EXPECT_EQ(list.Count(), 1200);
    EXPECT_EQ(list.items.capacity, 1500);

    ozmRenderList three;
    for (int i = 0; i < 3; ++i)
        three.Add(&items[static_cast<size_t>(i)]);
    EXPECT_TRUE(three.Remove(&items[0]));
    EXPECT_EQ(Order(three), "I1 I2");
    EXPECT_FALSE(three.Remove(&items[0]));
}

// Bucket 9 is not a list, so Queue drops stray. Remove must look beyond the opaque list to find
// the shadow-volume item, and fails for the never-queued stray.
TEST(RenderQueue, QueueByBucketAndRemoveSearchesEveryList)
{
    ozmRendererDX9 queue;
    Item opaque("o"), shadow("s"), stray("x");
    opaque.renderBucket = kBucketOpaque;
    shadow.renderBucket = kBucketShadowVolume;
    stray.renderBucket = 9;
    queue.Queue(&opaque);
    queue.Queue(&shadow);
    queue.Queue(&stray);
    EXPECT_EQ(queue.List(kBucketOpaque).Count(), 1);
    EXPECT_EQ(queue.List(kBucketShadowVolume).Count(), 1);
    int total = 0;
    for (auto& l : queue.lists)
        total += l.Count();
    EXPECT_EQ(total, 2) << "bucket 9 queues nothing";
    EXPECT_TRUE(queue.Remove(&shadow)) << "a mesh queued for shadow volumes must be found";
    EXPECT_EQ(queue.List(kBucketShadowVolume).Count(), 0);
    EXPECT_FALSE(queue.Remove(&stray));
}

// Reset(&eye) empties the opaque list and frees its storage (capacity 0), keeps the shadow-volume
// list, clears the 2D lines and texts, and records that a camera was given.
TEST(RenderQueue, FreeListsKeepsTheShadowVolumes)
{
    ozmRendererDX9 queue;
    Item a("a"), s("s");
    s.renderBucket = kBucketShadowVolume;
    queue.Queue(&a);
    queue.Queue(&s);
    queue.AddLine2D({});
    queue.AddText(ozmText2D(0, 0, "hi", 1, 1, 1, 1, 10, 12, 0));
    const ozmVector3 eye(1, 2, 3);
    EXPECT_TRUE(queue.Reset(&eye));
    EXPECT_EQ(queue.List(kBucketOpaque).Count(), 0);
    EXPECT_EQ(queue.List(kBucketOpaque).items.capacity, 0);
    EXPECT_EQ(queue.List(kBucketShadowVolume).Count(), 1);
    EXPECT_EQ(queue.lines2D.count, 0);
    EXPECT_EQ(queue.texts.count, 0);
    EXPECT_TRUE(queue.hasCamera);
}

// A 300-character text is cut to 128 characters.
TEST(RenderQueue, TextKeepsAtMost128Characters)
{
    const std::string longText(300, 'x');
    ozmText2D t(1, 2, longText.c_str(), 1, 1, 1, 1, 10, 12, 0);
    EXPECT_EQ(std::string(t.text).size(), 128u);
}

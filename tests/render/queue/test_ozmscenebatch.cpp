// The scene's render batch: defined defaults and a reset that restores them.
#include "engine/render/queue/ozmscenebatch.h"
#include "platform/gfx/gfxvertexformat.h"

#include <gtest/gtest.h>

namespace {

// The batch's defaults: zero header and counts, both marks at -1, an up vector of (0, 1, 0), an
// FLT_MAX limit, and empty buffers and item list.
void ExpectAsConstructed(const ozmSceneBatch& b)
{
    for (int v : b.header)
        EXPECT_EQ(v, 0);
    EXPECT_EQ(b.counts[0], 0);
    EXPECT_EQ(b.counts[1], 0);
    EXPECT_EQ(b.marks[0], -1);
    EXPECT_EQ(b.marks[1], -1);
    EXPECT_EQ(b.markCount, 0);
    EXPECT_TRUE(b.up.EqualsXYZ(0, 1, 0, 0));
    EXPECT_EQ(b.limit, FLT_MAX);
    EXPECT_EQ(b.vertices.vertexCount, 0);
    EXPECT_EQ(b.vertices.data, nullptr);
    EXPECT_EQ(b.indices.indexCount, 0);
    EXPECT_EQ(b.item.indices.indexCount, 0);
    EXPECT_EQ(b.item.list.count, 0);
    EXPECT_EQ(b.vertices.checkOnDelete, 0);
    EXPECT_EQ(b.indices.checkOnDelete, 0);
    EXPECT_EQ(b.item.indices.checkOnDelete, 0);
}

} // namespace

TEST(SceneBatch, ResetOnANeverUsedBatchLeavesItAsConstructed)
{
    ozmSceneBatch batch;
    ExpectAsConstructed(batch);
    // Reset must accept a batch that never held data.
    batch.Reset();
    ExpectAsConstructed(batch);
}

TEST(SceneBatch, ResetFreesWhatWasFilled)
{
    ozmSceneBatch batch;
    ASSERT_TRUE(batch.vertices.SetData(gfx::VF_POSITION, 8, nullptr, 0, 0));
    ASSERT_TRUE(batch.indices.SetData(6, nullptr, 0));
    batch.indices.BuildLineIndices();
    ASSERT_TRUE(batch.item.indices.SetData(3, nullptr, 0));
    // The node and its item are handed to the batch's list, so Reset has to release them.
    auto* node = new ozmBatchNode;
    node->item = new ozmBatchItem;
    batch.item.list.Append(node);
    batch.marks[0] = 4;
    batch.markCount = 2;
    batch.Reset();
    ExpectAsConstructed(batch);
    // The line indices made by BuildLineIndices are dropped as well.
    EXPECT_EQ(batch.indices.lineIndexCount, 0);
}

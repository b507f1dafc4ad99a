// Index buffers: the 32-bit system copy, line indices and remapping.
#include "engine/render/draw/ozmindexbuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint32_t> Copy(const ozmIndexBuffer& ib)
{
    return std::vector<uint32_t>(ib.indices, ib.indices + ib.indexCount);
}

} // namespace

TEST(IndexBufferData, SetDataCopiesTheSourceAndZeroesTheRest)
{
    ozmIndexBuffer ib;
    const uint32_t src[] = {5, 6, 7};
    ASSERT_TRUE(ib.SetData(5, src, 3));
    // Allocates five indices, copies the three given and zeroes the rest.
    EXPECT_EQ(Copy(ib), std::vector<uint32_t>({5, 6, 7, 0, 0}));
    // Growing keeps the indices and zeroes the new ones; shrinking keeps the prefix.
    ASSERT_NE(ib.Resize(7), nullptr);
    EXPECT_EQ(Copy(ib), std::vector<uint32_t>({5, 6, 7, 0, 0, 0, 0}));
    ASSERT_NE(ib.Resize(2), nullptr);
    EXPECT_EQ(Copy(ib), std::vector<uint32_t>({5, 6}));
    // A count of zero fails and also frees the old indices.
    EXPECT_FALSE(ib.SetData(0, nullptr, 0));
    EXPECT_EQ(ib.indexCount, 0);
    EXPECT_EQ(ib.indices, nullptr);
}

TEST(IndexBufferData, LineIndicesCoverWholeTrianglesOnly)
{
    ozmIndexBuffer ib;
    const uint32_t src[] = {0, 1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(ib.SetData(7, src, 0));
    ib.BuildLineIndices();
    // Seven indices hold two whole triangles, and the seventh is ignored. Each triangle gives its
    // three edges as six line indices.
    ASSERT_EQ(ib.lineIndexCount, 12);
    EXPECT_EQ(std::vector<uint32_t>(ib.lineIndices, ib.lineIndices + 12),
              std::vector<uint32_t>({0, 1, 1, 2, 2, 0, 3, 4, 4, 5, 5, 3}));
}

TEST(IndexBufferData, CloneCopiesIndicesLinesAndStripMark)
{
    ozmIndexBuffer ib;
    ib.checkOnDelete = 0;
    const uint32_t src[] = {2, 1, 0};
    ASSERT_TRUE(ib.SetData(3, src, 0));
    ib.BuildLineIndices();
    ib.stripMark = 1;
    auto* copy = static_cast<ozmIndexBuffer*>(ib.Clone());
    EXPECT_EQ(Copy(*copy), Copy(ib));
    EXPECT_EQ(copy->lineIndexCount, 6);
    EXPECT_EQ(copy->stripMark, 1);
    EXPECT_EQ(copy->Release(true), 0);
    // Share hands back the same object with one more reference, whereas Clone above made a
    // separate copy that is released on its own.
    EXPECT_EQ(ib.Share(), &ib);
    EXPECT_EQ(ib.refCount, 2);
}

TEST(IndexBufferData, RemapChecksItsBounds)
{
    ozmIndexBuffer ib;
    const uint32_t src[] = {0, 1, 2, 2};
    ASSERT_TRUE(ib.SetData(4, src, 0));
    const int32_t remap[] = {2, 0, 1};
    EXPECT_TRUE(ib.Remap(remap, 3));
    // Each index value v becomes remap[v], so 0, 1, 2, 2 turns into 2, 0, 1, 1.
    EXPECT_EQ(Copy(ib), std::vector<uint32_t>({2, 0, 1, 1}));
    EXPECT_TRUE(ib.Remap(nullptr, 0)) << "an empty table changes nothing";
    EXPECT_EQ(Copy(ib), std::vector<uint32_t>({2, 0, 1, 1}));
    const int32_t shorter[] = {1, 1};
    // Every value is checked before any write, so a failed remap leaves each index unchanged.
    EXPECT_FALSE(ib.Remap(shorter, 2)) << "index 2 lies outside a table of two";
    EXPECT_EQ(Copy(ib), std::vector<uint32_t>({2, 0, 1, 1}));
}

TEST(IndexBufferData, UploadWithoutDeviceCopiesNothing)
{
    ozmIndexBuffer ib;
    const uint32_t src[] = {1, 2, 3};
    ASSERT_TRUE(ib.SetData(3, src, 0));
    ib.deviceIndexCount = 3;
    EXPECT_FALSE(ib.CreateDevice()) << "no device: no device buffer";
    EXPECT_FALSE(ib.hasDeviceBuffer);
    // Without a device buffer Lock gives the system copy, and Upload succeeds without touching it.
    EXPECT_EQ(ib.Lock(), ib.indices);
    EXPECT_TRUE(ib.Upload());
    EXPECT_EQ(Copy(ib), std::vector<uint32_t>({1, 2, 3}));
}

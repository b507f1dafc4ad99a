// The system copy of vertex buffers: layout pointers, data operations, reordering, blend data.
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "platform/gfx/gfxvertexformat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace gfx;

namespace {

// Fills every byte of every vertex with a value derived from vertex and byte position.
void FillBufferPattern(ozmVertexBuffer& vb)
{
    // The byte index runs over the whole block, so byte 0 is 3, byte 1 is 10 and the values wrap
    // modulo 256. Any byte moved or lost by a format change shows up in a comparison.
    for (int i = 0; i < vb.vertexCount * vb.layoutStride; ++i)
        vb.data[i] = static_cast<uint8_t>(i * 7 + 3);
}

// Heap-allocated because the test that uses it returns both buffers through Release.
ozmVertexBufferDX9* Make(uint32_t mask, int count)
{
    auto* vb = new ozmVertexBufferDX9;
    EXPECT_TRUE(vb->SetData(mask, count, nullptr, 0, 0));
    return vb;
}

struct Floats3 {
    float x, y, z;
};

void SetPos(ozmVertexBuffer& vb, int i, float x, float y, float z)
{
    float* p = vb.At(vb.position, i);
    p[0] = x, p[1] = y, p[2] = z;
}

float PosX(const ozmVertexBuffer& vb, int i)
{
    return vb.At(vb.position, i)[0];
}

} // namespace

TEST(VertexBufferLayout, PointersFollowTheLayoutOrder)
{
    ozmVertexBufferDX9 vb;
    vb.checkOnDelete = 0;
    const uint32_t mask = VF_POSITION | VF_WEIGHT3 | VF_WEIGHTINDEX | VF_NORMAL;
    ASSERT_TRUE(vb.SetData(mask, 2, nullptr, 0, 0));
    // A 12-byte position, three 4-byte weights, four index bytes and a 12-byte normal make 40
    // bytes per vertex.
    EXPECT_EQ(vb.layoutStride, 40);
    auto off = [&](const void* p) { return static_cast<int>(static_cast<const uint8_t*>(p) - vb.data); };
    EXPECT_EQ(off(vb.position), 0);
    EXPECT_EQ(off(vb.weights[0]), 12);
    EXPECT_EQ(off(vb.weights[2]), 20);
    // Only three weights are in the mask, so the fourth pointer stays null, as does the absent
    // tangent.
    EXPECT_EQ(vb.weights[3], nullptr);
    EXPECT_EQ(off(vb.weightIndex), 24);
    EXPECT_EQ(off(vb.normal), 28);
    EXPECT_EQ(vb.tangent, nullptr);
    // Vertex 1's normal sits one stride on: 40 + 28 = 68.
    EXPECT_EQ(off(vb.At(vb.normal, 1)), 68);
}

TEST(VertexBufferData, AllocationIsZeroedAndResizeKeepsThePrefix)
{
    ozmVertexBufferDX9 vb;
    vb.checkOnDelete = 0;
    ASSERT_TRUE(vb.SetData(VF_POSITION, 10, nullptr, 0, 0));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(PosX(vb, i), 0.0f);
        SetPos(vb, i, static_cast<float>(i + 1), 0, 0);
    }
    // Shrinking to four keeps the first four positions, 1 to 4.
    ASSERT_NE(vb.Resize(4), nullptr);
    ASSERT_EQ(vb.vertexCount, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(PosX(vb, i), static_cast<float>(i + 1));
    ASSERT_NE(vb.Resize(10), nullptr);
    for (int i = 4; i < 10; ++i)
        EXPECT_EQ(PosX(vb, i), 0.0f) << "vertex " << i << " must be new and zeroed";
    EXPECT_EQ(PosX(vb, 3), 4.0f);
}

TEST(VertexBufferData, SetDataFromANarrowerSourceCopiesItsBytesOnly)
{
    const float src[2][3] = {{1, 2, 3}, {4, 5, 6}};
    ozmVertexBufferDX9 vb;
    vb.checkOnDelete = 0;
    // The source holds two position-only vertices. Each is copied into the wider layout, and its
    // normal, like the whole third vertex, stays zero.
    ASSERT_TRUE(vb.SetData(VF_POSITION | VF_NORMAL, 3, src, VF_POSITION, 2));
    EXPECT_EQ(vb.At(vb.position, 1)[2], 6.0f);
    EXPECT_EQ(vb.At(vb.normal, 0)[0], 0.0f);
    EXPECT_EQ(vb.At(vb.normal, 1)[2], 0.0f);
    EXPECT_EQ(PosX(vb, 2), 0.0f);
    // A vertex count of zero fails.
    EXPECT_FALSE(vb.SetData(VF_POSITION, 0, nullptr, 0, 0));
}

TEST(VertexBufferData, ChangeFormatKeepsSharedComponentsOfEveryFormat)
{
    // Each format goes to the full format and back: every component it has must survive.
    const uint32_t full = VF_POSITION | VF_NORMAL | VF_TANGENT | VF_BINORMAL | VF_COLOR | VF_SPECULAR |
                          VF_COLORF | VF_TEXTURE4 | VF_TEXTURE_3D | VF_WEIGHT4 | VF_WEIGHTINDEX;
    const uint32_t formats[] = {
        VF_POSITION,
        VF_POSITION | VF_NORMAL | VF_TEXTURE1,
        VF_SCREENPOS | VF_COLOR,
        VF_POSITION | VF_WEIGHT3 | VF_WEIGHTINDEX | VF_NORMAL,
        VF_POSITION | VF_TANGENT | VF_BINORMAL | VF_TEXTURE2,
        VF_POSITION | VF_COLOR | VF_SPECULAR | VF_COLORF,
        VF_POSITION | VF_TEXTURE3 | VF_TEXTURE_3D,
        VF_POSITION | VF_WEIGHT1 | VF_TEXTURE4,
        VF_POSITION | VF_WEIGHT2 | VF_WEIGHTINDEX,
    };
    for (uint32_t mask : formats) {
        SCOPED_TRACE(testing::Message() << "format 0x" << std::hex << mask);
        ozmVertexBufferDX9 vb;
        vb.checkOnDelete = 0;
        ASSERT_TRUE(vb.SetData(mask, 5, nullptr, 0, 0));
        FillBufferPattern(vb);
        const std::vector<uint8_t> before(vb.data, vb.data + 5 * vb.layoutStride);
        // Formats with VF_SCREENPOS are not widened to the full format, which has VF_POSITION.
        // Instead they gain a normal and a second texture set and then change straight back.
        if ((mask & VF_SCREENPOS) == 0) {
            ASSERT_TRUE(vb.ChangeFormat(full));
            // previousFormat remembers the mask before the change, and RestoreFormat returns to
            // it.
            EXPECT_EQ(vb.previousFormat, mask);
            ASSERT_TRUE(vb.RestoreFormat());
        } else {
            ASSERT_TRUE(vb.ChangeFormat(mask | VF_NORMAL | VF_TEXTURE2));
            ASSERT_TRUE(vb.ChangeFormat(mask));
        }
        EXPECT_EQ(vb.format, mask);
        ASSERT_EQ(vb.vertexCount, 5);
        // Byte equality with the snapshot shows every component of the old format came back at its
        // old offset with its old bytes.
        EXPECT_EQ(std::memcmp(before.data(), vb.data, before.size()), 0);
    }
}

TEST(VertexBufferData, ChangeFormatToTheSameOrNoFormat)
{
    ozmVertexBufferDX9 vb;
    vb.checkOnDelete = 0;
    ASSERT_TRUE(vb.SetData(VF_POSITION, 2, nullptr, 0, 0));
    uint8_t* data = vb.data;
    EXPECT_TRUE(vb.ChangeFormat(VF_POSITION));
    // Changing to the current mask returns at once without reallocating.
    EXPECT_EQ(vb.data, data) << "the same mask must not touch the data";
    // A zero mask is refused and the format stays as it was.
    EXPECT_FALSE(vb.ChangeFormat(0));
    EXPECT_EQ(vb.format, static_cast<uint32_t>(VF_POSITION));
}

TEST(VertexBufferData, CopyComponentsLeavesComponentsTheSourceLacks)
{
    ozmVertexBufferDX9 src, dst;
    src.checkOnDelete = dst.checkOnDelete = 0;
    ASSERT_TRUE(src.SetData(VF_POSITION | VF_TEXTURE1, 3, nullptr, 0, 0));
    ASSERT_TRUE(dst.SetData(VF_POSITION | VF_NORMAL | VF_TEXTURE2, 3, nullptr, 0, 0));
    for (int i = 0; i < 3; ++i) {
        SetPos(src, i, 10.0f + i, 0, 0);
        src.At(src.texture[0], i)[0] = 0.5f;
        dst.At(dst.normal, i)[1] = 1.0f;
        dst.At(dst.texture[1], i)[0] = 9.0f;
    }
    // Copying starts at source vertex 1 and destination vertex 0. Of the five asked, only the
    // source's last two exist, so destination vertex 2 keeps its zero.
    dst.CopyComponents(&src, 5, 1, 0); // asks for more than either has: clamped
    EXPECT_EQ(PosX(dst, 0), 11.0f);
    EXPECT_EQ(PosX(dst, 1), 12.0f);
    EXPECT_EQ(PosX(dst, 2), 0.0f);
    EXPECT_EQ(dst.At(dst.texture[0], 0)[0], 0.5f);
    // Components the source lacks, here the second texture set and the normal, keep the
    // destination's values.
    EXPECT_EQ(dst.At(dst.texture[1], 0)[0], 9.0f);
    EXPECT_EQ(dst.At(dst.normal, 0)[1], 1.0f);
}

TEST(VertexBufferData, SwapAndCopyRangeWithBoneLists)
{
    ozmVertexBufferDX9 src, dst;
    src.checkOnDelete = dst.checkOnDelete = 0;
    ASSERT_TRUE(src.SetData(VF_POSITION, 6, nullptr, 0, 0));
    for (int i = 0; i < 6; ++i)
        SetPos(src, i, static_cast<float>(i), 0, 0);
    src.SwapVertices(0, 5);
    EXPECT_EQ(PosX(src, 0), 5.0f);
    EXPECT_EQ(PosX(src, 5), 0.0f);
    src.SwapVertices(0, 5);
    // Swapping a vertex with itself leaves it in place.
    src.SwapVertices(2, 2);
    EXPECT_EQ(PosX(src, 2), 2.0f);

    src.boneLists = {{0, 1}, {2, 4}, {3, 5}};
    ASSERT_TRUE(dst.SetData(VF_POSITION, 2, nullptr, 0, 0));
    // Copying from source vertex 2 into a two-vertex target takes vertices 2 and 3 only.
    src.CopyRangeTo(&dst, true, 2, 3); // 3 asked, the target holds 2
    EXPECT_EQ(PosX(dst, 0), 2.0f);
    EXPECT_EQ(PosX(dst, 1), 3.0f);
    // List {0,1} lies outside the range and is dropped; 4 lies past the clamped range.
    ASSERT_EQ(dst.boneLists.size(), 2u);
    // Bone lists keep only vertices in the copied range, renumbered from its start: {2, 4} becomes
    // {0} and {3, 5} becomes {1}.
    EXPECT_EQ(dst.boneLists[0], std::vector<int32_t>({0}));
    EXPECT_EQ(dst.boneLists[1], std::vector<int32_t>({1}));

    // A first vertex beyond the source copies nothing.
    SetPos(dst, 0, -1, 0, 0);
    // First vertex 6 is past the last source vertex, 5, so with count -1 nothing is copied and dst
    // keeps -1.
    src.CopyRangeTo(&dst, false, 6, -1);
    EXPECT_EQ(PosX(dst, 0), -1.0f);
}

TEST(VertexBufferData, ReorderFollowsTheRemapAndMovesBoneIndices)
{
    ozmVertexBufferDX9 vb;
    vb.checkOnDelete = 0;
    ASSERT_TRUE(vb.SetData(VF_POSITION, 3, nullptr, 0, 0));
    for (int i = 0; i < 3; ++i)
        SetPos(vb, i, static_cast<float>('A' + i), 0, 0);
    vb.boneLists = {{0}};
    const int32_t remap[] = {1, 2, 0};
    // remap[i] is the new place of vertex i: A goes to 1, B to 2 and C to 0, giving C, A, B. The
    // bone list's vertex 0 follows A to 1.
    ASSERT_TRUE(vb.Reorder(remap, 3, 0, -1, false));
    EXPECT_EQ(PosX(vb, 0), 'C');
    EXPECT_EQ(PosX(vb, 1), 'A');
    EXPECT_EQ(PosX(vb, 2), 'B');
    EXPECT_EQ(vb.boneLists[0][0], 1);

    // Relative to the range with the offset flag.
    ozmVertexBufferDX9 r;
    r.checkOnDelete = 0;
    ASSERT_TRUE(r.SetData(VF_POSITION, 4, nullptr, 0, 0));
    for (int i = 0; i < 4; ++i)
        SetPos(r, i, static_cast<float>(i), 0, 0);
    const int32_t swap[] = {1, 0};
    // With the offset flag the remap counts from the range start 2, so it swaps vertices 2 and 3
    // and leaves 0 and 1 alone.
    ASSERT_TRUE(r.Reorder(swap, 2, 2, 2, true));
    EXPECT_EQ(PosX(r, 2), 3.0f);
    EXPECT_EQ(PosX(r, 3), 2.0f);
}

TEST(VertexBufferData, ReorderRefusesWhatIsNotAPermutation)
{
    const struct {
        std::vector<int32_t> remap;
        int first, count;
        bool offset;
    } bad[] = {
        {{0, 0, 1}, 0, 3, false},  // 0 twice
        {{0, 1, 3}, 0, 3, false},  // outside the range
        {{-1, 0, 1}, 0, 3, false}, // negative
        {{0, 1}, 1, 2, false},     // 0 lies before the range
        {{0, 1}, 0, 3, false},     // shorter than the range
    };
    // Without the offset flag, remap values are absolute vertex numbers, which is why 0 lies
    // before a range starting at 1.
    for (const auto& c : bad) {
        ozmVertexBufferDX9 vb;
        vb.checkOnDelete = 0;
        ASSERT_TRUE(vb.SetData(VF_POSITION, 3, nullptr, 0, 0));
        for (int i = 0; i < 3; ++i)
            SetPos(vb, i, static_cast<float>(i), 0, 0);
        EXPECT_FALSE(
            vb.Reorder(c.remap.data(), static_cast<int>(c.remap.size()), c.first, c.count, c.offset));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(PosX(vb, i), static_cast<float>(i)) << "a refused remap must move nothing";
    }
    ozmVertexBufferDX9 vb;
    vb.checkOnDelete = 0;
    ASSERT_TRUE(vb.SetData(VF_POSITION, 3, nullptr, 0, 0));
    EXPECT_TRUE(vb.Reorder(nullptr, 0, 0, -1, false)) << "an empty remap changes nothing";
}

TEST(VertexBufferData, BlendDataStaysInsideTheVertex)
{
    // Four influences per vertex into a buffer with two weights: only two are written, and the
    // next vertex is untouched.
    ozmVertexBufferDX9 vb;
    vb.checkOnDelete = 0;
    ASSERT_TRUE(vb.SetData(VF_POSITION | VF_WEIGHT2 | VF_WEIGHTINDEX, 2, nullptr, 0, 0));
    SetPos(vb, 1, 42.0f, 0, 0);
    const int32_t vertices[] = {0};
    const float weights[] = {0.4f, 0.3f, 0.2f, 0.1f};
    const int32_t indices[] = {3, -1, 5, 6};
    ozmBlendSegment seg{4, 1, vertices, weights, indices};
    // The segment gives four influences for its one listed vertex. Only as many as the buffer has
    // weights, two, are written.
    ASSERT_TRUE(vb.SetBlendData(&seg, 1));
    EXPECT_EQ(vb.At(vb.weights[0], 0)[0], 0.4f);
    EXPECT_EQ(vb.At(vb.weights[1], 0)[0], 0.3f);
    EXPECT_EQ(vb.At(vb.weightIndex, 0)[0], 3);
    EXPECT_EQ(vb.At(vb.weightIndex, 0)[1], 0) << "index -1 is written as 0";
    EXPECT_EQ(PosX(vb, 1), 42.0f);

    // Fewer influences than weights: the rest become weight 0, index 0.
    const float one[] = {1.0f};
    const int32_t bone[] = {7};
    // A stale value is planted so the test shows the missing weight is overwritten with 0.
    vb.At(vb.weights[1], 0)[0] = 0.9f;
    ozmBlendSegment seg1{1, 1, vertices, one, bone};
    ASSERT_TRUE(vb.SetBlendData(&seg1, 1));
    EXPECT_EQ(vb.At(vb.weights[1], 0)[0], 0.0f);
    EXPECT_EQ(vb.At(vb.weightIndex, 0)[0], 7);
}

TEST(VertexBufferData, DuplicateCopiesVerticesAndBoneListsButNoDeviceBuffer)
{
    ozmVertexBufferDX9* vb = Make(VF_POSITION | VF_NORMAL, 3);
    FillBufferPattern(*vb);
    vb->boneLists = {{1, 2}};
    vb->hasDeviceBuffer = true; // as if it had one
    vb->firstModelVertex = 7;
    ozmVertexBuffer* copy = vb->Duplicate();
    EXPECT_EQ(copy->format, vb->format);
    // Duplicate makes a separate buffer with the same format and bytes.
    EXPECT_EQ(std::memcmp(copy->data, vb->data, 3 * static_cast<size_t>(vb->layoutStride)), 0);
    EXPECT_EQ(copy->boneLists, vb->boneLists);
    EXPECT_FALSE(copy->hasDeviceBuffer);
    // Device state and the first model vertex are not carried over.
    EXPECT_EQ(copy->firstModelVertex, 0);
    // Clone on a vertex buffer returns the same object with one more reference, unlike the index
    // buffer's Clone.
    EXPECT_EQ(vb->Clone(), vb);
    EXPECT_EQ(vb->refCount, 2);
    vb->Release(true);
    // Cleared before the last Release since no device buffer was ever made.
    vb->hasDeviceBuffer = false;
    EXPECT_EQ(vb->Release(true), 0);
    EXPECT_EQ(copy->Release(true), 0);
}

TEST(VertexBufferData, LockWithoutDeviceBufferGivesTheSystemCopy)
{
    ozmVertexBufferDX9 vb;
    vb.checkOnDelete = 0;
    ASSERT_TRUE(vb.SetData(VF_POSITION | VF_COLOR, 2, nullptr, 0, 0));
    int stride = 0;
    EXPECT_EQ(vb.Lock(0, &stride), vb.data);
    // The stride is 12 position bytes plus 4 colour bytes.
    EXPECT_EQ(stride, 16);
    EXPECT_EQ(vb.Lock(1, &stride), nullptr) << "one stream has no buffer 1";
    EXPECT_EQ(vb.Lock(2, &stride), nullptr);
    EXPECT_TRUE(vb.GenerateSphereMap(nullptr, 0)) << "no device buffer: nothing to do";
}

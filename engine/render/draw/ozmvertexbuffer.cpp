/*
 * Manages the system copy of a vertex buffer. The format mask fixes layoutStride, an owned or lent
 * byte block holds vertexCount vertices, and ComputeLayout points the ozmVertexLayout component
 * pointers into that block. Every call that replaces the block ends in ComputeLayout, so the
 * pointers follow the memory they point into. Format-aware copies go through SharedComponents,
 * which pairs each component's offset in the two layouts. Reordering and range copies also keep
 * the per-bone vertex lists in step with the moved vertices.
 */
#include "engine/render/draw/ozmvertexbuffer.h"

#include "platform/gfx/gfxvertexformat.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace gfx;

namespace {

// Zeroed block for count vertices of stride bytes, or null (also for a size that overflows).
uint8_t* NewVertices(int count, int stride)
{
    // Zero or negative counts and strides give null, so a buffer whose format has stride 0 cannot
    // allocate.
    if (count <= 0 || stride <= 0)
        return nullptr;
    // The product is checked by dividing back. For 3 vertices of stride 20 the block is 60 bytes,
    // and 60 / 20 gives 3 again; a product that wrapped would not, and null is returned instead of
    // a short block.
    const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(stride);
    if (bytes / static_cast<size_t>(stride) != static_cast<size_t>(count))
        return nullptr;
    // The trailing () zero-fills the block, so components a caller never writes read as zero.
    return new (std::nothrow) uint8_t[bytes]();
}

// One component's place in two layouts.
struct ComponentCopy {
    int sourceOffset;
    int destinationOffset;
    int bytes;
};

// Components both masks hold, with texture sets and weights matched by number (as many as
// both have).
std::vector<ComponentCopy> SharedComponents(uint32_t sourceMask, uint32_t destinationMask)
{
    // Each entry copies the bytes at sourceOffset of a source vertex to destinationOffset of a
    // destination vertex; a component that only one mask holds gets no entry.
    std::vector<ComponentCopy> out;
    static const uint32_t kPlain[] = {VF_POSITION, VF_SCREENPOS, VF_WEIGHTINDEX, VF_NORMAL, VF_TANGENT,
                                      VF_BINORMAL, VF_COLOR,     VF_SPECULAR,    VF_COLORF, VF_TEXTURE_3D};
    for (uint32_t bit : kPlain) {
        const int s = VertexLayoutOffset(sourceMask, bit);
        const int d = VertexLayoutOffset(destinationMask, bit);
        if (s >= 0 && d >= 0)
            out.push_back({s, d, static_cast<int>(VertexLayoutStride(bit))});
    }
    // Finds the offset of a group's first member: x & (0 - x) keeps only the lowest set bit, so
    // present bits 0b0110 yield 0b0010.
    auto firstOf = [](uint32_t mask, uint32_t bits) {
        return VertexLayoutOffset(mask, mask & bits & (0u - (mask & bits)));
    };
    // Weights are one contiguous run of floats, copied as a block: with 3 source and 2 destination
    // weights, 8 bytes are copied from each side's first weight.
    const uint32_t weights = std::min(VertexWeightCount(sourceMask), VertexWeightCount(destinationMask));
    if (weights)
        out.push_back({firstOf(sourceMask, VF_WEIGHTS), firstOf(destinationMask, VF_WEIGHTS),
                       static_cast<int>(4 * weights)});
    const uint32_t kSets = VF_TEXTURE1 | VF_TEXTURE2 | VF_TEXTURE3 | VF_TEXTURE4;
    // Texture sets are two floats each, so two shared sets copy 16 bytes from the first set on
    // each side.
    const uint32_t sets = std::min(VertexTextureSetCount(sourceMask), VertexTextureSetCount(destinationMask));
    if (sets)
        out.push_back(
            {firstOf(sourceMask, kSets), firstOf(destinationMask, kSets), static_cast<int>(8 * sets)});
    return out;
}

} // namespace

ozmVertexBuffer::~ozmVertexBuffer()
{
    // Only an owned block is deleted; lent memory is left with whoever lent it.
    FreeOwned();
}

bool ozmVertexBuffer::GenerateNothing(const ozmMatrix*, int)
{
    return true;
}

void ozmVertexBuffer::FreeOwned()
{
    if (ownsData_)
        delete[] data;
    // data is cleared either way, and ownership is reset so the next allocation is deleted in
    // turn.
    data = nullptr;
    ownsData_ = true;
}

void ozmVertexBuffer::ComputeLayout()
{
    layoutStride = static_cast<int32_t>(VertexLayoutStride(format));
    // A component pointer is null when there is no block or the format lacks the component, so
    // FreeData or a failed Allocate leaves every pointer null.
    auto at = [this](uint32_t bit) -> uint8_t* {
        const int offset = VertexLayoutOffset(format, bit);
        return (data && offset >= 0) ? data + offset : nullptr;
    };
    position = reinterpret_cast<float*>(at(VF_POSITION));
    normal = reinterpret_cast<float*>(at(VF_NORMAL));
    tangent = reinterpret_cast<float*>(at(VF_TANGENT));
    binormal = reinterpret_cast<float*>(at(VF_BINORMAL));
    screenPos = reinterpret_cast<float*>(at(VF_SCREENPOS));
    // rhw is the fourth float of the screen position, right after x, y and z.
    rhw = screenPos ? screenPos + 3 : nullptr;
    color = reinterpret_cast<uint32_t*>(at(VF_COLOR));
    colorf = reinterpret_cast<float*>(at(VF_COLORF));
    specular = reinterpret_cast<uint32_t*>(at(VF_SPECULAR));
    weightIndex = at(VF_WEIGHTINDEX);
    texture3d = reinterpret_cast<float*>(at(VF_TEXTURE_3D));

    const int weightCount = WeightCount();
    // Weights follow one another from the lowest weight bit present: with 2 weights, weights[0]
    // and weights[1] point at consecutive floats and weights[2] and weights[3] stay null.
    uint8_t* firstWeight = at(format & VF_WEIGHTS & (0u - (format & VF_WEIGHTS)));
    for (int k = 0; k < 4; ++k)
        weights[k] = (firstWeight && k < weightCount) ? reinterpret_cast<float*>(firstWeight) + k : nullptr;

    const uint32_t kSets = VF_TEXTURE1 | VF_TEXTURE2 | VF_TEXTURE3 | VF_TEXTURE4;
    const int setCount = TextureSetCount();
    // Texture sets are 2 floats apart: with 3 sets, texture[0..2] sit 0, 2 and 4 floats after the
    // first set and texture[3] is null.
    uint8_t* firstSet = at(format & kSets & (0u - (format & kSets)));
    for (int k = 0; k < 4; ++k)
        texture[k] = (firstSet && k < setCount) ? reinterpret_cast<float*>(firstSet) + 2 * k : nullptr;
}

uint32_t ozmVertexBuffer::FormatWithWeights(int n) const
{
    return VertexFormatWithWeights(format, n);
}

int ozmVertexBuffer::TextureSetCount() const
{
    return static_cast<int>(VertexTextureSetCount(format));
}

int ozmVertexBuffer::WeightCount() const
{
    return static_cast<int>(VertexWeightCount(format));
}

void ozmVertexBuffer::SetFormat(uint32_t mask, bool computeLayout)
{
    // The replaced format is kept for RestoreFormat. The stride changes at once even when the
    // pointers wait for a later ComputeLayout, because Allocate sizes its block by the stride.
    previousFormat = format;
    format = mask;
    layoutStride = static_cast<int32_t>(VertexLayoutStride(format));
    if (computeLayout)
        ComputeLayout();
}

uint8_t* ozmVertexBuffer::Allocate(int count)
{
    // The old block goes before the new one is made, so on failure the buffer is left empty, with
    // vertexCount 0 and null pointers.
    FreeOwned();
    vertexCount = 0;
    data = NewVertices(count, layoutStride);
    if (data)
        vertexCount = count;
    ComputeLayout();
    return data;
}

uint8_t* ozmVertexBuffer::Resize(int count)
{
    // Unlike Allocate, a failed Resize leaves the old block, the count and the pointers as they
    // were.
    uint8_t* fresh = NewVertices(count, layoutStride);
    if (!fresh)
        return nullptr;
    if (data) {
        // Only vertices that both sizes hold are kept: shrinking 10 to 6 keeps the first 6, and
        // growing 6 to 10 leaves the last 4 zero.
        const int keep = std::min(vertexCount, count);
        std::memcpy(fresh, data, static_cast<size_t>(keep) * static_cast<size_t>(layoutStride));
    }
    // A lent block is not deleted here, and the new block becomes owned because FreeOwned resets
    // ownership.
    FreeOwned();
    data = fresh;
    vertexCount = count;
    ComputeLayout();
    return data;
}

void ozmVertexBuffer::FreeData()
{
    FreeOwned();
    vertexCount = 0;
    ComputeLayout();
}

bool ozmVertexBuffer::SetData(uint32_t mask, int count, const void* source, uint32_t sourceMask,
                              int sourceCount)
{
    FreeData();
    // The layout is computed by the Allocate that follows; SetFormat only fixes the stride that
    // Allocate sizes the block with.
    SetFormat(mask, false);
    if (!Allocate(count))
        return false;
    if (source) {
        // A source mask of 0 means the source has this buffer's layout, and a source count of 0
        // means count vertices.
        const uint32_t srcMask = sourceMask ? sourceMask : mask;
        const int srcStride = static_cast<int>(VertexLayoutStride(srcMask));
        const int n = std::min(sourceCount ? sourceCount : count, count);
        // Each vertex's leading bytes are copied as they lie, up to the shorter stride, so a
        // 32-byte source vertex copied into a 24-byte one gives its first 24 bytes. Components are
        // not matched between the two layouts.
        const int bytes = std::min(srcStride, layoutStride);
        const auto* src = static_cast<const uint8_t*>(source);
        for (int i = 0; i < n; ++i)
            std::memcpy(data + static_cast<size_t>(i) * layoutStride,
                        src + static_cast<size_t>(i) * srcStride, static_cast<size_t>(bytes));
    }
    ComputeLayout();
    return true;
}

void ozmVertexBuffer::SetExternalData(void* external, bool freeOld)
{
    if (freeOld)
        FreeOwned();
    data = static_cast<uint8_t*>(external);
    // The buffer stops owning its memory, so FreeOwned and the destructor leave it alone.
    // vertexCount is not changed, and the layout uses the current format.
    ownsData_ = false;
    ComputeLayout();
}

bool ozmVertexBuffer::ChangeFormat(uint32_t mask)
{
    // Asking for the current format does nothing and succeeds; mask 0 is refused before anything
    // is touched.
    if (mask == format)
        return true;
    if (mask == 0)
        return false;
    // Allocate discards the current block, so a Duplicate holds the old vertices and format to
    // copy from; a buffer with no data has nothing to keep.
    ozmVertexBuffer* old = data ? Duplicate() : nullptr;
    const int count = vertexCount;
    SetFormat(mask, false);
    if (!Allocate(count)) {
        if (old)
            old->Release(true);
        return false;
    }
    if (old) {
        // Components that both formats share are copied, and those only the new format has stay
        // zero from the allocation. The duplicate is released in both outcomes.
        CopyComponents(old, count, 0, 0);
        old->Release(true);
    }
    return true;
}

void ozmVertexBuffer::CopyComponents(const ozmVertexBuffer* source, int count, int sourceFirst,
                                     int destinationFirst)
{
    if (!source || !source->data || !data || sourceFirst < 0 || destinationFirst < 0)
        return;
    // The count is clamped to what both buffers still hold from their first vertices: with a
    // source of 10 vertices, sourceFirst 8 and count 5, 2 vertices are copied.
    count = std::min({count, source->vertexCount - sourceFirst, vertexCount - destinationFirst});
    if (count <= 0)
        return;
    const std::vector<ComponentCopy> parts = SharedComponents(source->format, format);
    for (int i = 0; i < count; ++i) {
        const uint8_t* s = source->data + static_cast<size_t>(sourceFirst + i) * source->layoutStride;
        uint8_t* d = data + static_cast<size_t>(destinationFirst + i) * layoutStride;
        for (const ComponentCopy& c : parts)
            std::memmove(d + c.destinationOffset, s + c.sourceOffset, static_cast<size_t>(c.bytes));
    }
}

void ozmVertexBuffer::SwapVertices(int i, int j)
{
    // The same index twice, no block, or an index outside 0..vertexCount-1 does nothing; otherwise
    // the whole strides of the two vertices are exchanged.
    if (i == j || !data || i < 0 || j < 0 || i >= vertexCount || j >= vertexCount)
        return;
    std::swap_ranges(data + static_cast<size_t>(i) * layoutStride,
                     data + static_cast<size_t>(i + 1) * layoutStride,
                     data + static_cast<size_t>(j) * layoutStride);
}

void ozmVertexBuffer::CopyRangeTo(ozmVertexBuffer* target, bool rebuildBoneLists, int first, int count) const
{
    if (!data || !target || !target->data || first < 0 || first >= vertexCount)
        return;
    // Both ranges are clamped: the source's end and the target's size.
    if (count < 0 || count > vertexCount - first)
        count = vertexCount - first;
    count = std::min(count, target->vertexCount);
    if (count <= 0)
        return;
    const uint8_t* src = data + static_cast<size_t>(first) * layoutStride;
    // Equal formats are copied as one block. Differing formats copy each vertex's leading bytes up
    // to the shorter stride, not component by component as CopyComponents does.
    if (target->format == format) {
        std::memcpy(target->data, src, static_cast<size_t>(count) * layoutStride);
    } else {
        const int bytes = std::min(layoutStride, target->layoutStride);
        for (int i = 0; i < count; ++i)
            std::memcpy(target->data + static_cast<size_t>(i) * target->layoutStride,
                        src + static_cast<size_t>(i) * layoutStride, static_cast<size_t>(bytes));
    }
    // Each bone list keeps only the copied vertices, renumbered from first: with first 4 and count
    // 3, vertex 5 becomes 1 and vertex 9 is dropped. Lists left empty are not kept, and the
    // target's lists are replaced only when this buffer has lists.
    if (rebuildBoneLists && !boneLists.empty()) {
        ozmBoneLists lists;
        for (const auto& list : boneLists) {
            std::vector<int32_t> moved;
            for (int32_t v : list)
                if (v >= first && v < first + count)
                    moved.push_back(v - first);
            if (!moved.empty())
                lists.push_back(std::move(moved));
        }
        target->boneLists = std::move(lists);
    }
}

void ozmVertexBuffer::CopyInto(ozmVertexBuffer* target) const
{
    if (!target || target == this)
        return;
    target->deviceVertexCount = deviceVertexCount;
    target->deviceFormat = deviceFormat;
    target->sourceFormat = sourceFormat;
    target->writeOnly = writeOnly;
    target->dynamic = dynamic;
    target->softwareProcessing = softwareProcessing;
    target->useDeclaration = useDeclaration;
    target->twoStreams = twoStreams;
    target->deviceStride = deviceStride;
    target->sourceStride = sourceStride;
    target->deviceFVF = deviceFVF;
    target->sourceFVF = sourceFVF;
    // The target has no device buffer of its own, whatever this one has.
    target->hasDeviceBuffer = false;
    // FreeData runs before SetFormat, so the target's old block is freed and its pointers are
    // cleared whatever its old format was.
    target->FreeData();
    target->SetFormat(format, false);
    // This is set after SetFormat, which would otherwise record the target's own former format.
    target->previousFormat = previousFormat;
    // The formats now match, so CopyComponents copies every component; a source with no data
    // leaves the target empty.
    if (data && target->Allocate(vertexCount))
        target->CopyComponents(this, vertexCount, 0, 0);
    target->boneLists = boneLists;
}

bool ozmVertexBuffer::Reorder(const int32_t* remap, int remapCount, int first, int count, bool offsetFlag)
{
    // A missing or empty remap is success with nothing moved; a null block or a first outside the
    // buffer is failure.
    if (!remap || remapCount <= 0)
        return true;
    if (!data || first < 0 || first >= vertexCount)
        return false;
    if (count < 0)
        count = vertexCount - first;
    // The count defaults to the rest of the buffer and must fit both the buffer and the remap.
    if (count > vertexCount - first || count > remapCount)
        return false;
    // Destinations relative to the range; every position of the range exactly once.
    std::vector<int32_t> destination(static_cast<size_t>(count));
    std::vector<bool> taken(static_cast<size_t>(count), false);
    for (int r = 0; r < count; ++r) {
        // remap[r] is where vertex first + r goes: relative to first when offsetFlag is set,
        // absolute otherwise. With first 5 and offsetFlag false, {7, 5, 6} becomes {2, 0, 1}. A
        // destination outside the range, or one used twice, fails before any vertex moves.
        const int64_t d = static_cast<int64_t>(remap[r]) - (offsetFlag ? 0 : first);
        if (d < 0 || d >= count || taken[static_cast<size_t>(d)])
            return false;
        taken[static_cast<size_t>(d)] = true;
        destination[static_cast<size_t>(r)] = static_cast<int32_t>(d);
    }
    std::vector<int32_t> cycle = destination;
    // Each cycle of the permutation is closed by swaps until every slot holds its own index.
    // Tracing {2, 0, 1} over vertices A, B, C: swapping 0 and 2 gives C, B, A with cycle {1, 0,
    // 2}, and swapping 0 and 1 gives B, C, A. So A went to 2, B to 0 and C to 1, as the remap
    // said.
    for (int i = 0; i < count; ++i) {
        while (cycle[static_cast<size_t>(i)] != i) {
            const int t = cycle[static_cast<size_t>(i)];
            SwapVertices(first + i, first + t);
            cycle[static_cast<size_t>(i)] = cycle[static_cast<size_t>(t)];
            cycle[static_cast<size_t>(t)] = t;
        }
    }
    // Bone list entries inside the range move to where their vertex went; entries outside the
    // range are kept.
    for (auto& list : boneLists)
        for (int32_t& v : list)
            if (v >= first && v < first + count)
                v = first + destination[static_cast<size_t>(v - first)];
    return true;
}

bool ozmVertexBuffer::SetBlendData(const ozmBlendSegment* segments, int segmentCount)
{
    const int weightCount = WeightCount();
    // With no block or no segments nothing is written, and the call still succeeds.
    if (!data || !segments)
        return true;
    for (int s = 0; s < segmentCount; ++s) {
        const ozmBlendSegment& seg = segments[s];
        // A segment may give more or fewer influences than the format has weights; n is the number
        // actually taken.
        const int n = std::min(seg.influences, weightCount);
        for (int v = 0; v < seg.vertexCount; ++v) {
            const int vertex = seg.vertices[v];
            if (vertex < 0 || vertex >= vertexCount)
                continue;
            // Vertex v of the segment has its influences starting at v x influences: with 3
            // influences, v = 1 reads entries 3, 4 and 5.
            const size_t base = static_cast<size_t>(v) * static_cast<size_t>(std::max(seg.influences, 0));
            uint8_t* index = At(weightIndex, vertex);
            // Only the vertex's own weight slots are written: at most weightCount.
            for (int k = 0; k < weightCount; ++k) {
                // Slots past n are zeroed: a segment with 2 influences on a 4-weight format writes
                // its 2 weights, then 0 with matrix index 0 into slots 2 and 3.
                const bool used = k < n;
                *At(weights[k], vertex) = used ? seg.weights[base + k] : 0.0f;
                if (index) {
                    const int32_t m = used ? seg.matrixIndices[base + k] : 0;
                    // Negative matrix indices are stored as 0.
                    index[k] = static_cast<uint8_t>(m < 0 ? 0 : m);
                }
            }
        }
    }
    return true;
}

void ozmVertexBuffer::CloneBoneLists(const ozmVertexBuffer* source)
{
    // A null source clears the lists.
    boneLists = source ? source->boneLists : ozmBoneLists();
}

void ozmVertexBuffer::GenerateTexCoords(const ozmMatrix* m)
{
    // With no texture sets there is nothing to generate. Otherwise the last set (sets - 1)
    // receives the coordinates, and kTexGenNone generates nothing.
    const int sets = TextureSetCount();
    if (sets == 0)
        return;
    if (texGenMode == kTexGenSphereMap)
        GenerateSphereMap(m, sets - 1);
    else if (texGenMode == kTexGenNothing)
        GenerateNothing(m, sets - 1);
}

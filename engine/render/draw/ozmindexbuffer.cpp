/*
 * Keeps a mesh's indices as a 32-bit system array, owned or borrowed, and mirrors them into a
 * device index buffer. SetData, Resize, SetExternalIndices and Clear manage the array through
 * FreeIndices, which deletes only what the object owns. CreateDevice sizes the device buffer from
 * deviceIndexCount and the largest index. Upload then copies the array in through Lock and Unlock,
 * narrowing to 16 bits when that width was chosen. ReleaseDevice also clears the low-level
 * bound-buffer cache, so Bind never takes a released buffer as still bound.
 */
#include "engine/render/draw/ozmindexbuffer.h"

#include "engine/core/ozmerror.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "platform/gfx/gfxdevice.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace gfx;

namespace {

// Returns null for a count of zero or less, and also when allocation fails (nothrow); the trailing
// () zero-fills every element.
uint32_t* NewIndices(int count)
{
    if (count <= 0)
        return nullptr;
    return new (std::nothrow) uint32_t[static_cast<size_t>(count)]();
}

} // namespace

bool ozmIndexBufferBase::Upload()
{
    return true;
}

ozmIndexBuffer::~ozmIndexBuffer()
{
    OZM_CHECK_REFS();
    // The device buffer goes first, so an open lock is closed before the buffer is released; Clear
    // then frees the system and line arrays.
    ReleaseDevice();
    Clear();
}

int ozmIndexBuffer::Release(bool destroy)
{
    // The count is read into a local before any delete, so nothing touches members after the
    // object is gone; it is deleted only when destroy is set and no references remain.
    const int left = ozmObject::Release(destroy);
    if (left == 0 && destroy)
        delete this;
    return left;
}

ozmIndexBufferBase* ozmIndexBuffer::Share()
{
    // Sharing hands out this same object with one more reference; the caller releases it like any
    // other.
    AddRef(1);
    return this;
}

ozmIndexBufferBase* ozmIndexBuffer::Clone()
{
    // The copy carries only the system indices, the line indices (rebuilt from the copied indices)
    // and stripMark. Device settings and any device buffer are not copied.
    auto* copy = new ozmIndexBuffer;
    CopyInto(copy);
    return copy;
}

uint32_t ozmIndexBuffer::MaxIndex() const
{
    uint32_t top = 0;
    // A linear scan over the system array; with indexCount 0 the result stays 0.
    for (int i = 0; i < indexCount; ++i)
        top = std::max(top, indices[i]);
    return top;
}

bool ozmIndexBuffer::CreateDevice()
{
    // Releasing first lets this be called again to rebuild the buffer. With no device or no device
    // count, it returns false without a report.
    ReleaseDevice();
    Device* device = ozmGetDevice();
    if (!device || deviceIndexCount <= 0)
        return false;
    // The width follows the values to be stored: a 16-bit buffer would cut indices above 65535.
    indexSize = MaxIndex() > 0xFFFFu ? 4 : 2;
    // softwareProcessing replaces the write-only flag rather than adding to it, while dynamic is
    // added to whichever is set.
    DWORD usage = writeOnly ? static_cast<DWORD>(D3DUSAGE_WRITEONLY) : 0u;
    if (softwareProcessing)
        usage = D3DUSAGE_SOFTWAREPROCESSING;
    if (dynamic)
        usage |= D3DUSAGE_DYNAMIC;
    // Example: 1000 indices whose largest value is 70000 take 4 bytes each, giving 4000 bytes. A
    // total above 32 bits is turned down as out of memory before the device is asked.
    const uint64_t bytes = static_cast<uint64_t>(indexSize) * static_cast<uint64_t>(deviceIndexCount);
    const Result r = bytes > 0xFFFFFFFFu
                         ? E_OUTOFMEMORY
                         : device->CreateIndexBuffer(static_cast<uint32_t>(bytes), usage,
                                                     indexSize == 4 ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
                                                     D3DPOOL_MANAGED, &device_);
    if (Failed(r)) {
        device_ = nullptr;
        OZM_REPORT(r, OZM_DEVICE_FAILURE);
        return false;
    }
    hasDeviceBuffer = true;
    return true;
}

void ozmIndexBuffer::ReleaseDevice()
{
    // A later draw compares buffer pointers against this cache, so a released buffer must not stay
    // recorded as bound.
    if (ozmLowLevel().cachedIndexBuffer == this)
        ozmLowLevel().cachedIndexBuffer = nullptr;
    if (device_) {
        if (locked_)
            device_->Unlock();
        device_->Release();
    }
    device_ = nullptr;
    locked_ = false;
    hasDeviceBuffer = false;
}

void* ozmIndexBuffer::Lock()
{
    // Without a device buffer, the system array itself is handed out, and no lock is recorded.
    if (!device_)
        return indices;
    void* p = nullptr;
    // Offset and size 0 lock the whole buffer.
    const Result r = device_->Lock(0, 0, &p, 0);
    if (Failed(r)) {
        OZM_REPORT(r, OZM_DEVICE_FAILURE);
        return nullptr;
    }
    locked_ = true;
    return p;
}

void ozmIndexBuffer::Unlock()
{
    if (device_ && locked_)
        device_->Unlock();
    locked_ = false;
}

bool ozmIndexBuffer::Upload()
{
    void* p = Lock();
    // A failed lock has already been reported, so the upload still counts as done.
    if (!p)
        return true;
    // p equals indices only when there is no device buffer, and then there is nothing to copy.
    if (p != indices && indices) {
        // Never more than the device buffer holds.
        const int room = static_cast<int>(device_->Length() / static_cast<uint32_t>(indexSize));
        // Example: a device buffer of 4000 bytes with 4-byte indices holds 1000 entries, so at
        // most 1000 are copied even if indexCount is larger.
        const int n = std::min(indexCount, room);
        if (indexSize == 4) {
            std::memcpy(p, indices, static_cast<size_t>(n) * 4);
        } else {
            auto* out = static_cast<uint16_t*>(p);
            for (int i = 0; i < n; ++i)
                out[i] = static_cast<uint16_t>(indices[i] & 0xFFFFu);
        }
    }
    Unlock();
    return true;
}

void ozmIndexBuffer::FreeIndices()
{
    if (ownsIndices_)
        delete[] indices;
    indices = nullptr;
    // Ownership is reset so that the next array stored by SetData or Resize is deleted by this
    // object.
    ownsIndices_ = true;
}

bool ozmIndexBuffer::SetData(int count, const uint32_t* source, int sourceCount)
{
    // The old array is freed before the new one is allocated. If the allocation fails, the buffer
    // is left empty (null, count 0).
    FreeIndices();
    indexCount = 0;
    indices = NewIndices(count);
    if (!indices)
        return false;
    indexCount = count;
    if (source) {
        // A sourceCount of zero or less means count. Example: count 6 with sourceCount 4 copies 4
        // entries and leaves the last 2 at zero, while sourceCount 10 copies only 6.
        const int n = std::min(sourceCount > 0 ? sourceCount : count, count);
        std::memcpy(indices, source, static_cast<size_t>(n) * 4);
    }
    return true;
}

uint32_t* ozmIndexBuffer::Resize(int count)
{
    // The new array is allocated before the old one is touched, so a failure keeps the old indices
    // and count. Growing leaves the new tail at zero, and line indices are not rebuilt.
    uint32_t* fresh = NewIndices(count);
    if (!fresh)
        return nullptr;
    if (indices)
        std::memcpy(fresh, indices, static_cast<size_t>(std::min(indexCount, count)) * 4);
    // After an external array has been copied, it is not deleted, and the fresh array becomes
    // owned.
    FreeIndices();
    indices = fresh;
    indexCount = count;
    return indices;
}

void ozmIndexBuffer::SetExternalIndices(uint32_t* external, bool freeOld)
{
    // With freeOld false, an owned array is simply dropped from the object. indexCount is left as
    // it was, for the caller to set.
    if (freeOld)
        FreeIndices();
    indices = external;
    ownsIndices_ = false;
}

void ozmIndexBuffer::Clear()
{
    FreeIndices();
    // Line indices are always allocated here, so they are always deleted.
    delete[] lineIndices;
    lineIndices = nullptr;
    indexCount = 0;
    lineIndexCount = 0;
}

void ozmIndexBuffer::BuildLineIndices()
{
    delete[] lineIndices;
    lineIndices = nullptr;
    lineIndexCount = 0;
    // Example: 7 indices make 2 whole triangles and 12 line indices; the triangle (0, 1, 2) gives
    // 0 1, 1 2, 2 0.
    const int triangles = indices ? indexCount / 3 : 0;
    if (triangles == 0)
        return;
    lineIndices = NewIndices(6 * triangles);
    // If the allocation fails, the buffer is left with no line indices.
    if (!lineIndices)
        return;
    // Two per edge of each whole triangle (a trailing partial triangle has no edges).
    lineIndexCount = 6 * triangles;
    for (int t = 0; t < triangles; ++t) {
        const uint32_t a = indices[3 * t], b = indices[3 * t + 1], c = indices[3 * t + 2];
        uint32_t* out = lineIndices + 6 * t;
        out[0] = a, out[1] = b, out[2] = b, out[3] = c, out[4] = c, out[5] = a;
    }
}

void ozmIndexBuffer::CopyInto(ozmIndexBuffer* target) const
{
    // A null or self target is left untouched. If this buffer has no indices, the target keeps its
    // own.
    if (!target || target == this)
        return;
    if (indices)
        target->SetData(indexCount, indices, indexCount);
    if (lineIndices)
        target->BuildLineIndices();
    target->stripMark = stripMark;
}

bool ozmIndexBuffer::Remap(const int32_t* remap, int remapCount)
{
    if (!remap || remapCount <= 0 || !indices)
        return true;
    // Every index is checked before any is written, so a failure leaves the array unchanged;
    // negative table entries count as outside. Example: the table {2, -1, 0} maps 0 to 2 but fails
    // on index 1.
    for (int i = 0; i < indexCount; ++i)
        if (indices[i] >= static_cast<uint32_t>(remapCount) || remap[indices[i]] < 0)
            return false;
    for (int i = 0; i < indexCount; ++i)
        indices[i] = static_cast<uint32_t>(remap[indices[i]]);
    return true;
}

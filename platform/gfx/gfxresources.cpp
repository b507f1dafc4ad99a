/*
 * Implements reference counting for device resources, byte-array buffers whose locks record
 * written ranges, a small cache of index maxima, and textures stored as one byte array per face
 * and mip level. Lock hands out a pointer into these arrays. Unlock marks what may have changed: a
 * DirtyRange plus a version bump for buffers, or per-level dirty flags for textures. A texture
 * whose cardNewer flag is set asks its device to sync before a lock returns. A Surface wraps a
 * texture level, or the back buffer when it has no texture, and keeps its texture alive with a
 * reference.
 */
#include "platform/gfx/gfxresources.h"

#include <algorithm>
#include <iterator>

#include "platform/gfx/gfxdevice.h"
#include "platform/gfx/gfxformat.h"

namespace gfx {

Resource::Resource(Device* owner, D3DRESOURCETYPE type) : owner_(owner), type_(type) {}

Resource::~Resource() = default;

uint32_t Resource::Release()
{
    const uint32_t left = --refs_;
    if (left == 0) {
        // The owner is notified while the object still exists; a resource with no owner is simply
        // deleted.
        if (owner_ != nullptr)
            owner_->ResourceDestroyed(this);
        // After the delete, nothing but the local count is touched.
        delete this;
    }
    return left;
}

void DirtyRange::Add(uint32_t b, uint32_t e)
{
    // An empty range takes the new bounds outright, so the default begin of 0 is not folded into
    // the minimum.
    if (Empty()) {
        begin = b;
        end = e;
    } else {
        // The result is the hull of both ranges, so a gap is included: [16,32) plus [64,80)
        // becomes [16,80).
        begin = std::min(begin, b);
        end = std::max(end, e);
    }
}

Buffer::Buffer(Device* owner, D3DRESOURCETYPE type, uint32_t length, DWORD usage)
    : Resource(owner, type), data_(length, 0), usage_(usage)
{
}

Result Buffer::Lock(uint32_t offset, uint32_t size, void** data, DWORD flags)
{
    // Only one lock at a time; a second Lock before Unlock fails.
    if (data == nullptr || locked_)
        return D3DERR_INVALIDCALL;
    *data = nullptr;
    const uint64_t length = data_.size();
    // A size of 0 means from offset to the end: with length 100 and offset 40 the size becomes 60.
    // An offset equal to the length gives an empty lock.
    if (size == 0) {
        if (offset > length)
            return D3DERR_INVALIDCALL;
        size = static_cast<uint32_t>(length - offset);
    }
    // The sum is taken in 64 bits so that a large offset plus size cannot wrap past the check.
    if (static_cast<uint64_t>(offset) + size > length)
        return D3DERR_INVALIDCALL;
    locked_ = true;
    // Read-only locks are remembered so that Unlock leaves the dirty range and version alone.
    lockWrites_ = (flags & D3DLOCK_READONLY) == 0;
    lockBegin_ = offset;
    lockEnd_ = offset + size;
    *data = data_.data() + offset;
    return S_OK;
}

Result Buffer::Unlock()
{
    if (!locked_)
        return D3DERR_INVALIDCALL;
    locked_ = false;
    // Only a writing lock of at least one byte marks the range dirty and bumps the version.
    // Bumping the version invalidates every cached MaxIndex result.
    if (lockWrites_ && lockEnd_ > lockBegin_) {
        dirty.Add(lockBegin_, lockEnd_);
        ++version_;
    }
    return S_OK;
}

uint32_t LargestIndex(const void* indices, uint32_t indexSize, uint32_t count)
{
    uint32_t largest = 0;
    // Any indexSize other than 2 is read as 32-bit indices. A count of 0 gives 0.
    if (indexSize == 2) {
        const auto* p = static_cast<const uint16_t*>(indices);
        for (uint32_t i = 0; i < count; ++i)
            largest = std::max<uint32_t>(largest, p[i]);
    } else {
        const auto* p = static_cast<const uint32_t*>(indices);
        for (uint32_t i = 0; i < count; ++i)
            largest = std::max(largest, p[i]);
    }
    return largest;
}

uint32_t IndexBuffer::MaxIndex(uint32_t first, uint32_t count) const
{
    // An 8-slot direct-mapped cache keyed on first and count: first 6 with count 12 gives 6*31+12
    // = 198, and 198 % 8 = 6. A collision just recomputes and overwrites the slot.
    RangeMax& r = ranges_[(first * 31 + count) % std::size(ranges_)];
    // A slot counts as a hit only if the version, first and count all match. Slots start at
    // version ~0u, so they miss against a fresh buffer's version 0.
    if (r.version != ContentVersion() || r.first != first || r.count != count) {
        // Nothing here checks first + count against Length; the caller must keep the range inside
        // the buffer.
        r.max = LargestIndex(Data() + static_cast<size_t>(first) * IndexSize(), IndexSize(), count);
        r.version = ContentVersion();
        r.first = first;
        r.count = count;
    }
    return r.max;
}

BaseTexture::BaseTexture(Device* owner, D3DRESOURCETYPE type, uint32_t faces, uint32_t width, uint32_t height,
                         uint32_t levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : Resource(owner, type), faces_(faces), width_(width), height_(height), levels_(levels), usage_(usage),
      format_(format), pool_(pool)
{
    // Arrays are stored face-major to match Index: in a cube with 3 levels, face 2 level 1 sits at
    // entry 7.
    for (uint32_t f = 0; f < faces; ++f) {
        for (uint32_t l = 0; l < levels; ++l) {
            data_.emplace_back(FormatLevelBytes(format, LevelWidth(l), LevelHeight(l)), 0);
        }
    }
    // A value of -1 means unlocked; a lock stores its flags here, so the one entry is both lock
    // state and lock mode.
    lockFlags_.assign(data_.size(), -1);
    // Every level starts dirty, so the first upload sends the whole texture.
    levelDirty.assign(data_.size(), true);
    dirty = true;
}

uint32_t BaseTexture::LevelWidth(uint32_t level) const
{
    // The size halves per level but never drops below 1: width 256 gives 32 at level 3 and 1 at
    // level 9.
    return std::max(1u, width_ >> level);
}
uint32_t BaseTexture::LevelHeight(uint32_t level) const
{
    return std::max(1u, height_ >> level);
}

const std::vector<uint8_t>& BaseTexture::LevelData(uint32_t face, uint32_t level) const
{
    return data_[Index(face, level)];
}

Result BaseTexture::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) const
{
    // Faces share their sizes, so the description needs only the level.
    if (desc == nullptr || level >= levels_)
        return D3DERR_INVALIDCALL;
    desc->Format = format_;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage_;
    desc->Pool = pool_;
    desc->Width = LevelWidth(level);
    desc->Height = LevelHeight(level);
    return S_OK;
}

Result BaseTexture::LockFace(uint32_t face, uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect,
                             DWORD flags)
{
    if (locked == nullptr || face >= faces_ || level >= levels_)
        return D3DERR_INVALIDCALL;
    const uint32_t i = Index(face, level);
    // A face and level already locked is refused until it is unlocked.
    if (lockFlags_[i] >= 0)
        return D3DERR_INVALIDCALL;
    const uint32_t w = LevelWidth(level);
    const uint32_t h = LevelHeight(level);
    uint32_t x0 = 0, y0 = 0;
    if (rect != nullptr) {
        // Right and bottom are exclusive; the rect must be non-empty and lie inside the level.
        if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top ||
            static_cast<uint32_t>(rect->right) > w || static_cast<uint32_t>(rect->bottom) > h) {
            return D3DERR_INVALIDCALL;
        }
        x0 = static_cast<uint32_t>(rect->left);
        y0 = static_cast<uint32_t>(rect->top);
        // Compressed formats need an origin on a 4-pixel block boundary.
        if (IsCompressedFormat(format_) && ((x0 | y0) & 3) != 0)
            return D3DERR_INVALIDCALL;
    }
    // The sync runs before the pointer is handed out, so the caller sees the card's pixels.
    if (cardNewer && GetDevice() != nullptr)
        GetDevice()->SyncTextureForRead(this);
    const uint32_t pitch = FormatPitch(format_, w);
    // For compressed formats the offset counts whole blocks and treats pitch as one row of blocks:
    // with x0 8 and y0 4 it is pitch + 2 units. Only the rect's origin matters; the pitch stays
    // that of the whole level.
    const uint32_t offset = IsCompressedFormat(format_)
                                ? (y0 / 4) * pitch + (x0 / 4) * FormatUnitBytes(format_)
                                : y0 * pitch + x0 * FormatUnitBytes(format_);
    locked->Pitch = static_cast<int32_t>(pitch);
    locked->pBits = data_[i].data() + offset;
    lockFlags_[i] = static_cast<int>(flags);
    return S_OK;
}

Result BaseTexture::UnlockFace(uint32_t face, uint32_t level)
{
    if (face >= faces_ || level >= levels_)
        return D3DERR_INVALIDCALL;
    const uint32_t i = Index(face, level);
    if (lockFlags_[i] < 0)
        return D3DERR_INVALIDCALL;
    // Only writing locks mark the level and the texture for upload. cardNewer is not cleared here.
    if ((static_cast<DWORD>(lockFlags_[i]) & D3DLOCK_READONLY) == 0) {
        levelDirty[i] = true;
        dirty = true;
    }
    lockFlags_[i] = -1;
    return S_OK;
}

Result Texture::GetSurfaceLevel(uint32_t level, Surface** surface)
{
    if (surface == nullptr || level >= GetLevelCount())
        return D3DERR_INVALIDCALL;
    *surface = new Surface(GetDevice(), this, level);
    if (GetDevice() != nullptr)
        GetDevice()->RegisterResource(*surface);
    return S_OK;
}

Surface::Surface(Device* owner, Texture* texture, uint32_t level)
    : Resource(owner, D3DRTYPE_SURFACE), texture_(texture), level_(level)
{
    if (texture_ != nullptr)
        texture_->AddRef();
}

Surface::~Surface()
{
    if (texture_ != nullptr)
        texture_->Release();
}

Result Surface::GetDesc(D3DSURFACE_DESC* desc) const
{
    if (desc == nullptr)
        return D3DERR_INVALIDCALL;
    if (texture_ != nullptr)
        return texture_->GetLevelDesc(level_, desc);
    // A surface with no texture describes the device's back buffer; without a device there is
    // nothing to describe.
    Device* d = GetDevice();
    if (d == nullptr)
        return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{};
    desc->Format = d->GetPresentParameters().BackBufferFormat;
    desc->Usage = D3DUSAGE_RENDERTARGET;
    desc->Width = d->BackBufferWidth();
    desc->Height = d->BackBufferHeight();
    return S_OK;
}

} // namespace gfx

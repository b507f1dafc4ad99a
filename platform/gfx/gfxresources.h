// Device resources: vertex and index buffers, textures, cube textures and surfaces.
//
// Every resource keeps a system-memory copy of its contents; Lock hands out a pointer into that
// copy and Unlock marks what was written, which the device sends to the graphics card before the
// next draw that uses it. Render-target textures are drawn into by the card; locking one reads
// the card's pixels back first.
//
// Reference counting is explicit: a resource starts with one reference (its creator's), AddRef and
// Release count, and the last Release deletes it. The device holds a reference to what is bound
// to it. A resource outliving its device keeps its system-memory copy but can no longer be drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/gfxresult.h"
#include "platform/gfx/gfxtypes.h"

namespace gfx {

class Device;

// Objects the device implementation keeps for a resource (GL names).
struct BackendObjects {
    uint32_t object = 0;       // buffer or texture
    uint32_t framebuffer = 0;  // render targets
    uint32_t depthStencil = 0; // render targets
    uint32_t pixelBuffer = 0;  // system-memory textures: where a read-back lands
};

class Resource {
public:
    uint32_t AddRef() { return ++refs_; }
    uint32_t Release();
    D3DRESOURCETYPE GetType() const { return type_; }
    Device* GetDevice() const { return owner_; }

    BackendObjects backend; // owned by the device implementation

protected:
    Resource(Device* owner, D3DRESOURCETYPE type);
    virtual ~Resource();

private:
    friend class Device;
    Device* owner_;
    D3DRESOURCETYPE type_;
    uint32_t refs_ = 1;
};

// A byte range written since the card last saw the buffer.
struct DirtyRange {
    uint32_t begin = 0;
    uint32_t end = 0;
    bool Empty() const { return end <= begin; }
    void Add(uint32_t b, uint32_t e);
    void Clear() { begin = end = 0; }
};

// The largest of count 16- or 32-bit indices.
uint32_t LargestIndex(const void* indices, uint32_t indexSize, uint32_t count);

class Buffer : public Resource {
public:
    // size 0 with offset 0 locks the whole buffer.
    Result Lock(uint32_t offset, uint32_t size, void** data, DWORD flags);
    Result Unlock();
    bool IsLocked() const { return locked_; }

    uint32_t Length() const { return static_cast<uint32_t>(data_.size()); }
    DWORD Usage() const { return usage_; }
    const uint8_t* Data() const { return data_.data(); }
    // Counts the writing unlocks: what was worked out from the contents holds while it stays.
    uint32_t ContentVersion() const { return version_; }
    DirtyRange dirty;

protected:
    Buffer(Device* owner, D3DRESOURCETYPE type, uint32_t length, DWORD usage);

private:
    std::vector<uint8_t> data_;
    DWORD usage_;
    bool locked_ = false;
    bool lockWrites_ = false;
    uint32_t lockBegin_ = 0;
    uint32_t lockEnd_ = 0;
    uint32_t version_ = 0;
};

class VertexBuffer : public Buffer {
public:
    DWORD FVF() const { return fvf_; }

private:
    friend class Device;
    VertexBuffer(Device* owner, uint32_t length, DWORD usage, DWORD fvf)
        : Buffer(owner, D3DRTYPE_VERTEXBUFFER, length, usage), fvf_(fvf)
    {
    }
    DWORD fvf_;
};

class IndexBuffer : public Buffer {
public:
    D3DFORMAT Format() const { return format_; }
    uint32_t IndexSize() const { return format_ == D3DFMT_INDEX32 ? 4 : 2; }
    // The largest of count indices from first; ranges drawn again are not read again until the
    // contents change.
    uint32_t MaxIndex(uint32_t first, uint32_t count) const;

private:
    friend class Device;
    IndexBuffer(Device* owner, uint32_t length, DWORD usage, D3DFORMAT format)
        : Buffer(owner, D3DRTYPE_INDEXBUFFER, length, usage), format_(format)
    {
    }
    D3DFORMAT format_;
    struct RangeMax {
        uint32_t version = ~0u;
        uint32_t first = 0, count = 0, max = 0;
    };
    mutable RangeMax ranges_[8];
};

class Surface;

// Mip levels of one or six faces in one format.
class BaseTexture : public Resource {
public:
    uint32_t GetLevelCount() const { return levels_; }
    Result GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) const;
    D3DFORMAT Format() const { return format_; }
    DWORD Usage() const { return usage_; }
    bool IsRenderTarget() const { return (usage_ & D3DUSAGE_RENDERTARGET) != 0; }
    uint32_t FaceCount() const { return faces_; }
    uint32_t LevelWidth(uint32_t level) const;
    uint32_t LevelHeight(uint32_t level) const;
    const std::vector<uint8_t>& LevelData(uint32_t face, uint32_t level) const;

    bool dirty = false; // some level was written since the last upload
    // The card holds newer pixels: a render target drawn into, or a read-back under way, since
    // the texture was last locked.
    bool cardNewer = false;
    std::vector<bool> levelDirty; // per face and level

protected:
    BaseTexture(Device* owner, D3DRESOURCETYPE type, uint32_t faces, uint32_t width, uint32_t height,
                uint32_t levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    Result LockFace(uint32_t face, uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    Result UnlockFace(uint32_t face, uint32_t level);

private:
    friend class Device;
    uint32_t Index(uint32_t face, uint32_t level) const { return face * levels_ + level; }
    std::vector<std::vector<uint8_t>> data_;
    std::vector<int> lockFlags_; // -1 = not locked
    uint32_t faces_, width_, height_, levels_;
    DWORD usage_;
    D3DFORMAT format_;
    D3DPOOL pool_;
};

class Texture : public BaseTexture {
public:
    Result LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
    {
        return LockFace(0, level, locked, rect, flags);
    }
    Result UnlockRect(uint32_t level) { return UnlockFace(0, level); }
    // The surface of a level; the caller releases it. Render targets are drawn through level 0.
    Result GetSurfaceLevel(uint32_t level, Surface** surface);

private:
    friend class Device;
    Texture(Device* owner, uint32_t width, uint32_t height, uint32_t levels, DWORD usage, D3DFORMAT format,
            D3DPOOL pool)
        : BaseTexture(owner, D3DRTYPE_TEXTURE, 1, width, height, levels, usage, format, pool)
    {
    }
};

class CubeTexture : public BaseTexture {
public:
    Result LockRect(D3DCUBEMAP_FACES face, uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect,
                    DWORD flags)
    {
        return LockFace(face, level, locked, rect, flags);
    }
    Result UnlockRect(D3DCUBEMAP_FACES face, uint32_t level) { return UnlockFace(face, level); }

private:
    friend class Device;
    CubeTexture(Device* owner, uint32_t edge, uint32_t levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
        : BaseTexture(owner, D3DRTYPE_CUBETEXTURE, 6, edge, edge, levels, usage, format, pool)
    {
    }
};

// The back buffer, or a level of a texture. Holds a reference to its texture.
class Surface : public Resource {
public:
    Result GetDesc(D3DSURFACE_DESC* desc) const;
    Texture* GetTexture() const { return texture_; } // null for the back buffer
    uint32_t Level() const { return level_; }

private:
    friend class Device;
    friend class Texture;
    Surface(Device* owner, Texture* texture, uint32_t level);
    ~Surface() override;
    Texture* texture_;
    uint32_t level_;
};

} // namespace gfx

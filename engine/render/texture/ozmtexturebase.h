// Textures: a named picture the engine can bind to a texture stage.
//
// ozmTextureBase holds the name, the system-memory image (owned; may be dropped after upload),
// the load flags and the load logic: ".tsc" redirection files, the image readers (BMP, TGA,
// then DDS) and the search through the engine's folders. The device part (a class derived
// from it) makes the device texture from the image in Create and CopyImage and drops it in
// ReleaseDevice; Recreate runs the whole sequence again after a device reset.
//
// Lifecycle: made with one reference; LoadFromFile fills the image; Recreate makes the device
// texture and uploads; ReleaseDevice drops only the device texture; Unload drops both; the
// last Release(true) deletes it. Textures are shared by name through the texture manager.
//
// What textures need from the rest of the engine is kept in ozmTextureEnvironment (folders,
// settings of the device). The image readers are registered here explicitly by whoever sets
// the engine up (ozmRegisterImageReaders); a texture tells its watcher (the texture manager
// that registered it) when it goes. One thread.
#pragma once

#include "engine/core/ozmcolor.h"
#include "engine/core/ozmobject.h"
#include "engine/render/draw/ozmpixelformat.h"
#include "engine/render/draw/ozmresourceregistry.h"
#include "engine/render/texture/ozmimage.h"

#include <cstdint>
#include <string>

// Load flags (the texture manager adds bits of its own above these).
enum : uint32_t {
    OZM_TEX_KEY_WHITE = 0x1,
    OZM_TEX_KEY_BLACK = 0x2,
    OZM_TEX_FLIP = 0x10,
    OZM_TEX_BUMP = 0x20,
    OZM_TEX_RENDER_TARGET = 0x100,
    OZM_TEX_CUBE_MAP = 0x800,
};

class ozmTextureBase;
namespace gfx {
class Device;
class CubeTexture;
} // namespace gfx

// Reads an image file: BMP then TGA, or with dds set the DDS reader. Null when none accepts.
using ozmImageFileLoader = ozmImage* (*)(const char* name, bool dds);
// Makes a cube texture from a cube-map file.
using ozmCubeFileLoader = gfx::CubeTexture* (*)(gfx::Device* device, const char* name);

// The image readers textures load their files with. Nothing is registered until someone
// registers them (the engine object does, with the loading layer's readers); without them
// every file load fails.
struct ozmImageReaders {
    ozmImageFileLoader loadImageFile = nullptr;
    ozmCubeFileLoader loadCubeFile = nullptr;
};
void ozmRegisterImageReaders(const ozmImageReaders& readers);
const ozmImageReaders& ozmGetImageReaders();

// Told when a texture it watches is destroyed (the texture manager drops its entries).
class ozmTextureWatcher {
public:
    virtual ~ozmTextureWatcher() = default;
    virtual void TextureDestroyed(ozmTextureBase* texture) = 0;
};

struct ozmTextureEnvironment {
    std::string textureFolder; // the engine's default texture folder
    std::string baseFolder;    // the engine's base folder
    bool freeImagesAfterUpload = true;
    // The device textures are made on, and the engine's settings for them.
    gfx::Device* device = nullptr;
    gfx::D3DFORMAT displayFormat = gfx::D3DFMT_X8R8G8B8;
    bool mipmaps = true;                          // the engine's mip-map setting (and the device can)
    bool bumpMapping = false;                     // the engine's bump setting and capability
    gfx::D3DFORMAT bumpFormat = gfx::D3DFMT_V8U8; // the bump format chosen for the device
    int32_t maxTextureWidth = 0;                  // the engine's largest texture, 0 for the device's
    int32_t maxTextureHeight = 0;
};

// The process-wide environment (the engine object fills it).
ozmTextureEnvironment& ozmGetTextureEnvironment();

class ozmTextureBase : public ozmRestorableTexture {
public:
    static constexpr int kMaxRedirections = 8;

    ozmTextureBase();
    ~ozmTextureBase() override;

    int Release(bool destroy) override;

    // Device slots.
    virtual void ReleaseDevice() {}
    virtual ozmTextureBase* Share() = 0;
    virtual ozmPixelFormat DescribeFormat(gfx::D3DFORMAT format) const = 0;
    virtual bool MatchFormat(gfx::D3DFORMAT* formatOut, int32_t* bitsOut, const ozmPixelFormat& raw) = 0;
    virtual uint32_t GetVideoMemorySize() const = 0;
    virtual bool LoadCubeMap() { return false; }
    virtual uint8_t* Lock(int level, int32_t* pitch) = 0;
    virtual void Unlock(int level) = 0;
    virtual bool CopyImage(ozmImage* image, uint32_t flags) = 0;
    virtual bool Create(int32_t w, int32_t h, uint32_t flags, int32_t creationParameter, bool alpha,
                        const ozmPixelFormat* raw) = 0;
    virtual bool HasDeviceTexture() const = 0;

    void SetName(const char* name) { name_ = name ? name : ""; }
    const std::string& GetName() const { return name_; }

    // Loads the image by name through the search order; on success the name becomes the path
    // that worked. Nothing is reported here (the texture manager reports).
    bool LoadFromFile(const char* name, int32_t creationParameter, uint32_t flags, int32_t id);
    // Fills the image from one file name: ".tsc" redirection, BMP, TGA, then the DDS of the
    // same title.
    bool LoadImage(const char* name);
    // (Re)makes the device texture and uploads the image; keepImage keeps the system copy.
    bool Recreate(int id, bool keepImage) override;
    bool HasPixelImage() const override { return image_ != nullptr; }
    void Unload();
    void SetImage(ozmImage* image);
    bool AssignImage(ozmImage* image, int32_t creationParameter, uint32_t flags, int32_t id);
    bool HasAlpha();
    uint32_t GetSystemMemorySize() const;

    ozmImage* GetImage() const { return image_; }
    uint32_t GetFlags() const { return flags_; }
    int32_t GetId() const { return id_; }
    int32_t GetCreationParameter() const { return creationParameter_; }
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    bool IsCubeMap() const { return cubeMap_; }
    // The one told when this texture is destroyed; null for none.
    void SetWatcher(ozmTextureWatcher* watcher) { watcher_ = watcher; }
    ozmTextureWatcher* GetWatcher() const { return watcher_; }

    ozmColor lowColor{0.0f, 0.0f, 0.0f, 1.0f};
    ozmColor highColor{1.0f, 1.0f, 1.0f, 1.0f};

protected:
    bool LoadImageAt(const std::string& name, int depth);
    void FreeImage();

    std::string name_;
    bool cubeMap_ = false;
    ozmImage* image_ = nullptr;
    int32_t creationParameter_ = 0;
    bool hasAlpha_ = false;
    bool bump_ = false;
    uint32_t flags_ = 0;
    int32_t id_ = -1;
    int32_t width_ = 0;
    int32_t height_ = 0;
    uint32_t uploadedBytes_ = 0;
    int32_t bitsPerPixel_ = 0;
    ozmTextureWatcher* watcher_ = nullptr;
};

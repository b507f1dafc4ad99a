// The texture the engine makes for every picture: ozmTextureBase plus its device texture.
//
// Create picks the device format (the DDS file's own, an alpha-capable one for pictures with
// alpha, else the display's) and size (powers of two or square when the device needs them,
// clamped to the largest texture), and makes a managed texture with a full mip chain when
// mip-mapping is on, or a one-level render target with flag 0x100. CopyImage converts the
// image into every level; ReadBack turns level 0 back into the image. Cube maps are made
// from their file by LoadCubeMap. The device texture holds one device reference, dropped by
// ReleaseDevice and on destruction.
#pragma once

#include "engine/render/texture/ozmtexturebase.h"

namespace gfx {
class BaseTexture;
}

class ozmTexture : public ozmTextureBase {
public:
    ozmTexture() = default;
    ~ozmTexture() override;

    // A texture of its own block, recorded in the allocation registry (NewTextureArray(1)).
    static ozmTextureBase* Make();
    int Release(bool destroy) override;

    void ReleaseDevice() override;
    ozmTextureBase* Share() override;
    ozmPixelFormat DescribeFormat(gfx::D3DFORMAT format) const override;
    bool MatchFormat(gfx::D3DFORMAT* formatOut, int32_t* bitsOut, const ozmPixelFormat& raw) override;
    uint32_t GetVideoMemorySize() const override;
    bool LoadCubeMap() override;
    uint8_t* Lock(int level, int32_t* pitch) override;
    void Unlock(int level) override;
    bool CopyImage(ozmImage* image, uint32_t flags) override;
    bool Create(int32_t w, int32_t h, uint32_t flags, int32_t creationParameter, bool alpha,
                const ozmPixelFormat* raw) override;
    bool HasDeviceTexture() const override { return deviceTexture_ != nullptr; }
    // Level 0 back into the image (created 32-bit at the texture's size when it has none).
    bool ReadBack();

    gfx::BaseTexture* GetDeviceTexture() const { return deviceTexture_; }
    gfx::D3DFORMAT GetFormat() const { return format_; }
    uint32_t GetUploadedBytes() const { return uploadedBytes_; }

private:
    bool MakeTexture(gfx::D3DFORMAT format, bool renderTarget);

    gfx::BaseTexture* deviceTexture_ = nullptr;
    gfx::D3DFORMAT format_ = gfx::D3DFMT_UNKNOWN;
};

// n textures in one block registered as textures (ozmNewArray); null for n < 1.
ozmTexture* NewTextureArray(int n);

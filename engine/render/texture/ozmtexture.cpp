/*
 * Implements the device side of a texture on top of the shared base. Create fits the size to the
 * device and picks a format, then MakeTexture builds the device texture. CopyImage locks each
 * level in turn, fills it by raw copy, bump conversion or colour conversion, and totals the bytes
 * uploaded. ReadBack locks level 0 and reads it into the image. deviceTexture_ holds one device
 * reference: Create drops any old one first, and ReleaseDevice and the destructor drop it too.
 * Cube maps skip this path, because LoadCubeMap makes their device texture directly from the file
 * named by name_.
 */
#include "engine/render/texture/ozmtexture.h"

#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmerror.h"
#include "engine/core/ozmregistry.h"
#include "engine/render/texture/ozmtextureconvert.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/gfx/gfxformat.h"

#include <memory>

namespace {

// These are the signed formats that send CopyImage to ozmConvertBumpLevel. A bump-flagged texture
// in any other format goes through the colour conversion instead.
bool IsBumpFormat(gfx::D3DFORMAT f)
{
    return f == gfx::D3DFMT_V8U8 || f == gfx::D3DFMT_L6V5U5 || f == gfx::D3DFMT_X8L8V8U8;
}

} // namespace

ozmTexture* NewTextureArray(int n)
{
    return ozmNewArray<ozmTexture>(n);
}

ozmTextureBase* ozmTexture::Make()
{
    return NewTextureArray(1);
}

ozmTexture::~ozmTexture()
{
    // The device reference is dropped here. The base destructor runs afterwards, frees the image
    // and tells the watcher.
    ReleaseDevice();
}

int ozmTexture::Release(bool destroy)
{
    // Passing false keeps the base class's delete from running on this object. When the count
    // reaches zero and destroy is set, ozmDestroyObject ends it instead.
    const int left = ozmTextureBase::Release(false);
    if (left == 0 && destroy)
        ozmDestroyObject(this);
    return left;
}

void ozmTexture::ReleaseDevice()
{
    if (deviceTexture_) {
        deviceTexture_->Release();
        // Nulling the pointer makes a second call harmless and makes HasDeviceTexture and
        // GetVideoMemorySize report no texture.
        deviceTexture_ = nullptr;
    }
}

ozmTextureBase* ozmTexture::Share()
{
    // Adds one reference and hands back the same object, so every Share needs a matching Release.
    AddRef(1);
    return this;
}

ozmPixelFormat ozmTexture::DescribeFormat(gfx::D3DFORMAT format) const
{
    return ozmDescribeFormat(format);
}

bool ozmTexture::MatchFormat(gfx::D3DFORMAT* formatOut, int32_t* bitsOut, const ozmPixelFormat& raw)
{
    gfx::D3DFORMAT format = gfx::D3DFMT_UNKNOWN;
    int32_t bits = 0;
    // With no image, 32 bits are assumed, so a raw record with 24-bit RGB masks matches X8R8G8B8
    // rather than R8G8B8.
    if (!ozmMatchFormat(raw, image_ ? image_->bitsPerPixel : 32, format, bits))
        return false;
    *(formatOut ? formatOut : &format_) = format;
    if (bitsOut)
        *bitsOut = bits;
    return true;
}

uint32_t ozmTexture::GetVideoMemorySize() const
{
    // ReleaseDevice does not clear uploadedBytes_, so the count is reported only while a device
    // texture exists.
    return deviceTexture_ ? uploadedBytes_ : 0u;
}

bool ozmTexture::LoadCubeMap()
{
    const ozmTextureEnvironment& env = ozmGetTextureEnvironment();
    if (name_.empty() || !env.device || !ozmGetImageReaders().loadCubeFile)
        return false;
    gfx::CubeTexture* cube = ozmGetImageReaders().loadCubeFile(env.device, name_.c_str());
    // A null result leaves no device texture. Recreate calls ReleaseDevice before it gets here.
    deviceTexture_ = cube;
    return cube != nullptr;
}

uint8_t* ozmTexture::Lock(int level, int32_t* pitch)
{
    // Returns null for no texture, for cube maps, and for anything that is not a 2D texture. Call
    // Unlock only after a non-null Lock.
    if (!deviceTexture_ || cubeMap_ || deviceTexture_->GetType() != gfx::D3DRTYPE_TEXTURE)
        return nullptr;
    gfx::D3DLOCKED_RECT locked{};
    if (static_cast<gfx::Texture*>(deviceTexture_)
            ->LockRect(static_cast<uint32_t>(level), &locked, nullptr, 0) != gfx::S_OK)
        return nullptr;
    if (pitch)
        *pitch = locked.Pitch;
    return static_cast<uint8_t*>(locked.pBits);
}

void ozmTexture::Unlock(int level)
{
    if (deviceTexture_ && !cubeMap_ && deviceTexture_->GetType() == gfx::D3DRTYPE_TEXTURE)
        static_cast<gfx::Texture*>(deviceTexture_)->UnlockRect(static_cast<uint32_t>(level));
}

bool ozmTexture::MakeTexture(gfx::D3DFORMAT format, bool renderTarget)
{
    gfx::Device* device = ozmGetTextureEnvironment().device;
    gfx::Texture* texture = nullptr;
    gfx::Result result;
    if (renderTarget) {
        if (!gfx::IsRenderTargetFormat(format)) {
            // A render target can only be made in a format that IsRenderTargetFormat accepts.
            OZM_REPORT(gfx::D3DERR_NOTAVAILABLE, OZM_DEVICE_FAILURE);
            return false;
        }
        // Render targets get one level in the default pool. Reads width_ and height_, so Create
        // must set them first.
        result = device->CreateTexture(static_cast<uint32_t>(width_), static_cast<uint32_t>(height_), 1,
                                       gfx::D3DUSAGE_RENDERTARGET, format, gfx::D3DPOOL_DEFAULT, &texture);
    } else {
        const bool mips = ozmGetTextureEnvironment().mipmaps &&
                          (device->GetDeviceCaps().TextureCaps & gfx::D3DPTEXTURECAPS_MIPMAP);
        result = device->CreateTexture(static_cast<uint32_t>(width_), static_cast<uint32_t>(height_),
                                       mips ? 0 : 1, 0, format, gfx::D3DPOOL_MANAGED, &texture);
    }
    // On failure the error is reported, and deviceTexture_ and format_ keep their earlier values.
    if (result != gfx::S_OK) {
        OZM_REPORT(result, OZM_DEVICE_FAILURE);
        return false;
    }
    deviceTexture_ = texture;
    format_ = format;
    return true;
}

bool ozmTexture::Create(int32_t w, int32_t h, uint32_t flags, int32_t /*creationParameter*/, bool alpha,
                        const ozmPixelFormat* raw)
{
    ReleaseDevice();
    const ozmTextureEnvironment& env = ozmGetTextureEnvironment();
    if (!env.device || w <= 0 || h <= 0)
        return false;
    const gfx::D3DCAPS9& caps = env.device->GetDeviceCaps();
    // Engine limits override the device caps when they are positive. For example, 300x200 with
    // pow2, square-only and a 256 limit becomes 512x256, then 512x512, then 256x256.
    ozmTextureSize(w, h, (caps.TextureCaps & gfx::D3DPTEXTURECAPS_POW2) != 0,
                   (caps.TextureCaps & gfx::D3DPTEXTURECAPS_SQUAREONLY) != 0,
                   env.maxTextureWidth > 0 ? env.maxTextureWidth : static_cast<int32_t>(caps.MaxTextureWidth),
                   env.maxTextureHeight > 0 ? env.maxTextureHeight
                                            : static_cast<int32_t>(caps.MaxTextureHeight));
    width_ = w;
    height_ = h;
    const bool renderTarget = (flags & OZM_TEX_RENDER_TARGET) != 0;

    gfx::D3DFORMAT format = env.displayFormat;
    int32_t bits = ozmFormatBits(format);
    if (raw) {
        if (!MatchFormat(&format, &bits, *raw)) {
            OZM_REPORT(gfx::D3DERR_WRONGTEXTUREFORMAT, OZM_DEVICE_FAILURE); // no device format has the layout
            return false;
        }
    } else if ((flags & OZM_TEX_BUMP) && env.bumpMapping) {
        format = env.bumpFormat;
        bits = 0;
    } else if (alpha) {
        gfx::D3DFORMAT candidates[4];
        const int count = ozmAlphaFormatCandidates(env.displayFormat, candidates);
        // The first candidate the device accepts is used, always as a non-render target. If
        // creating it fails, no further candidate is tried.
        for (int i = 0; i < count; ++i) {
            if (!gfx::IsTextureFormat(candidates[i]))
                continue;
            bitsPerPixel_ = ozmFormatBits(candidates[i]);
            return MakeTexture(candidates[i], false);
        }
        // With no usable candidate, for example an unlisted display format, the texture falls back
        // to the display format without alpha.
        OZM_REPORT(OZM_E_ALPHA_TEXTURE_UNSUPPORTED, OZM_WARNING);
    }
    bitsPerPixel_ = bits;
    return MakeTexture(format, renderTarget);
}

bool ozmTexture::CopyImage(ozmImage* image, uint32_t flags)
{
    if (!deviceTexture_)
        return false;
    // Cube maps and a null gEngine count as success without copying anything.
    if (cubeMap_ || !gEngine)
        return true;
    if (!image || deviceTexture_->GetType() != gfx::D3DRTYPE_TEXTURE)
        return false;
    // Resetting the count makes the total cover this upload only.
    uploadedBytes_ = 0;
    auto* texture = static_cast<gfx::Texture*>(deviceTexture_);
    for (uint32_t level = 0; level < texture->GetLevelCount(); ++level) {
        gfx::D3DLOCKED_RECT locked{};
        if (texture->LockRect(level, &locked, nullptr, 0) != gfx::S_OK)
            return false;
        ozmLevelTarget target;
        target.bits = static_cast<uint8_t*>(locked.pBits);
        target.pitch = locked.Pitch;
        target.width = static_cast<int32_t>(texture->LevelWidth(level));
        target.height = static_cast<int32_t>(texture->LevelHeight(level));
        target.bitsPerPixel = ozmFormatBits(format_);
        target.format = DescribeFormat(format_);
        bool ok = true;
        // For a raw image, a level with no image level of the same size adds 0 bytes and still
        // succeeds.
        if (image->raw)
            uploadedBytes_ += ozmCopyRawLevel(*image, target);
        else if ((flags & OZM_TEX_BUMP) && IsBumpFormat(format_))
            ok = ozmConvertBumpLevel(*image, target, uploadedBytes_);
        else
            ok = ozmConvertImageLevel(*image, target, flags, lowColor, highColor, uploadedBytes_);
        // The level is unlocked before ok is checked, so a failed level is not left locked.
        texture->UnlockRect(level);
        if (!ok)
            return false;
    }
    return true;
}

bool ozmTexture::ReadBack()
{
    if (!deviceTexture_)
        return false;
    if (!gEngine || cubeMap_)
        return true;
    int32_t pitch = 0;
    const uint8_t* bits = Lock(0, &pitch);
    if (!bits)
        return false;
    // If there is no image yet, one is created to receive level 0.
    if (!image_)
        image_ = new ozmImage;
    const bool ok =
        image_->ReadPixels(bits, pitch, width_, height_, ozmFormatBits(format_), DescribeFormat(format_));
    Unlock(0);
    return ok;
}

#include "engine/load/ozmddsreader.h"

#include "engine/load/ozmbytes.h"
#include "engine/load/ozmbytesource.h"
#include "engine/load/ozmimagefile.h"
#include "engine/render/texture/ozmtextureconvert.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kHeaderSize = 128; // magic and the 124-byte header
constexpr uint32_t kFourCCFlag = 0x4;
constexpr uint32_t kLuminanceFlag = 0x20000; // the red mask field holds the grey level's mask

uint32_t FourCC(const char* s)
{
    return ozmGetU32(reinterpret_cast<const uint8_t*>(s));
}

// Whether a texture can take the file's bytes as they stand: a device format with these masks
// and this many bits per pixel.
bool DeviceTakesLayout(const ozmPixelFormat& format, int32_t bpp)
{
    gfx::D3DFORMAT deviceFormat = gfx::D3DFMT_UNKNOWN;
    int32_t bits = 0;
    return ozmMatchFormat(format, bpp, deviceFormat, bits) && bits == bpp;
}

// The file's levels converted to 32-bit A8R8G8B8 (X8R8G8B8 without an alpha mask, alpha 255),
// for layouts no device format has (grey levels, red and blue swapped, ...). Null when memory
// runs out.
ozmImage* WidenLevels(const ozmImage& file, const ozmPixelFormat& masks)
{
    auto wide = std::make_unique<ozmImage>();
    if (!wide->Create(file.width[0], file.height[0], 32, 1.0f, file.levelCount > 1))
        return nullptr;
    wide->levelCount = file.levelCount;
    const bool alpha = masks.alphaMask != 0;
    const size_t bytes = static_cast<size_t>(file.bitsPerPixel / 8);
    for (int level = 0; level < file.levelCount; ++level)
        for (int32_t y = 0; y < file.height[level]; ++y) {
            const uint8_t* src = file.GetLevelData(level) + static_cast<size_t>(y) * file.pitch[level];
            uint8_t* dst = wide->GetLevelData(level) + static_cast<size_t>(y) * wide->pitch[level];
            for (int32_t x = 0; x < file.width[level]; ++x, src += bytes, dst += 4) {
                uint32_t word = 0;
                for (size_t b = 0; b < bytes; ++b)
                    word |= static_cast<uint32_t>(src[b]) << (8 * b);
                uint32_t a, r, g, bl;
                masks.Unpack(word, a, r, g, bl);
                const uint32_t out = (alpha ? a : 255u) << 24 | r << 16 | g << 8 | bl;
                std::memcpy(dst, &out, 4);
            }
        }
    wide->raw = true;
    wide->format.SetMasks(alpha ? 0xFF000000u : 0u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu);
    wide->hasAlpha = alpha;
    return wide.release();
}

// Copies the 128-byte header out of the source and takes it: the source's window moves on
// while the levels are read. False when the source holds less.
bool TakeHeader(ozmByteSource& src, uint8_t (&header)[kHeaderSize])
{
    const uint8_t* d = src.Need(kHeaderSize);
    if (!d)
        return false;
    std::memcpy(header, d, kHeaderSize);
    src.Take(kHeaderSize);
    return true;
}

} // namespace

ozmImage* ozmDdsReader::Decode(const uint8_t* d, size_t size)
{
    if (!d)
        return nullptr;
    ozmByteSource src(d, size);
    return Decode(src);
}

ozmImage* ozmDdsReader::Decode(ozmByteSource& src)
{
    uint8_t header[kHeaderSize];
    return TakeHeader(src, header) ? DecodeAt(header, src) : nullptr;
}

bool ozmDdsReader::DecodeCubeFaces(const uint8_t* d, size_t size, std::unique_ptr<ozmImage> faces[6])
{
    if (!d)
        return false;
    ozmByteSource src(d, size);
    return DecodeCubeFaces(src, faces);
}

bool ozmDdsReader::DecodeCubeFaces(ozmByteSource& src, std::unique_ptr<ozmImage> faces[6])
{
    constexpr uint32_t kAllFaces = 0x200 | 0xFC00; // cube map, and each of its six faces
    // One header describes every face.
    uint8_t header[kHeaderSize];
    if (!TakeHeader(src, header) || (ozmGetU32(header + 112) & kAllFaces) != kAllFaces ||
        ozmGetU32(header + 12) != ozmGetU32(header + 16))
        return false;
    for (int i = 0; i < 6; ++i) {
        faces[i].reset(DecodeAt(header, src));
        if (!faces[i])
            return false;
    }
    return true;
}

ozmImage* ozmDdsReader::DecodeAt(const uint8_t* d, ozmByteSource& src)
{
    if (std::memcmp(d, "DDS ", 4) != 0 || ozmGetU32(d + 4) != 124)
        return nullptr;
    const int64_t height = ozmGetU32(d + 12);
    const int64_t width = ozmGetU32(d + 16);
    const uint32_t mipCount = ozmGetU32(d + 28);
    const uint32_t flags = ozmGetU32(d + 80);
    const uint32_t fourCC = ozmGetU32(d + 84);
    const uint32_t bitCount = ozmGetU32(d + 88);
    const uint32_t redMask = ozmGetU32(d + 92);
    const uint32_t greenMask = ozmGetU32(d + 96);
    const uint32_t blueMask = ozmGetU32(d + 100);
    const uint32_t alphaMask = ozmGetU32(d + 104);
    if (!ozmImageSizeAllowed(width, height))
        return nullptr;

    const bool compressed = (flags & kFourCCFlag) != 0;
    uint32_t kind = 0;
    int32_t bpp = 0;
    if (compressed) {
        const char* names[] = {"DXT1", "DXT2", "DXT3", "DXT4", "DXT5"};
        for (uint32_t i = 0; i < 5; ++i)
            if (fourCC == FourCC(names[i]))
                kind = i + 1;
        if (kind == 0)
            return nullptr;
        bpp = kind == 1 ? 64 : 128;
    } else {
        if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
            return nullptr;
        bpp = static_cast<int32_t>(bitCount);
    }

    // The first level must be there before any memory is set aside for the picture.
    const uint64_t firstLevel = compressed
                                    ? static_cast<uint64_t>((width + 3) / 4) * ((height + 3) / 4) * (bpp / 8)
                                    : static_cast<uint64_t>(width) * height * (bpp / 8);
    if (firstLevel > src.Left())
        return nullptr;

    auto img = std::make_unique<ozmImage>();
    if (!img->Create(static_cast<int32_t>(width), static_cast<int32_t>(height), bpp,
                     compressed ? 0.25f : 1.0f, mipCount > 1))
        return nullptr;
    // Only the levels the file stores: a shorter chain stays shorter rather than holding
    // levels nobody wrote.
    if (mipCount > 1)
        img->levelCount =
            std::min<int32_t>(img->levelCount, static_cast<int32_t>(std::min<uint32_t>(mipCount, 16)));
    if (!src.Copy(img->pixels, img->GetTotalSize()))
        return nullptr;

    img->raw = true;
    img->format = ozmPixelFormat{};
    if (compressed) {
        img->format.compression = kind;
        img->hasAlpha = kind != 1;
        return img.release();
    }
    const bool grey = (flags & kLuminanceFlag) != 0;
    img->format.SetMasks(alphaMask, redMask, grey ? redMask : greenMask, grey ? redMask : blueMask);
    img->hasAlpha = alphaMask != 0;
    if (!grey && DeviceTakesLayout(img->format, bpp))
        return img.release();
    return WidenLevels(*img, img->format);
}

ozmImage* ozmDdsReader::Load(const char* name)
{
    if (name && !Open(name))
        return nullptr;
    return ozmDecodeOpenFile(*this, &ozmDdsReader::Decode);
}

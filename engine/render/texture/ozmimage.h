// The engine's in-memory picture.
//
// An ozmImage owns one pixel block holding up to 16 mip levels back to back, level 0 first.
// Plain images use the engine's own layouts, rows top first:
//   32 bits: A8R8G8B8 words (bytes blue, green, red, alpha in memory)
//   24 bits: bytes blue, green, red
//   16 bits: 1-5-5-5 words (alpha << 15 | red << 10 | green << 5 | blue)
// Images read from DDS files are "raw": their bytes follow the file's own layout, which the
// pixel format record describes (block-compressed levels are stored as rows of 4 x 4 blocks).
//
// An image is a plain object owned by whoever holds its pointer; it is not reference counted.
// AttachPixels makes it a view of somebody else's memory, which it then never frees.
#pragma once

#include "engine/core/ozmcolor.h"
#include "engine/render/draw/ozmpixelformat.h"

#include <cstddef>
#include <cstdint>

namespace gfx {
class Device;
}

// A rectangle of pixels with inclusive edges.
struct ozmRegion {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
};

class ozmImage {
public:
    static constexpr int kMaxLevels = 16;

    ozmImage() = default;
    ~ozmImage();
    ozmImage(const ozmImage&) = delete;
    ozmImage& operator=(const ozmImage&) = delete;

    // Lays out a new owned block (see the layout rules in the source). False, with the image
    // left empty, for a size that is not positive, too large, or cannot be allocated.
    bool Create(int32_t width, int32_t height, int32_t bitsPerPixel, float pitchFactor, bool mipmaps);
    // One level of the given size over memory the caller owns and keeps alive.
    void AttachPixels(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t pitch, void* pixels);
    // Frees the block (unless attached) and zeroes the level sizes; the level count stays.
    void Free();

    uint8_t* GetLevelData(int level) const;
    uint32_t GetTotalSize() const;

    // One pixel as a float colour; false outside the level or for depths other than 16/24/32.
    bool GetPixel(int x, int y, ozmColor& color, int level = 0) const;
    bool SetPixel(int x, int y, const ozmColor& color, int level = 0);

    // The pixel operations touch every level of 16-, 24- and 32-bit images.
    bool ReplaceColor(const ozmColor& from, const ozmColor& to);
    bool AlphaFromMaxChannel(); // false for 24 bits
    bool Invert();
    bool ScaleBrightness(float factor); // a negative factor counts as 0
    // Swaps rows top for bottom in every level; false (nothing changed) for block-compressed
    // images, whose rows are rows of blocks.
    bool FlipVertical();

    // A copy with its own block, or null.
    ozmImage* Clone() const;

    // Converts memory in a device format (16, 24 or 32 bits, described by the record) into
    // the image, scaling by nearest neighbour. An image without pixels is first created
    // 32-bit at the source's size.
    bool ReadPixels(const void* bits, int32_t pitch, int32_t width, int32_t height, int32_t bitsPerPixel,
                    const ozmPixelFormat& format);
    // Writes level 0 into memory in a device format at (x, y). False when the image does not
    // lie wholly inside the target or either depth is not supported; an empty image draws
    // nothing and succeeds.
    bool WritePixels(void* bits, int32_t pitch, int32_t targetWidth, int32_t targetHeight,
                     int32_t bitsPerPixel, const ozmPixelFormat& format, int32_t x, int32_t y) const;

    // Level 0 drawn into the device's current target at (x, y), converted from the display
    // format; false when it does not lie wholly inside the target or the device refuses.
    bool DrawToSurface(gfx::Device* device, int32_t x, int32_t y) const;
    // A region of the device's current target (the whole of it without one) captured into the
    // image, its size cut down to multiples of 4 and scaled to the image by nearest neighbour.
    // An image without pixels is first created 32-bit at the region's size.
    bool ReadSurface(gfx::Device* device, const ozmRegion* region);

    bool IsBlockCompressed() const { return format.compression != 0 || bitsPerPixel >= 64; }

    int32_t levelCount = 0;
    int32_t width[kMaxLevels] = {};
    int32_t height[kMaxLevels] = {};
    int32_t bitsPerPixel = 0;
    bool hasAlpha = false;
    ozmPixelFormat format; // all zero except for raw (DDS) images
    bool raw = false;
    uint8_t* pixels = nullptr;
    uint32_t levelSize[kMaxLevels] = {};
    int32_t pitch[kMaxLevels] = {};
    bool attached = false;
    float pitchFactor = 1.0f;

private:
    template <typename Fn> void ForEachPixel(Fn fn);

    size_t blockBytes_ = 0; // the owned block's size, for freeing it
};

// Reads one pixel of an engine layout (16, 24 or 32 bits) as 8-bit channels; 24-bit pixels
// have alpha 255 here, 16-bit fields are widened by << 3 and the alpha bit to 0 or 255.
void ozmReadEnginePixel(const uint8_t* p, int32_t bitsPerPixel, uint32_t& a, uint32_t& r, uint32_t& g,
                        uint32_t& b);
// Writes 8-bit channels as one pixel of an engine layout.
void ozmWriteEnginePixel(uint8_t* p, int32_t bitsPerPixel, uint32_t a, uint32_t r, uint32_t g, uint32_t b);

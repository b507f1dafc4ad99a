// Pixel formats the device accepts for textures, and their memory layout in a locked level.
// Uncompressed formats are stored as the caller wrote them and turned into 32-bit BGRA when
// they reach the graphics card; DXT formats stay compressed (4x4 blocks).
#pragma once

#include <cstdint>

#include "platform/gfx/gfxtypes.h"

namespace gfx {

bool IsTextureFormat(D3DFORMAT format);
bool IsCompressedFormat(D3DFORMAT format);
bool IsDepthFormat(D3DFORMAT format);
bool IsRenderTargetFormat(D3DFORMAT format);

// Bytes per pixel of an uncompressed format; bytes per 4x4 block of a compressed one.
uint32_t FormatUnitBytes(D3DFORMAT format);
// Pitch of one row of pixels (or of 4x4 blocks) and the size of a whole level.
uint32_t FormatPitch(D3DFORMAT format, uint32_t width);
uint32_t FormatLevelBytes(D3DFORMAT format, uint32_t width, uint32_t height);
// Bits per pixel as the display code counts them (0 for formats it does not know).
int FormatBits(D3DFORMAT format);

// One row of an uncompressed format to BGRA bytes.
void ConvertRowToBGRA(D3DFORMAT format, const uint8_t* src, uint8_t* dst, uint32_t width);

} // namespace gfx

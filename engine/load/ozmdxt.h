// DXT1 and DXT5 block coding.
//
// A block covers 4 x 4 pixels: DXT1 stores two 5-6-5 colours and 2-bit indices (8 bytes), DXT5
// adds two alpha values with 3-bit indices in front (16 bytes). The encoder picks end points
// from the block's colour range along its main axis and the nearest palette entry for each
// pixel; the decoder gives the colours a device would sample. Pixels are A8R8G8B8 words.
#pragma once

#include <cstdint>

// Compresses one block; pixels[16] row by row. DXT1 uses its transparent mode when any pixel
// has alpha below 128.
void ozmEncodeDxt1Block(const uint32_t pixels[16], uint8_t out[8]);
void ozmEncodeDxt5Block(const uint32_t pixels[16], uint8_t out[16]);
void ozmDecodeDxt1Block(const uint8_t in[8], uint32_t pixels[16]);
void ozmDecodeDxt5Block(const uint8_t in[16], uint32_t pixels[16]);
// DXT3 stores 4-bit alpha values instead of DXT5's interpolated ones.
void ozmDecodeDxt3Block(const uint8_t in[16], uint32_t pixels[16]);

// Whole levels: width x height A8R8G8B8 pixels (rows of `pitch` bytes) to and from rows of
// blocks; partial blocks at the right and bottom edges repeat the last column and row.
// kind is 1 (DXT1), 3 (DXT3, decode only) or 5 (DXT5).
void ozmEncodeDxt(int kind, const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
                  uint8_t* blocks);
void ozmDecodeDxt(int kind, const uint8_t* blocks, int32_t width, int32_t height, uint8_t* pixels,
                  int32_t pitch);

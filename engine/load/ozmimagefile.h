// What the three image readers share: getting a whole opened file's bytes.
#pragma once

#include "engine/core/ozmfilereader.h"
#include "engine/render/texture/ozmimage.h"
#include "engine/render/texture/ozmtexturebase.h"

#include <cstddef>
#include <cstdint>

// Decodes the rest of the reader's open data with decode (a whole file in memory), then
// closes the reader and frees its buffer. Null when nothing is open or the decoder refuses.
ozmImage* ozmDecodeOpenFile(ozmFileReader& reader, ozmImage* (*decode)(const uint8_t*, size_t));

// Reads an image file for a texture: BMP then TGA, or with dds set the DDS reader.
ozmImage* ozmLoadImageFile(const char* name, bool dds);
// Registers ozmLoadImageFile and the cube-map reader as the textures' image readers.
void ozmRegisterStandardImageReaders();

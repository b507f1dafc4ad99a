// What the three image readers share: decoding an opened file.
#pragma once

#include "engine/core/ozmfilereader.h"
#include "engine/load/ozmbytesource.h"
#include "engine/render/texture/ozmimage.h"
#include "engine/render/texture/ozmtexturebase.h"

#include <cstddef>
#include <cstdint>

// Decodes the rest of the reader's open data with decode (in place when it is in memory, a
// file piece by piece), then closes the reader and frees its buffer. Null when nothing is
// open or the decoder refuses.
ozmImage* ozmDecodeOpenFile(ozmFileReader& reader, ozmImage* (*decode)(ozmByteSource&));

// Reads an image file for a texture: BMP then TGA, or with dds set the DDS reader.
ozmImage* ozmLoadImageFile(const char* name, bool dds);
// Registers ozmLoadImageFile and the cube-map reader as the textures' image readers.
void ozmRegisterStandardImageReaders();

// Cube textures from cube-map DDS files: six square faces, each with its mip levels, in the
// file's own format (DXT or plain masks).
#pragma once

namespace gfx {
class CubeTexture;
class Device;
} // namespace gfx

// Reads the file (the engine's packs first, then the disk) and makes a managed cube texture
// with one reference for the caller; null when the file is not a cube map the device takes.
gfx::CubeTexture* ozmLoadCubeFile(gfx::Device* device, const char* name);

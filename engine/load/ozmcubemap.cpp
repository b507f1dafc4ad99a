/*
 * Builds a device cube texture from a cube-map DDS file. The file is decoded into six face images
 * through a windowed source over the opened reader, and the reader is closed before any texture
 * work. The device format is matched from the first face. The texture is then created and each
 * face's levels are copied into it by locking them one at a time.
 */
#include "engine/load/ozmcubemap.h"

#include "engine/core/ozmfilereader.h"
#include "engine/load/ozmbytesource.h"
#include "engine/load/ozmddsreader.h"
#include "engine/render/texture/ozmtextureconvert.h"
#include "platform/gfx/gfxdevice.h"

#include <memory>

gfx::CubeTexture* ozmLoadCubeFile(gfx::Device* device, const char* name)
{
    if (!device || !name || !*name)
        return nullptr;
    ozmFileReader reader;
    if (!reader.Open(name))
        return nullptr;
    std::unique_ptr<ozmImage> faces[6];
    bool decoded = false;
    {
        // The faces come from the file through a small window, never the whole file at once.
        ozmByteSource source(reader);
        decoded = ozmDdsReader::DecodeCubeFaces(source, faces);
    }
    reader.Close(true);
    if (!decoded)
        return nullptr;

    gfx::D3DFORMAT format = gfx::D3DFMT_UNKNOWN;
    int32_t bits = 0;
    // All six faces come from one header, so the first face's format and size stand for every
    // face.
    if (!ozmMatchFormat(faces[0]->format, faces[0]->bitsPerPixel, format, bits))
        return nullptr;
    gfx::CubeTexture* cube = nullptr;
    // The decoder accepts only square faces, so the first level's width is also the cube's edge
    // length.
    if (device->CreateCubeTexture(static_cast<uint32_t>(faces[0]->width[0]),
                                  static_cast<uint32_t>(faces[0]->levelCount), 0, format,
                                  gfx::D3DPOOL_MANAGED, &cube) != gfx::S_OK)
        return nullptr;
    for (uint32_t face = 0; face < 6; ++face) {
        // The loop follows the level count of the texture the device made, reading each level's
        // size from the texture.
        for (uint32_t level = 0; level < cube->GetLevelCount(); ++level) {
            gfx::D3DLOCKED_RECT locked{};
            if (cube->LockRect(static_cast<gfx::D3DCUBEMAP_FACES>(face), level, &locked, nullptr, 0) !=
                gfx::S_OK)
                continue;
            ozmLevelTarget target;
            target.bits = static_cast<uint8_t*>(locked.pBits);
            target.pitch = locked.Pitch;
            target.width = static_cast<int32_t>(cube->LevelWidth(level));
            target.height = static_cast<int32_t>(cube->LevelHeight(level));
            ozmCopyRawLevel(*faces[face], target);
            cube->UnlockRect(static_cast<gfx::D3DCUBEMAP_FACES>(face), level);
        }
    }
    // The caller receives the texture with its single reference.
    return cube;
}

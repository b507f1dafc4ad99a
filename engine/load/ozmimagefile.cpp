#include "engine/load/ozmimagefile.h"

#include "engine/load/ozmbmpreader.h"
#include "engine/load/ozmcubemap.h"
#include "engine/load/ozmddsreader.h"
#include "engine/load/ozmtgareader.h"

#include <memory>
#include <new>

ozmImage* ozmDecodeOpenFile(ozmFileReader& reader, ozmImage* (*decode)(const uint8_t*, size_t))
{
    ozmImage* image = nullptr;
    const int32_t left = reader.GetSize() - reader.GetPosition();
    if (left > 0) {
        if (reader.IsMemoryMode() && reader.GetCursor()) {
            // A pack entry or a caller's block: decode it in place.
            image = decode(reader.GetCursor(), static_cast<size_t>(left));
        } else {
            // A file: one buffer of the file's size, filled once.
            reader.SetBufferSize(left);
            std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<size_t>(left)]);
            if (bytes && reader.Read(bytes.get(), left) == left)
                image = decode(bytes.get(), static_cast<size_t>(left));
        }
    }
    reader.Close(true);
    return image;
}

ozmImage* ozmLoadImageFile(const char* name, bool dds)
{
    if (dds) {
        ozmDdsReader reader;
        return reader.Load(name);
    }
    ozmBmpReader bmp;
    if (ozmImage* image = bmp.Load(name))
        return image;
    ozmTgaReader tga;
    return tga.Load(name);
}

void ozmRegisterStandardImageReaders()
{
    ozmImageReaders readers;
    readers.loadImageFile = &ozmLoadImageFile;
    readers.loadCubeFile = &ozmLoadCubeFile;
    ozmRegisterImageReaders(readers);
}

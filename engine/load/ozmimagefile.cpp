#include "engine/load/ozmimagefile.h"

#include "engine/load/ozmbmpreader.h"
#include "engine/load/ozmcubemap.h"
#include "engine/load/ozmddsreader.h"
#include "engine/load/ozmtgareader.h"

ozmImage* ozmDecodeOpenFile(ozmFileReader& reader, ozmImage* (*decode)(const uint8_t*, size_t))
{
    ozmImage* image = nullptr;
    const int32_t left = reader.GetSize() - reader.GetPosition();
    // A pack entry or a caller's block is decoded in place; a file from the reader's own
    // buffer, read once at the file's size (no second copy of the file).
    if (const uint8_t* bytes = left > 0 ? reader.HoldRest() : nullptr)
        image = decode(bytes, static_cast<size_t>(left));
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

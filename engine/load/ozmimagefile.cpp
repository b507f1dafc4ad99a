/*
 * Connects the BMP, TGA and DDS readers to the texture code's reader hooks, with one helper that
 * decodes whatever a reader has open.
 */
#include "engine/load/ozmimagefile.h"

#include "engine/load/ozmbmpreader.h"
#include "engine/load/ozmcubemap.h"
#include "engine/load/ozmddsreader.h"
#include "engine/load/ozmtgareader.h"

ozmImage* ozmDecodeOpenFile(ozmFileReader& reader, ozmImage* (*decode)(ozmByteSource&))
{
    ozmImage* image = nullptr;
    {
        // The source lives in its own scope, so it is gone before the reader is closed.
        ozmByteSource source(reader);
        if (source.Left() > 0)
            image = decode(source);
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
    // A file that BMP refuses is tried again as TGA.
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

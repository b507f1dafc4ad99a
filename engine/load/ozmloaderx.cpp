// The loader's DirectX readers: the rest of the open file read into a description, then built
// into the model. A file that does not read, or reads without a frame, gives no model (the
// readers report why), never an empty one.
#include "engine/core/ozmfile.h"
#include "engine/load/ozmloader.h"
#include "engine/load/ozmxbuild.h"
#include "engine/load/ozmxreader.h"

namespace {

ozmFile* LoadX(ozmLoader& loader, ozmXEncoding encoding)
{
    ozmXModel model;
    if (!ReadXFile(loader, encoding == ozmXEncoding::Binary, model))
        return nullptr;
    return BuildXFile(model, encoding);
}

} // namespace

ozmFile* ozmLoader::LoadXText()
{
    return LoadX(*this, ozmXEncoding::Text);
}

ozmFile* ozmLoader::LoadXBinary()
{
    return LoadX(*this, ozmXEncoding::Binary);
}

/*
 * Holds the parts of a texture that never touch the device: a process-wide environment, the table
 * of image readers, and the loading of the system image. Each texture is registered with the
 * resource registry for as long as it lives. LoadFromFile tries up to five paths through
 * LoadImageAt. LoadImageAt follows ".tsc" redirections up to kMaxRedirections deep, then calls the
 * registered reader, then tries the DDS of the same title. Recreate returns to the device: it
 * calls the derived Create, reloads a freed image, calls CopyImage and may free the image again.
 * image_ is owned and deleted by FreeImage, SetImage and the destructor.
 */
#include "engine/render/texture/ozmtexturebase.h"

#include "engine/core/ozmfilename.h"
#include "engine/core/ozmfilereader.h"
#include "engine/render/draw/ozmresourceregistry.h"

#include <cstring>
#include <vector>

namespace {

// Stays empty until ozmRegisterImageReaders copies a table in.
ozmImageReaders gImageReaders;

// The first line of a ".tsc" file: up to 259 characters, without its line break and the
// blanks after the path. False when the file cannot be opened.
bool ReadRedirection(const std::string& tscName, std::string& line)
{
    ozmFileReader reader;
    if (!reader.Open(tscName.c_str()))
        return false;
    char text[260] = {};
    const int got = reader.Read(text, 259);
    reader.Close(true);
    // A negative count gives an empty line. For example, "sub\\wall.bmp  \r\n" becomes
    // "sub\\wall.bmp".
    line.assign(text, static_cast<size_t>(got > 0 ? got : 0));
    const size_t end = line.find_first_of("\r\n");
    if (end != std::string::npos)
        line.resize(end);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return true;
}

// Cube maps use this only to check that the file exists.
bool CanOpen(const std::string& name)
{
    ozmFileReader reader;
    const bool ok = reader.Open(name.c_str());
    reader.Close(true);
    return ok;
}

} // namespace

ozmTextureEnvironment& ozmGetTextureEnvironment()
{
    static ozmTextureEnvironment environment;
    return environment;
}

void ozmRegisterImageReaders(const ozmImageReaders& readers)
{
    gImageReaders = readers;
}

const ozmImageReaders& ozmGetImageReaders()
{
    return gImageReaders;
}

ozmTextureBase::ozmTextureBase()
{
    // A texture made while the registry is null is never added to it.
    if (ozmResourceRegistry* resources = ozmGetResourceRegistry())
        resources->AddTexture(this);
}

ozmTextureBase::~ozmTextureBase()
{
    OZM_CHECK_REFS();
    if (ozmResourceRegistry* resources = ozmGetResourceRegistry())
        resources->RemoveTexture(this);
    FreeImage();
    // Only the base part is still alive when the watcher is called.
    if (watcher_)
        watcher_->TextureDestroyed(this);
}

int ozmTextureBase::Release(bool destroy)
{
    // ozmTexture passes false, so this delete runs only when the base Release is called with true.
    const int left = ozmObject::Release(destroy);
    if (left == 0 && destroy)
        delete this;
    return left;
}

void ozmTextureBase::FreeImage()
{
    delete image_;
    image_ = nullptr;
}

bool ozmTextureBase::LoadFromFile(const char* name, int32_t creationParameter, uint32_t flags, int32_t id)
{
    ReleaseDevice();
    FreeImage();
    creationParameter_ = creationParameter;
    flags_ = flags;
    bump_ = (flags & OZM_TEX_BUMP) != 0;
    id_ = id;
    cubeMap_ = (flags & OZM_TEX_CUBE_MAP) != 0;
    // The settings are stored before the name check, so an empty name still leaves them stored,
    // with no image and no device texture.
    if (!name || !*name)
        return false;

    const ozmTextureEnvironment& env = ozmGetTextureEnvironment();
    const std::string given = name;
    const std::string file = FileNamePart(given);
    // The folders' joins follow the engine's rule, under which a rooted name stands as it is.
    const std::string attempts[] = {given, JoinPath(env.textureFolder, given),
                                    JoinPath(env.textureFolder, file), JoinPath(env.baseFolder, given), file};
    for (const std::string& attempt : attempts) {
        if (!attempt.empty() && LoadImage(attempt.c_str())) {
            // name_ becomes the path that worked. Recreate and LoadCubeMap later load from it.
            name_ = attempt;
            return true;
        }
    }
    return false;
}

bool ozmTextureBase::LoadImage(const char* name)
{
    if (!name || !*name)
        return false;
    return LoadImageAt(name, 0);
}

bool ozmTextureBase::LoadImageAt(const std::string& name, int depth)
{
    if (cubeMap_)
        return CanOpen(name); // the cube texture is made from the file later

    const size_t fileStart = FindFileNameStart(name);
    const size_t dot = name.rfind('.');
    // A dot before the file name does not count as an extension, as in "dir.v2\\file".
    const bool hasDot = dot != std::string::npos && dot >= fileStart;
    if (hasDot) {
        const std::string tscName = name.substr(0, dot) + ".tsc";
        std::string line;
        // If "a\\b.tsc" exists, its line replaces "a\\b.bmp" entirely and b.bmp itself is never
        // tried. Redirection fails once the chain reaches depth 8.
        if (ReadRedirection(tscName, line)) {
            // Chains of redirections end; a cycle must not recurse for ever.
            if (depth >= kMaxRedirections || line.empty())
                return false;
            // A path in a ".tsc" file is relative to the file's own folder, "./" and "..\\"
            // included.
            return LoadImageAt(SiblingPath(tscName, line), depth + 1);
        }
    }

    const ozmImageFileLoader load = ozmGetImageReaders().loadImageFile;
    if (!load)
        return false;
    // The old image is freed even if the new load fails.
    FreeImage();
    image_ = load(name.c_str(), false);
    // The DDS fallback is tried only when the name has an extension.
    if (!image_ && hasDot) {
        const std::string dds = ReplaceExtension(name, "dds");
        if (!dds.empty())
            image_ = load(dds.c_str(), true);
    }
    if (image_)
        hasAlpha_ = image_->hasAlpha;
    return image_ != nullptr;
}

bool ozmTextureBase::Recreate(int id, bool keepImage)
{
    ReleaseDevice();
    if (id != -1)
        id_ = id;
    if (cubeMap_)
        return LoadCubeMap();
    int32_t w = width_;
    int32_t h = height_;
    // If the image was freed, Create gets the last adjusted size and the cached alpha flag. The
    // image is reloaded from name_ only after Create.
    if (image_ && image_->levelCount > 0) {
        w = image_->width[0];
        h = image_->height[0];
        hasAlpha_ = image_->hasAlpha;
    }
    // A raw image passes its format record, so Create matches the file's own layout.
    const ozmPixelFormat* raw = image_ && image_->raw ? &image_->format : nullptr;
    if (!Create(w, h, flags_, creationParameter_, hasAlpha_, raw))
        return false;
    if (!image_ && !LoadImage(name_.c_str()))
        return false;
    if (!CopyImage(image_, flags_))
        return false;
    // The image is freed only when the environment asks for it and keepImage is false.
    if (ozmGetTextureEnvironment().freeImagesAfterUpload && !keepImage)
        FreeImage();
    return true;
}

void ozmTextureBase::Unload()
{
    ReleaseDevice();
    FreeImage();
}

void ozmTextureBase::SetImage(ozmImage* image)
{
    ReleaseDevice();
    // Handing in the current image again does not free it. Dropping the device texture makes the
    // next Recreate upload the new picture.
    if (image != image_)
        FreeImage();
    image_ = image;
    if (image_)
        hasAlpha_ = image_->hasAlpha;
}

bool ozmTextureBase::AssignImage(ozmImage* image, int32_t creationParameter, uint32_t flags, int32_t id)
{
    SetImage(image);
    creationParameter_ = creationParameter;
    flags_ = flags;
    bump_ = (flags & OZM_TEX_BUMP) != 0;
    id_ = id;
    return true;
}

bool ozmTextureBase::HasAlpha()
{
    if (image_)
        hasAlpha_ = image_->hasAlpha;
    return hasAlpha_;
}

uint32_t ozmTextureBase::GetSystemMemorySize() const
{
    // With no image this returns 4.
    return (image_ && image_->levelCount > 0 ? image_->levelSize[0] : 0u) + 4u;
}

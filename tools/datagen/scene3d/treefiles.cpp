/*
 * Turns paths relative to a root folder into files on disk, making each file's parent folders
 * first, and encodes pictures and models before writing them. Every writer ends in WriteTreeBytes,
 * which joins the path, makes the parent folder and writes the bytes. The picture writers first
 * copy the Picture into an ozmImage and encode it into a byte vector. Failures return false and
 * leave one reason in the caller's error string, if one was given.
 */
#include "tools/datagen/scene3d/treefiles.h"

#include "engine/load/ozmbmpwriter.h"
#include "engine/load/ozmmodelwriter.h"
#include "engine/load/ozmtgawriter.h"
#include "engine/render/ozmimage.h"
#include "platform/system/fileservices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace datagen {

namespace {

// Stores the reason only when the caller passed somewhere to put it, and always returns false so a
// caller can finish with return Fail(...).
bool Fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

// A plain join with one slash: root "out" and "sounds/a.mp3" give "out/sounds/a.mp3"; nothing is
// normalised, so a root ending in a slash yields a doubled slash.
std::string Join(const std::string& root, std::string_view relative)
{
    return root + "/" + std::string(relative);
}

bool MakeParent(const std::string& path, std::string* error)
{
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing, and a folder that
    // already exists is not an error.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return ec ? Fail(error, "cannot create the folder of " + path + ": " + ec.message()) : true;
}

// Copies row by row because the image's rows lie pitch[0] bytes apart; each row moves width * 4
// bytes, the 32-bit pixels as they stand, with no reordering of channels.
bool ToImage(const Picture& picture, ozmImage& image)
{
    // If Create fails there is nothing to copy into, so the encoders' callers see false and report
    // an encoding failure.
    if (!image.Create(picture.width, picture.height, 32, 1.0f, false))
        return false;
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(image.pixels + y * image.pitch[0], &picture.pixels[static_cast<size_t>(y) * picture.width],
                    static_cast<size_t>(picture.width) * 4);
    return true;
}

}  // namespace

void Picture::FillRect(int x0, int y0, int x1, int y1, uint32_t argb)
{
    // Clipping example: FillRect(-5, 10, 20, 12) on a 16-wide, 12-high picture fills x 0 to 15 on
    // rows 10 and 11; if x1 <= x0 or y1 <= y0 after clipping, nothing is filled.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, width), y1 = std::min(y1, height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            At(x, y) = argb;
}

bool WriteTreeBytes(const std::string& root, std::string_view relative, const void* data, size_t size,
                    std::string* error)
{
    const std::string path = Join(root, relative);
    // MakeParent has already put its reason in *error, so this returns without setting a second
    // one.
    if (!MakeParent(path, error))
        return false;
    return platform::WriteWholeFile(path, data, size) ? true : Fail(error, "cannot write " + path);
}

bool WriteTreeText(const std::string& root, std::string_view relative, std::string_view text, std::string* error)
{
    return WriteTreeBytes(root, relative, text.data(), text.size(), error);
}

bool WriteTreeTga(const std::string& root, std::string_view relative, const Picture& picture, bool alpha,
                  std::string* error)
{
    ozmImage image;
    std::vector<uint8_t> bytes;
    // A failure in the copy or in the TGA writer gives the same message naming the relative path;
    // the depth is 32 bits with alpha and 24 without.
    if (!ToImage(picture, image) || !ozmWriteTga(image, {alpha ? 32 : 24, false, false}, bytes))
        return Fail(error, "cannot encode " + std::string(relative));
    return WriteTreeBytes(root, relative, bytes.data(), bytes.size(), error);
}

bool WriteTreeBmp(const std::string& root, std::string_view relative, const Picture& picture, std::string* error)
{
    ozmImage image;
    std::vector<uint8_t> bytes;
    if (!ToImage(picture, image) || !ozmWriteBmp(image, {24, false, false}, bytes))
        return Fail(error, "cannot encode " + std::string(relative));
    return WriteTreeBytes(root, relative, bytes.data(), bytes.size(), error);
}

bool WriteTreeModel(const std::string& root, std::string_view relative, const ozmModelDesc& model,
                    std::string* error)
{
    std::string text, why;
    // The model writer leaves its own reason in why, which is passed on prefixed with the relative
    // path.
    if (!ozmWriteModelText(model, text, &why))
        return Fail(error, std::string(relative) + ": " + why);
    return WriteTreeText(root, relative, text, error);
}

bool MakeTreeFolder(const std::string& root, std::string_view relative, std::string* error)
{
    std::error_code ec;
    const std::string path = Join(root, relative);
    // Unlike MakeParent, this creates the path itself and not only its parent.
    std::filesystem::create_directories(path, ec);
    return ec ? Fail(error, "cannot create " + path + ": " + ec.message()) : true;
}

std::string FormatPath(const char* pattern, std::string_view text)
{
    char buffer[512];
    // The pattern must take exactly the arguments passed here, a single %s.
    std::snprintf(buffer, sizeof buffer, pattern, std::string(text).c_str());
    return buffer;
}

std::string FormatPath(const char* pattern, std::string_view text, int number)
{
    char buffer[512];
    // Here the pattern takes a %s followed by a %d, in that order.
    std::snprintf(buffer, sizeof buffer, pattern, std::string(text).c_str(), number);
    return buffer;
}

std::string FormatPath(const char* pattern, int number)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern, number);
    return buffer;
}

}  // namespace datagen

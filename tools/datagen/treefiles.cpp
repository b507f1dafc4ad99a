/*
 * Writes generated files under a root folder. Each target is root + "/" + relative, with its
 * parent folders created first, and each failure is reported once: a false return, plus a reason
 * in *error when error is non-null. Pictures and models are encoded in memory first (canvas TGA or
 * BMP bytes, model text), and all writes end in WriteTreeBytes. FormatPath fills a printf pattern
 * into a fixed 512-byte buffer.
 */
#include "tools/datagen/treefiles.h"

#include "engine/load/ozmmodelwriter.h"
#include "platform/system/fileservices.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace datagen {

namespace {

// Stores the reason only when the caller asked for one, and returns false so callers can write
// "return Fail(...)".
bool Fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

// Plain concatenation with no normalising: "out" and "pages/a.bmp" give "out/pages/a.bmp".
std::string Join(const std::string& root, std::string_view relative)
{
    return root + "/" + std::string(relative);
}

bool MakeParent(const std::string& path, std::string* error)
{
    std::error_code ec;
    // The error_code overload reports through ec instead of throwing, and a parent that already
    // exists leaves ec clear.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return ec ? Fail(error, "cannot create the folder of " + path + ": " + ec.message()) : true;
}

bool WriteTreePicture(const std::string& root, std::string_view relative, const std::vector<uint8_t>& bytes,
                      std::string* error)
{
    // An empty byte vector is how the canvas encoders signal failure, so this returns before any
    // folder or file is touched.
    if (bytes.empty())
        return Fail(error, "cannot encode " + std::string(relative));
    return WriteTreeBytes(root, relative, bytes.data(), bytes.size(), error);
}

} // namespace

bool WriteTreeBytes(const std::string& root, std::string_view relative, const void* data, size_t size,
                    std::string* error)
{
    const std::string path = Join(root, relative);
    if (!MakeParent(path, error))
        return false;
    return platform::WriteWholeFile(path, data, size) ? true : Fail(error, "cannot write " + path);
}

bool WriteTreeText(const std::string& root, std::string_view relative, std::string_view text,
                   std::string* error)
{
    return WriteTreeBytes(root, relative, text.data(), text.size(), error);
}

bool WriteTreeTga(const std::string& root, std::string_view relative, const Canvas& picture, bool alpha,
                  std::string* error)
{
    return WriteTreePicture(root, relative, picture.TgaBytes(alpha), error);
}

bool WriteTreeBmp(const std::string& root, std::string_view relative, const Canvas& picture,
                  std::string* error)
{
    return WriteTreePicture(root, relative, picture.BmpBytes(), error);
}

bool WriteTreeModel(const std::string& root, std::string_view relative, const ozmModelDesc& model,
                    std::string* error)
{
    std::string text, why;
    // The model is turned into text before anything is created on disk, so a model that cannot be
    // written leaves no folder or file. Its reason is prefixed with the relative path.
    if (!ozmWriteModelText(model, text, &why))
        return Fail(error, std::string(relative) + ": " + why);
    return WriteTreeText(root, relative, text, error);
}

bool MakeTreeFolder(const std::string& root, std::string_view relative, std::string* error)
{
    std::error_code ec;
    const std::string path = Join(root, relative);
    // Unlike MakeParent, this creates the path itself, not just its parent.
    std::filesystem::create_directories(path, ec);
    return ec ? Fail(error, "cannot create " + path + ": " + ec.message()) : true;
}

std::string FormatPath(const char* pattern, std::string_view text)
{
    // The view is copied into a std::string because a string_view need not end in a NUL. Output
    // longer than 511 characters is cut short. For example, "set/%s.txt" with "cube" gives
    // "set/cube.txt".
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern, std::string(text).c_str());
    return buffer;
}

std::string FormatPath(const char* pattern, std::string_view text, int number)
{
    char buffer[512];
    // The pattern must take the text first and the number second, for example "%s_%d.tga" with "a"
    // and 3 gives "a_3.tga".
    std::snprintf(buffer, sizeof buffer, pattern, std::string(text).c_str(), number);
    return buffer;
}

std::string FormatPath(const char* pattern, int number)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern, number);
    return buffer;
}

} // namespace datagen

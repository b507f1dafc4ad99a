/*
 * Joins root and relative path, refuses empty bytes, makes any missing folders, then writes the
 * file whole; each failure returns false and, when error is given, sets it to the reason followed
 * by the full path.
 */
#include "tools/datagen/assetfile.h"

#include "platform/system/fileservices.h"

#include <filesystem>
#include <system_error>

namespace datagen {

bool WriteAssetFile(const std::string& root, const std::string& relative, const std::vector<uint8_t>& bytes,
                    std::string* error)
{
    const std::filesystem::path path = std::filesystem::path(root) / relative;
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why + ": " + path.string();
        return false;
    };
    if (bytes.empty())
        return fail("nothing to write");
    std::error_code ec;
    // create_directories sets no error when the folders already exist, so only a real failure
    // stops here.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec)
        return fail("cannot create the folder of");
    if (!platform::WriteWholeFile(path.string(), bytes.data(), bytes.size()))
        return fail("cannot write");
    return true;
}

}  // namespace datagen

/*
 * Joins a folder and a file name into a new owned string, returning the name alone when the folder
 * is empty or the name is rooted.
 */
#include "engine/render/draw/ozmjoinpath.h"

#include <cstdio>
#include <cstring>

namespace {

bool IsRooted(const char* name, size_t length)
{
    // A single character is never rooted, so "/" or "." alone is appended to the folder.
    if (length < 2)
        return false;
    return name[0] == '/' || name[0] == '.' || name[0] == '\\' || name[1] == ':' ||
           (length > 2 && name[2] == ':');
}

} // namespace

std::unique_ptr<char[]> JoinPath(const char* folder, const char* name)
{
    if (!name)
        return nullptr;
    const size_t nameLength = std::strlen(name);
    const size_t folderLength = folder ? std::strlen(folder) : 0;
    if (folderLength == 0 || IsRooted(name, nameLength)) {
        auto copy = std::make_unique<char[]>(nameLength + 1);
        std::memcpy(copy.get(), name, nameLength + 1);
        return copy;
    }
    // Folder, the '/', name and the terminator: "maps" and "a.png" need 4 + 5 + 2 = 11 bytes for
    // "maps/a.png".
    const size_t size = folderLength + nameLength + 2;
    auto joined = std::make_unique<char[]>(size);
    std::snprintf(joined.get(), size, "%s/%s", folder, name);
    return joined;
}

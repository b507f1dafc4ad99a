/*
 * Turns a song index into its file name, numbered index + 1 through kSongPattern, and picks the
 * first extension in kSongExtensions that exists.
 */
#include "app/files/findmusicfile.h"

#include "app/files/datapaths.h"
#include "platform/system/fileservices.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Stem(int32_t songIndex)
{
    char stem[32];
    std::snprintf(stem, sizeof stem, datapaths::kSongPattern, songIndex + 1);
    return stem;
}

} // namespace

MusicFile FindMusicFile(int32_t songIndex)
{
    MusicFile found;
    found.songIndex = std::min(songIndex, 99);
    const std::string stem = Stem(found.songIndex);
    for (const char* extension : datapaths::kSongExtensions) {
        // path is set before each check, so when no file exists it keeps the last extension.
        found.path = stem + extension;
        if (platform::PathExists(found.path))
            break;
    }
    return found;
}

std::string MusicFileNames(int32_t songIndex)
{
    const auto& extensions = datapaths::kSongExtensions;
    constexpr size_t count = sizeof extensions / sizeof extensions[0];
    // Uses the same clamp as FindMusicFile. Extensions after the first are joined with ", ",
    // except the last, which is joined with " or ".
    std::string names = Stem(std::min(songIndex, 99)) + extensions[0];
    for (size_t i = 1; i < count; ++i)
        names += std::string(i + 1 == count ? " or " : ", ") + extensions[i];
    return names;
}

/*
 * Builds a song's music-file path from its index, keeping the first extension whose file exists.
 */
#include "app/project/findmusicfile.h"

#include "app/project/datapaths.h"
#include "platform/system/fileservices.h"

#include <algorithm>
#include <cstdio>

MusicFile FindMusicFile(int32_t songIndex)
{
    MusicFile found;
    // Indices above 99 become 99, so the pattern number is at most 100.
    found.songIndex = std::min(songIndex, 99);
    char stem[32];
    std::snprintf(stem, sizeof stem, datapaths::kSongPattern, found.songIndex + 1);
    for (const char* extension : datapaths::kSongExtensions) {
        found.path = std::string(stem) + extension;
        if (platform::PathExists(found.path))
            break;
    }
    return found;
}

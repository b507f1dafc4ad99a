#include "app/files/userfolder.h"

#include "platform/system/fileservices.h"
#include "platform/system/userdirs.h"

namespace {

// Creates every missing level of an absolute folder path, one level at a time.
void MakeFolderChain(const std::string& path)
{
    for (size_t pos = path.find('/', 1);; pos = path.find('/', pos + 1)) {
        platform::MakeFolder(path.substr(0, pos));
        if (pos == std::string::npos)
            break;
    }
}

std::string Extend(std::string base, const char* level)
{
    base += '/';
    base += level;
    platform::MakeFolder(base);
    return base;
}

} // namespace

std::string GetUserFolder(int kind)
{
    std::string base;
    switch (kind) {
    case kDocumentsFolder:
    case kSavedTakesFolder:
        base = platform::UserDocumentsFolder();
        break;
    case kVideosFolder:
        base = platform::UserVideosFolder();
        break;
    case kRestoredSongFolder:
        base = platform::UserDataFolder();
        break;
    default:
        return {};
    }
    if (base.empty())
        return {};
    // A fresh home has no documents or data folder yet; the program's levels need them.
    MakeFolderChain(base);
    if (kind == kSavedTakesFolder)
        return Extend(Extend(base, "ZelvoMaker"), "My Zelvos");
    if (kind == kRestoredSongFolder)
        return Extend(Extend(base, "Tarnwell"), "ZelvoMaker");
    return base;
}

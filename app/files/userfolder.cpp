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
    case 0:
    case 1:
        base = platform::UserDocumentsFolder();
        break;
    case 2:
        base = platform::UserVideosFolder();
        break;
    case 3:
        base = platform::UserDataFolder();
        break;
    default:
        return {};
    }
    if (base.empty())
        return {};
    // A fresh home has no documents or data folder yet; the program's levels need them.
    MakeFolderChain(base);
    if (kind == 1)
        return Extend(Extend(base, "ZelvoMaker"), "My Zelvos");
    if (kind == 3)
        return Extend(Extend(base, "Tarnwell"), "ZelvoMaker");
    return base;
}

/*
 * Adds durable and link-level file steps on top of fileservices: flushing a file or a folder to
 * disk, making and reading symbolic and hard links, creating a folder only when it is new, listing
 * one folder level, and removing a folder that holds only non-folders. Steps that create, link or
 * delete refuse unsafe paths through IsUnsafeWritePath. Durability comes from reopening a name and
 * calling fsync on it.
 */
#include "platform/system/durablefiles.h"

#include "platform/system/fileservices.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {

// Opens the name only to fsync it. Success needs both the fsync and the close to succeed, and the
// descriptor is closed even when the fsync fails.
bool SyncDescriptorOf(const std::string& path, int flags)
{
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace

bool WriteWholeFileDurably(const std::string& path, const void* data, size_t size)
{
    // The data goes out through the ordinary write; reopening the file and flushing it then
    // reaches the same pages in the cache.
    return WriteWholeFile(path, data, size) && SyncDescriptorOf(path, O_WRONLY | O_NOFOLLOW);
}

bool SyncFolder(const std::string& path)
{
    return !path.empty() && SyncDescriptorOf(path, O_RDONLY | O_DIRECTORY);
}

bool MakeSymlink(const std::string& target, const std::string& path)
{
    // Only the link's own path is checked; the target is stored as text and may name anything.
    return !target.empty() && !IsUnsafeWritePath(path) && ::symlink(target.c_str(), path.c_str()) == 0;
}

bool ReadSymlink(const std::string& path, std::string& target)
{
    target.clear();
    char buffer[4096];
    ssize_t n = path.empty() ? -1 : ::readlink(path.c_str(), buffer, sizeof buffer);
    // readlink does not terminate its result, and a result that fills the whole buffer may be cut
    // short, so both cases are refused.
    if (n < 0 || static_cast<size_t>(n) >= sizeof buffer)
        return false;
    target.assign(buffer, static_cast<size_t>(n));
    return true;
}

bool IsSymlink(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool MakeHardLink(const std::string& existing, const std::string& path)
{
    return !IsUnsafeWritePath(existing) && !IsUnsafeWritePath(path) &&
           ::link(existing.c_str(), path.c_str()) == 0;
}

bool MakeNewFolder(const std::string& path)
{
    // mkdir fails with EEXIST for any existing name, which is how an existing name makes this
    // return false.
    return !IsUnsafeWritePath(path) && ::mkdir(path.c_str(), 0777) == 0;
}

std::vector<std::string> ListFolder(const std::string& path)
{
    std::vector<std::string> names;
    DIR* dir = path.empty() ? nullptr : ::opendir(path.c_str());
    if (!dir)
        return names;
    // Entries come back in whatever order readdir gives them.
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

bool RemoveFolderOfFiles(const std::string& path)
{
    // Refuses a link to a folder, so that the files behind the link are never deleted.
    if (IsUnsafeWritePath(path) || !IsFolder(path) || IsSymlink(path))
        return false;
    const std::vector<std::string> names = ListFolder(path);
    for (const std::string& name : names) {
        struct stat st;
        const std::string entry = path + "/" + name;
        // The first pass deletes nothing. It uses lstat so that links count as non-folders, and
        // any subfolder or unreadable entry stops the removal before anything is touched.
        if (::lstat(entry.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
            return false;
    }
    for (const std::string& name : names) {
        // An entry already gone by the second pass counts as removed.
        if (::unlink((path + "/" + name).c_str()) != 0 && errno != ENOENT)
            return false;
    }
    return ::rmdir(path.c_str()) == 0;
}

} // namespace platform

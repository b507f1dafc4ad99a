#include "platform/system/fileservices.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace platform {

bool PathExists(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsUnsafeWritePath(const std::string& path)
{
    if (path.empty())
        return true;
    std::filesystem::path p = std::filesystem::path(path).lexically_normal();
    if (p.empty() || p == p.root_path())
        return true;
    // An entry directly in the root: "/x" has the root as its parent.
    return p.has_root_directory() && p.parent_path() == p.root_path();
}

bool MakeFolder(const std::string& path)
{
    if (IsFolder(path))
        return true;
    if (IsUnsafeWritePath(path))
        return false;
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && IsFolder(path));
}

bool ReadWholeFile(const std::string& path, std::string& out)
{
    out.clear();
    if (path.empty() || IsFolder(path))
        return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char buffer[16384];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size)
{
    if (IsUnsafeWritePath(path))
        return false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const char* p = static_cast<const char*>(data);
    bool ok = true;
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    // A full disk can show up only at close.
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

bool ReplaceFile(const std::string& from, const std::string& to)
{
    if (IsUnsafeWritePath(from) || IsUnsafeWritePath(to))
        return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool DeleteOneFile(const std::string& path)
{
    if (IsUnsafeWritePath(path))
        return false;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(path.c_str()) == 0;
}

}  // namespace platform

/*
 * Plain file-system steps on POSIX calls: tests for existence and type, a guard against writing at
 * the root, creating folders, reading and writing whole files, renaming, deleting, and reading the
 * current and program folders. Every step that writes or deletes first asks IsUnsafeWritePath,
 * which refuses an empty path, the root itself and any entry directly in the root. Reading goes
 * through OpenRegularFileForReading, so only a regular file is ever read.
 */
#include "platform/system/fileservices.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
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
    // Normalized first, so that dot segments cannot hide the root. For example, "/tmp/../x"
    // becomes "/x", whose parent is the root, and it is refused. A relative path such as "a/b" has
    // no root directory and passes.
    std::filesystem::path p = std::filesystem::path(path).lexically_normal();
    if (p.empty() || p == p.root_path())
        return true;
    // An entry directly in the root: "/x" has the root as its parent.
    return p.has_root_directory() && p.parent_path() == p.root_path();
}

bool MakeFolder(const std::string& path)
{
    // An existing folder succeeds at once, even at a path that would be refused for writing.
    if (IsFolder(path))
        return true;
    if (IsUnsafeWritePath(path))
        return false;
    // EEXIST still counts as success when the name is a folder, which covers another process
    // making it in the meantime.
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && IsFolder(path));
}

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int OpenRegularFileForReading(const std::string& path)
{
    if (path.empty())
        return -1;
    // Opening a FIFO for reading waits for a writer unless the open does not block; the type
    // is then checked on what was opened, so a swap between a test and the open cannot slip by.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st;
    int flags = ::fcntl(fd, F_GETFL);
    // After the type check, O_NONBLOCK is cleared, so later reads on the regular file block as
    // usual.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes)
{
    out.clear();
    int fd = OpenRegularFileForReading(path);
    if (fd < 0)
        return false;
    struct stat st;
    // The stated size is checked before any read, so an oversized file is refused without reading
    // it.
    bool ok = ::fstat(fd, &st) == 0 && st.st_size >= 0 && static_cast<uint64_t>(st.st_size) <= maxBytes;
    if (ok)
        out.reserve(static_cast<size_t>(st.st_size));
    char buffer[16384];
    while (ok) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        // A file that grows while it is read is still held to the limit.
        if (static_cast<size_t>(n) > maxBytes - out.size())
            ok = false;
        else
            out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (!ok)
        out.clear();
    // On failure, out is left empty and never partly filled.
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
        // write may take fewer bytes than asked, so the loop advances by what was written until
        // the whole size is out.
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
    // rename replaces an existing target in one step when both names are on the same file system.
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool DeleteOneFile(const std::string& path)
{
    if (IsUnsafeWritePath(path))
        return false;
    struct stat st;
    // lstat makes a link delete itself rather than what it names; folders are refused.
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(path.c_str()) == 0;
}

std::string CurrentFolder()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    // An empty string stands for failure.
    return error ? std::string() : folder.string();
}

bool EnterFolder(const std::string& path)
{
    return !path.empty() && ::chdir(path.c_str()) == 0;
}

std::string ProgramFolder()
{
    std::error_code error;
    // Relies on Linux's /proc; where that cannot be read, the result is an empty string.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

} // namespace platform

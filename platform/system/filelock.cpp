#include "platform/system/filelock.h"

#include "platform/system/diagnostics.h"
#include "platform/system/fileservices.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace platform {

namespace {

// Opens the lock file; -1 when it cannot be. notRegular then says whether the name is taken by
// something else than a regular file (a link, a FIFO, a socket, a device or a folder).
int OpenLockFile(const std::string& path, bool& notRegular)
{
    notRegular = false;
    if (IsUnsafeWritePath(path))
        return -1;
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0666);
    // A lock file this user may not write (a read-only folder) still locks.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(path.c_str(), O_RDONLY | flags);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0 && ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        notRegular = true;
    return fd;
}

// Takes away what stands in the lock file's place: the name itself, never what a link leads
// to. A folder may hold someone's files and is left: false. The look and the removal are made
// under a lock on the folder, so that no other program removes the regular file that one
// made in its place a moment before.
bool RemoveNonRegular(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    while (::flock(dir, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat st;
    bool removed = false;
    if (::lstat(path.c_str(), &st) != 0)
        removed = errno == ENOENT;
    else if (!S_ISDIR(st.st_mode))
        removed = S_ISREG(st.st_mode) || ::unlink(path.c_str()) == 0 || errno == ENOENT;
    // Closing the folder's only descriptor lets its lock go.
    ::close(dir);
    return removed;
}

} // namespace

FileLock::FileLock(const std::string& path, int waitMs)
{
    // A few tries: another program may be putting a lock file in place of a non-file at the same
    // moment, so that the name changes between this one's open and its look at what failed.
    bool notRegular = false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        fd_ = OpenLockFile(path, notRegular);
        if (fd_ >= 0 || (notRegular && !RemoveNonRegular(path)))
            break;
    }
    if (fd_ < 0) {
        if (notRegular)
            DebugOutput(
                ("Saves are not locked: " + path + " is not a file and cannot be replaced\n").c_str());
        return;
    }
    // A blocking wait could not be given up: the lock is asked for again after short sleeps.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    auto sleep = std::chrono::microseconds(200);
    int error = 0;
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            state_ = State::Held;
            return;
        }
        error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(sleep);
        if (sleep < std::chrono::milliseconds(5))
            sleep *= 2;
    }
    // Any other error: the file system has no such locks.
    state_ = error == EWOULDBLOCK ? State::Busy : State::Unavailable;
    ::close(fd_);
    fd_ = -1;
}

FileLock::~FileLock()
{
    // Closing the only descriptor of the open file releases its lock.
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace platform

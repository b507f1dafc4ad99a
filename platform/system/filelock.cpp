#include "platform/system/filelock.h"

#include "platform/system/fileservices.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace platform {

namespace {

int OpenLockFile(const std::string& path)
{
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
    return fd;
}

} // namespace

FileLock::FileLock(const std::string& path, int waitMs)
{
    fd_ = OpenLockFile(path);
    if (fd_ < 0)
        return;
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

// An advisory lock that the processes taking the same lock file hold one at a time (flock).
//
// The lock is released when the object goes, or when its process ends in any way, so a killed
// program never leaves a lock behind (only the empty lock file, which is harmless). A holder
// that never lets go cannot stall a waiter for ever either: the wait has a limit.
#pragma once

#include <string>

namespace platform {

class FileLock {
public:
    enum class State {
        Held,        // this object holds the lock
        Busy,        // another holder kept it for the whole wait
        Unavailable, // no lock can be taken here: the file cannot be opened or locked at all
    };

    // Opens the lock file (created when missing, never through a symbolic link) and waits up to
    // waitMs milliseconds for the lock. Anything but a regular file in its place (a link, a FIFO,
    // a socket, a device) is removed first, the name only; a folder is left, and no lock is had.
    FileLock(const std::string& path, int waitMs);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    State GetState() const { return state_; }

private:
    int fd_ = -1;
    State state_ = State::Unavailable;
};

} // namespace platform

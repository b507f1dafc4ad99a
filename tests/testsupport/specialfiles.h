// Files that are not regular files, for tests of readers that must refuse them: a FIFO (an
// open for reading waits for a writer) and a guard that a step does not wait on one for ever.
#pragma once

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zmtest {

inline bool MakeFifo(const std::string& path)
{
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// Runs step and says whether it finished within a few seconds. A step stuck opening or reading
// the FIFO is freed by opening it as a writer and closing it again (the reader then sees the
// end), so a failing test ends instead of hanging.
inline bool FinishesWithoutWriter(const std::string& fifo, const std::function<void()>& step)
{
    auto done = std::async(std::launch::async, step);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
        done.get();
        return true;
    }
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    done.get();
    return false;
}

} // namespace zmtest

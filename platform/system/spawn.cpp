/*
 * Starts programs without waiting for them and keeps their exit statuses for later questions.
 * SpawnProgram builds a null-ended argument list over the caller's strings, starts the child with
 * posix_spawnp and the process's environment, then hands the pid to a detached thread that blocks
 * in waitpid. That thread stores the result in one process-wide map under a mutex and wakes every
 * waiter. SpawnedEnded only looks in the map; WaitForSpawned sleeps on the condition variable
 * until the pid shows up there or the time runs out.
 */
#include "platform/system/spawn.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

extern char** environ;

namespace platform {

namespace {

// Exit statuses of reaped children, by process id.
struct Reaped {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<int, int> status;
};

Reaped& ReapedChildren()
{
    static Reaped* reaped = new Reaped; // lives past exit: waiter threads may still report
    return *reaped;
}

void Reap(pid_t pid)
{
    int status = 0;
    pid_t r = 0;
    do {
        // Blocks until this one child ends; a signal that interrupts the wait makes it start
        // again.
        r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    Reaped& reaped = ReapedChildren();
    {
        std::lock_guard<std::mutex> lock(reaped.mutex);
        // A child that ended through exit keeps its code (exit(3) gives 3); a failed waitpid or a
        // death by signal gives -1.
        reaped.status[pid] = r == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Woken after the lock is released, so the waiters can take the lock and see the new entry at
    // once.
    reaped.changed.notify_all();
}

} // namespace

int SpawnProgram(const std::vector<std::string>& args)
{
    if (args.empty() || args[0].empty())
        return -1;
    // The pointers point into the strings of args, which live through the whole call; the final
    // null ends the list as posix_spawnp needs.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp reports a program that cannot be found or run as its result.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    // Detached, so SpawnProgram returns at once; the thread writes to the map after the caller may
    // have moved on.
    std::thread(Reap, pid).detach();
    return static_cast<int>(pid);
}

bool SpawnedEnded(int pid, int& status)
{
    Reaped& reaped = ReapedChildren();
    std::lock_guard<std::mutex> lock(reaped.mutex);
    const auto found = reaped.status.find(pid);
    if (found == reaped.status.end())
        return false;
    status = found->second;
    return true;
}

int WaitForSpawned(int pid, int timeoutMs)
{
    Reaped& reaped = ReapedChildren();
    std::unique_lock<std::mutex> lock(reaped.mutex);
    // The predicate covers a child that ended before the wait began and wakings caused by other
    // children.
    const bool ended = reaped.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                               [&] { return reaped.status.count(pid) != 0; });
    return ended ? reaped.status[pid] : -1;
}

} // namespace platform

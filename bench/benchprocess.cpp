/*
 * Gives the benches one clock for every process and a way to run a program as a child. RunChild
 * starts the child with posix_spawn, reads its standard output through a pipe until end-of-file,
 * then waits for it, so a ChildRun holds the whole output and the exit result. spawnNs lets the
 * child's own NowNs readings be set against its start.
 */
#include "bench/benchprocess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace bench {

long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string ExecutablePath()
{
    char path[4096];
    // readlink does not end the text with a nul, so one byte is kept back for it; a longer path
    // comes back cut short.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    path[n] = 0;
    return path;
}

ChildRun RunChild(const std::vector<std::string>& args)
{
    ChildRun run;
    int out[2];
    if (args.empty() || pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the pipe's write end becomes standard output, and both original pipe ends are
    // closed there, so only the parent holds the read end.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    run.spawnNs = NowNs();
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed before reading, or read would never see
    // end-of-file and would block after the child ends.
    close(out[1]);
    char buffer[256];
    // Nothing is read when the spawn failed.
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = -1;
    // The child is reaped only after its output is drained, so a child that fills the pipe is
    // never left waiting for a reader.
    if (spawned == 0)
        waitpid(child, &status, 0);
    run.ok = spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace bench

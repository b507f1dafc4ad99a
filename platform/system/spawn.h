// Starting another program without waiting for it.
//
// SpawnProgram looks the program (args[0]) up on PATH and starts it with exactly the given
// argument vector: no shell, so spaces and quotes in an argument reach the program as they
// stand. The child is reaped by a small waiter thread, so no zombie is left behind. The result
// is the child's process id, or -1 when nothing was started (no arguments, or the program is
// not on PATH or cannot be run). WaitForSpawned waits at most timeoutMs for such a child to end
// and gives its exit status (-1 when it did not end in time or is unknown). SpawnedEnded asks
// without waiting: true when the child has ended, with its exit status (-1 when it did not
// exit by itself).
#pragma once

#include <string>
#include <vector>

namespace platform {

int SpawnProgram(const std::vector<std::string>& args);
int WaitForSpawned(int pid, int timeoutMs);
bool SpawnedEnded(int pid, int& status);

} // namespace platform

// Benches that time a fresh process (a start, a first load) run a program as a child of their
// own and read what it prints.
#pragma once

#include <string>
#include <vector>

namespace bench {

// The monotonic clock in nanoseconds: the same clock in every process of the machine.
long long NowNs();

// The path of the running program, to start it again in a mode of its own.
std::string ExecutablePath();

struct ChildRun {
    bool ok = false;       // started, and exited with status 0
    std::string output;    // its standard output
    long long spawnNs = 0; // NowNs() just before it was started
};

// Starts the program (args[0] is its path) with its standard output on a pipe and its errors
// dropped, reads what it prints and waits for it to end.
ChildRun RunChild(const std::vector<std::string>& args);

} // namespace bench

// The conditions a bench ran under, printed with its figures: on a shared machine a figure means
// little without the processors the bench could use (taskset narrows them) and the load average.
#pragma once

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

// The processors this process may run on, not the machine's count; 0 when unknown.
inline int UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

// "load average 1.20 0.90 0.70" (over 1, 5 and 15 minutes).
inline std::string LoadAverage()
{
    double load[3] = {0.0, 0.0, 0.0};
    if (getloadavg(load, 3) != 3)
        return "load average unknown";
    char text[64];
    std::snprintf(text, sizeof text, "load average %.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

// "2 of 8 cores usable, load average 1.20 0.90 0.70".
inline std::string Conditions()
{
    char text[64];
    std::snprintf(text, sizeof text, "%d of %ld cores usable, ", UsableCores(),
                  sysconf(_SC_NPROCESSORS_ONLN));
    return text + LoadAverage();
}

} // namespace bench

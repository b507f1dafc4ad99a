// The millisecond clock the engine's frame timer reads.
//
// A 32-bit unsigned count of milliseconds that may wrap round (after about 49.7 days); only
// differences between two readings mean anything. Clock is the interface so that tests can
// drive time by hand; SystemClock reads SDL's tick counter.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t Milliseconds() = 0;
};

class SystemClock : public Clock {
public:
    uint32_t Milliseconds() override;
};

// The process's system clock (lives for the whole run).
Clock& GetSystemClock();

} // namespace platform

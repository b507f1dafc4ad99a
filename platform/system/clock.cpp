#include "platform/system/clock.h"

#include <SDL.h>

namespace platform {

uint32_t SystemClock::Milliseconds()
{
    // SDL starts its tick counter on first use, so this needs no SDL_Init.
    return SDL_GetTicks();
}

Clock& GetSystemClock()
{
    static SystemClock clock;
    return clock;
}

} // namespace platform

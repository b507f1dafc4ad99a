#include "platform/system/diagnostics.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool gBoxesEnabled = std::getenv("ZM_NO_MESSAGE_BOXES") == nullptr;

bool DisplayAvailable()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

} // namespace

void DebugOutput(const char* text)
{
    std::fputs(text, stderr);
}

bool ShowMessageBox(const char* caption, const char* text)
{
    if (gBoxesEnabled && DisplayAvailable() &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr) == 0)
        return true;
    std::fprintf(stderr, "[%s] %s\n", caption, text);
    return false;
}

void SetMessageBoxesEnabled(bool enabled)
{
    gBoxesEnabled = enabled;
}

bool MessageBoxesEnabled()
{
    return gBoxesEnabled;
}

} // namespace platform

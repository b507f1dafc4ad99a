#include "platform/system/diagnostics.h"

#include "platform/system/textwrap.h"

#include <SDL.h>

#include <algorithm>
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

// The main display's width without panels, or 0 when unknown. A box may come before the video
// part is started (no data tree found): it is started for the question and stopped again.
int UsableDisplayWidth()
{
    const bool started = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!started && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return 0;
    SDL_Rect usable{};
    const int width = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? usable.w : 0;
    if (!started)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return width;
}

} // namespace

void DebugOutput(const char* text)
{
    std::fputs(text, stderr);
}

bool ShowMessageBox(const char* caption, const char* text)
{
    if (gBoxesEnabled && DisplayAvailable()) {
        const std::string shown = MessageBoxText(text, UsableDisplayWidth());
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, shown.c_str(), nullptr) == 0)
            return true;
    }
    std::fprintf(stderr, "[%s] %s\n", caption, text);
    return false;
}

std::string MessageBoxText(const std::string& text, int usableWidth)
{
    // The box's font runs to about 7 pixels a character over a line of text; 9 keeps a line of
    // wide letters inside too, with the box's margins either side. An unknown display is taken
    // as a small one, and a line of more than 100 characters reads badly on any.
    constexpr int kCharacterWidth = 9;
    constexpr int kMargins = 60;
    constexpr int kSmallestWidth = 640;
    constexpr int kFewestColumns = 30;
    constexpr int kMostColumns = 100;
    const int width = usableWidth > 0 ? usableWidth : kSmallestWidth;
    const int columns = std::clamp((width - kMargins) / kCharacterWidth, kFewestColumns, kMostColumns);
    return WrapText(text, columns);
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

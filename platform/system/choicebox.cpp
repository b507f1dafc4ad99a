/*
 * Shows an SDL message box with one button per given string and returns the index of the button
 * picked, or -1 when nothing was shown or picked.
 */
#include "platform/system/choicebox.h"

#include "platform/system/diagnostics.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace platform {

int ShowChoiceBox(const char* caption, const std::string& text, const std::vector<std::string>& buttons,
                  int defaultButton, int escapeButton)
{
    // Returns -1 without a box when boxes are turned off or no buttons are given.
    if (!MessageBoxesEnabled() || buttons.empty())
        return -1;
    // Headless drivers have nothing to show a box on; before SDL's video starts, the driver
    // asked for in the environment decides.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return -1;

    std::vector<SDL_MessageBoxButtonData> data(buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Each button's id is its index, so the id SDL reports is the value returned.
        data[i].buttonid = static_cast<int>(i);
        data[i].text = buttons[i].c_str();
        data[i].flags = 0;
        // A default or escape index outside the list marks no button.
        if (static_cast<int>(i) == defaultButton)
            data[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (static_cast<int>(i) == escapeButton)
            data[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = caption;
    box.message = text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    // Stays -1 unless SDL reports a button.
    int picked = -1;
    if (SDL_ShowMessageBox(&box, &picked) != 0)
        return -1;
    return picked;
}

} // namespace platform

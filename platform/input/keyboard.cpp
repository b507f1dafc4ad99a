/*
 * Answers key queries by virtual-key code, combining SDL's keyboard state with a table of injected
 * keys, and latches presses in a bitset until they are taken. gInjected and gPresses are
 * file-level state shared by the functions below. ScancodeOf maps a virtual key to an SDL
 * scancode; SdlKeyDown uses it directly, and NoteKeyPress searches it in reverse. Shift and
 * control count as down or pressed on either side.
 */
#include "platform/input/keyboard.h"

#include <SDL.h>

#include <array>

namespace platform {
namespace {

// Indexed by virtual-key code 0..255; an entry is true while a test holds that key down.
std::array<bool, 256> gInjected{};
// Presses latched since the last TakeKeyPresses, set by NoteKeyPress and by InjectKey.
KeyPresses gPresses;

// Letters, digits and F keys map by offset; for example, 'C' gives SDL_SCANCODE_A + 2. Codes with
// no mapping give SDL_SCANCODE_UNKNOWN.
SDL_Scancode ScancodeOf(int vk)
{
    if (vk >= 'A' && vk <= 'Z') {
        return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (vk - 'A'));
    }
    if (vk >= '1' && vk <= '9') {
        return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (vk - '1'));
    }
    if (vk >= VK_F1 && vk <= VK_F12) {
        return static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (vk - VK_F1));
    }
    switch (vk) {
    case '0':
        return SDL_SCANCODE_0;
    case VK_BACK:
        return SDL_SCANCODE_BACKSPACE;
    case VK_TAB:
        return SDL_SCANCODE_TAB;
    case VK_RETURN:
        return SDL_SCANCODE_RETURN;
    case VK_ESCAPE:
        return SDL_SCANCODE_ESCAPE;
    case VK_SPACE:
        return SDL_SCANCODE_SPACE;
    case VK_LEFT:
        return SDL_SCANCODE_LEFT;
    case VK_UP:
        return SDL_SCANCODE_UP;
    case VK_RIGHT:
        return SDL_SCANCODE_RIGHT;
    case VK_DOWN:
        return SDL_SCANCODE_DOWN;
    default:
        return SDL_SCANCODE_UNKNOWN;
    }
}

bool SdlKeyDown(int vk)
{
    // Without the video subsystem there is no keyboard state, so every key reads as up.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return false;
    }
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    // Checking against count keeps the lookup inside the array SDL returned.
    auto down = [&](SDL_Scancode sc) { return sc != SDL_SCANCODE_UNKNOWN && sc < count && keys[sc] != 0; };
    if (vk == VK_SHIFT) {
        return down(SDL_SCANCODE_LSHIFT) || down(SDL_SCANCODE_RSHIFT);
    }
    if (vk == VK_CONTROL) {
        return down(SDL_SCANCODE_LCTRL) || down(SDL_SCANCODE_RCTRL);
    }
    return down(ScancodeOf(vk));
}

} // namespace

int16_t GetAsyncKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255) {
        return 0;
    }
    const bool down = gInjected[static_cast<size_t>(virtualKey)] || SdlKeyDown(virtualKey);
    // 0x8000 cast to int16_t is the sign bit, so a down key reads as negative.
    return down ? static_cast<int16_t>(0x8000) : 0;
}

KeyPresses TakeKeyPresses()
{
    // Copying before resetting hands each press out exactly once.
    const KeyPresses taken = gPresses;
    gPresses.reset();
    return taken;
}

void NoteKeyPress(int scancode)
{
    if (scancode == SDL_SCANCODE_LSHIFT || scancode == SDL_SCANCODE_RSHIFT) {
        gPresses.set(VK_SHIFT);
        return;
    }
    if (scancode == SDL_SCANCODE_LCTRL || scancode == SDL_SCANCODE_RCTRL) {
        gPresses.set(VK_CONTROL);
        return;
    }
    if (scancode == SDL_SCANCODE_UNKNOWN) {
        return;
    }
    // The table runs from virtual keys to scancodes; few keys go down in a frame.
    for (int vk = 0; vk < 256; ++vk) {
        // The first virtual key whose scancode matches is the one latched; for example, F3's
        // scancode is found at VK_F1 + 2.
        if (ScancodeOf(vk) == scancode) {
            gPresses.set(static_cast<size_t>(vk));
            return;
        }
    }
}

void InjectKey(int virtualKey, bool down)
{
    if (virtualKey < 0 || virtualKey > 255) {
        return;
    }
    const auto k = static_cast<size_t>(virtualKey);
    // Only a change from up to down latches a press, so a repeated InjectKey(k, true) adds none.
    if (down && !gInjected[k]) {
        gPresses.set(k);
    }
    gInjected[k] = down;
}

void ReleaseInjectedKeys()
{
    gInjected.fill(false);
    gPresses.reset();
}

} // namespace platform

// Keyboard state by virtual-key code, as the input map polls it once per frame.
//
// The state is SDL's keyboard state (kept current by the message pump), combined with keys a test
// has pressed by injection. Codes are the virtual-key codes the engine's input map stores:
// letters and digits are their upper-case character codes.
#pragma once

#include <cstdint>

namespace platform {

enum : int {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_F1 = 0x70,
    VK_F12 = 0x7B,
};

// The sign bit (0x8000) is set while the key is down; 0 for an unknown code.
int16_t GetAsyncKeyState(int virtualKey);

// Test injection: the key counts as down until released, whatever SDL says.
void InjectKey(int virtualKey, bool down);
void ReleaseInjectedKeys();

} // namespace platform

// Keyboard state by virtual-key code, as the input map polls it once per frame.
//
// The state is SDL's keyboard state (kept current by the message pump), combined with keys a test
// has pressed by injection. Codes are the virtual-key codes the engine's input map stores:
// letters and digits are their upper-case character codes.
//
// A poll sees only what is down at that moment, so the presses themselves are also taken from the
// event stream: each key-down event (and each injected press) is latched until TakeKeyPresses
// reads it, and a key that went down and up between two polls still counts once.
#pragma once

#include <bitset>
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

// The keys pressed since the last call, by virtual-key code; the latch is emptied.
using KeyPresses = std::bitset<256>;
KeyPresses TakeKeyPresses();
// A key-down event of the window system, by its scancode (the message pump's; repeats of a held
// key are not presses). Keys without a virtual-key code are ignored.
void NoteKeyPress(int scancode);

// Test injection: the key counts as down until released, whatever SDL says; going down is a
// press, as the key-down event would be.
void InjectKey(int virtualKey, bool down);
// Every injected key up, and presses not yet taken forgotten.
void ReleaseInjectedKeys();

} // namespace platform

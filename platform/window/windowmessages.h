// The window messages the engine's window procedure handles, with the codes and packing the
// engine was written against. The message pump (messagepump.h) produces them from SDL events or
// from events a test injects.
#pragma once

#include <cstdint>

namespace platform {

enum : uint32_t {
    WM_DESTROY = 0x0002,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ACTIVATEAPP = 0x001C,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
};

// Button flags carried in wParam of the mouse messages.
enum : uint32_t {
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
};

struct WindowMessage {
    uint32_t message = 0;
    uint32_t wParam = 0; // WM_ACTIVATEAPP: 1 active, 0 inactive; mouse: MK_ flags; WM_QUIT: exit code
    uint32_t lParam = 0; // mouse: x in the low word, y in the high word (client pixels)

    int X() const { return static_cast<int>(lParam & 0xFFFFu); }
    int Y() const { return static_cast<int>(lParam >> 16); }
};

constexpr uint32_t MakeMousePos(int x, int y)
{
    return (static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFFu);
}

} // namespace platform

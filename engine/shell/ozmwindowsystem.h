// What the application and the input map ask of the window system.
//
// One main window, the window messages the engine's window procedure handles (with the codes
// and packing the engine was written against), the keyboard by virtual-key code and the first
// game controller. The program answers it with the SDL platform (ozmplatformsystem.h); tests
// answer it with fakes. Main thread only.
#pragma once

#include <bitset>
#include <cstdint>

enum : uint32_t {
    OZM_WM_DESTROY = 0x0002,
    OZM_WM_PAINT = 0x000F,
    OZM_WM_CLOSE = 0x0010,
    OZM_WM_QUIT = 0x0012,
    OZM_WM_ACTIVATEAPP = 0x001C,
    OZM_WM_COMMAND = 0x0111,
    OZM_WM_MOUSEMOVE = 0x0200,
    OZM_WM_LBUTTONDOWN = 0x0201,
    OZM_WM_LBUTTONUP = 0x0202,
    OZM_WM_LBUTTONDBLCLK = 0x0203,
    OZM_WM_RBUTTONDOWN = 0x0204,
    OZM_WM_RBUTTONUP = 0x0205,
    OZM_WM_RBUTTONDBLCLK = 0x0206,
};

struct ozmWindowMessage {
    uint32_t message = 0;
    uint32_t wParam = 0;
    uint32_t lParam = 0; // mouse: x in the low word, y in the high word
};

struct ozmJoystickState {
    int x = 0;
    int y = 0;
    int rz = 0;
    bool buttons[32] = {}; // buttons[0] is button 1
};

class ozmWindowSystem {
public:
    virtual ~ozmWindowSystem() = default;

    // A hidden window with the given client size, or null.
    virtual void* CreateMainWindow(const char* title, int width, int height) = 0;
    virtual void DestroyWindow(void* window) = 0;
    virtual void SetWindowTitle(void* window, const char* title) = 0;
    // The icon from 32-bit ARGB pixels, top row first.
    virtual bool SetWindowIcon(void* window, const uint32_t* argb, int width, int height) = 0;
    virtual bool GetDesktopSize(int& width, int& height) = 0;

    // The next message, false when there is none.
    virtual bool PeekMessage(ozmWindowMessage& out) = 0;
    // Returns when a message or another input event (a key) is waiting, or after timeoutMs.
    virtual void WaitMessage(int timeoutMs) = 0;
    virtual void PostQuitMessage(int exitCode) = 0;

    virtual bool KeyDown(int virtualKey) = 0;
    // The keys that went down since the last call, by virtual-key code, each once however short
    // the press (the window system latches them from its key events).
    virtual std::bitset<256> TakeKeyPresses() = 0;

    // The first controller: false when there is none.
    virtual bool OpenJoystick() = 0;
    virtual void CloseJoystick() = 0;
    virtual int JoystickButtonCount() = 0;
    virtual bool JoystickMustBePolled() = 0;
    // False when the controller could not be read (lost); the state is then not valid.
    virtual bool PollJoystick(ozmJoystickState& out) = 0;
};

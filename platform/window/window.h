// The program's one window, over SDL.
//
// Create makes the window hidden and ready for an OpenGL 3.3 core context (the graphics device
// creates the context on it); Show makes it visible. The window is windowed or full screen with a
// chosen display mode. Destroy closes it and posts WM_DESTROY to the message pump; destroying
// twice is harmless. The cursor and display queries are process-wide, like the window system's.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Window;

namespace platform {

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int refreshRate = 0; // Hz, 0 = unknown
};

class Window {
public:
    // A hidden window with the given client size, or null (reported to the debug output) when
    // the window system is unavailable.
    static std::unique_ptr<Window> Create(const char* title, int clientWidth, int clientHeight);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void SetTitle(const char* title);
    // The icon from 32-bit ARGB pixels, top row first.
    bool SetIcon(const uint32_t* argb, int width, int height);

    void SetClientSize(int width, int height);
    void GetClientSize(int& width, int& height) const;

    // Full screen in the given mode; false (and still windowed) when the mode cannot be set.
    bool SetFullScreen(const DisplayMode& mode);
    void SetWindowed();
    bool IsFullScreen() const { return fullScreen_; }

    void Centre();
    void Show();
    bool IsVisible() const;

    // Posts WM_DESTROY; the window is gone afterwards.
    void Destroy();
    bool IsDestroyed() const { return window_ == nullptr; }

    SDL_Window* Handle() const { return window_; }

private:
    explicit Window(SDL_Window* window) : window_(window) {}
    SDL_Window* window_ = nullptr;
    bool fullScreen_ = false;
};

// Starts SDL's video part once (Window::Create does it too). False without a display: also when
// SDL would fall back to its offscreen or dummy driver without SDL_VIDEODRIVER naming it (said
// once on the debug output).
bool InitVideo();

bool GetDesktopSize(int& width, int& height);

// Test seam for a video driver that cannot take a screen over (the headless one): while a size
// is set, full screen gives the window that size, as a window system does whatever mode was
// asked for, and changes no display mode. 0 x 0 ends it.
void SimulateFullScreenDisplay(int width, int height);

// The display modes of the main display with the given colour depth, largest first, each size
// once (the highest refresh rate kept). Depth 0 gives every depth.
std::vector<DisplayMode> GetDisplayModes(int bitsPerPixel);

enum class CursorShape { Arrow, Wait };
void SetCursorShape(CursorShape shape);
// The shape set last (the arrow before any).
CursorShape CurrentCursorShape();
void ShowCursor(bool show);
bool CursorShown();

} // namespace platform

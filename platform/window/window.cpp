#include "platform/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/system/diagnostics.h"
#include "platform/window/messagepump.h"

namespace platform {
namespace {

void ReportSdl(const char* what)
{
    std::string text = std::string(what) + ": " + SDL_GetError() + "\n";
    DebugOutput(text.c_str());
}

// The display a test plays full screen on; 0 x 0 when full screen is the video driver's.
int gSimulatedDisplayWidth = 0;
int gSimulatedDisplayHeight = 0;

// SDL falls back to a driver without a screen when no display answers; the program would then
// run where nobody sees it. Such a driver is taken only when asked for by name.
bool FellBackToNoDisplay()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver == nullptr || (asked != nullptr && *asked != '\0')) {
        return false;
    }
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

void ReportNoDisplay()
{
    const char* display = std::getenv("DISPLAY");
    std::string text = display != nullptr && *display != '\0'
                           ? std::string("No display: DISPLAY=") + display + " names no display that answers"
                           : std::string("No display: DISPLAY is not set");
    text += " (SDL_VIDEODRIVER=offscreen runs without one)\n";
    DebugOutput(text.c_str());
}

} // namespace

void SimulateFullScreenDisplay(int width, int height)
{
    gSimulatedDisplayWidth = std::max(0, width);
    gSimulatedDisplayHeight = std::max(0, height);
}

bool InitVideo()
{
    // Said once: the window system asks again for every window and desktop query.
    static bool noDisplay = false;
    if (noDisplay) {
        return false;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        return true;
    }
    // The window's close button must arrive as one close message, not also as a quit request.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The click that brings the window forward also presses what it lands on, as on the rest of
    // the desktop (SDL drops it otherwise). A setting in the user's environment stays in force.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        ReportSdl("SDL video start failed");
        return false;
    }
    if (FellBackToNoDisplay()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ReportNoDisplay();
        noDisplay = true;
        return false;
    }
    return true;
}

std::unique_ptr<Window> Window::Create(const char* title, int clientWidth, int clientHeight)
{
    if (!InitVideo()) {
        return nullptr;
    }
    // The GL library stays loaded for the life of the process: unloading it with the last window
    // and loading it again for the next costs time and leaves the driver's memory unaccounted.
    static const bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)glLoaded;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* w =
        SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(1, clientWidth),
                         std::max(1, clientHeight), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (w == nullptr) {
        ReportSdl("Window creation failed");
        return nullptr;
    }
    return std::unique_ptr<Window>(new Window(w));
}

Window::~Window()
{
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
}

void Window::SetTitle(const char* title)
{
    if (window_ != nullptr) {
        SDL_SetWindowTitle(window_, title);
    }
}

bool Window::SetIcon(const uint32_t* argb, int width, int height)
{
    if (window_ == nullptr || argb == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr) {
        return false;
    }
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
    return true;
}

void Window::SetClientSize(int width, int height)
{
    if (window_ != nullptr) {
        SDL_SetWindowSize(window_, std::max(1, width), std::max(1, height));
    }
}

void Window::GetClientSize(int& width, int& height) const
{
    width = height = 0;
    if (window_ != nullptr) {
        SDL_GetWindowSize(window_, &width, &height);
    }
}

bool Window::SetFullScreen(const DisplayMode& mode)
{
    if (window_ == nullptr) {
        return false;
    }
    if (gSimulatedDisplayWidth > 0 && gSimulatedDisplayHeight > 0) {
        SDL_SetWindowSize(window_, gSimulatedDisplayWidth, gSimulatedDisplayHeight);
        fullScreen_ = true;
        return true;
    }
    SDL_DisplayMode wanted{};
    wanted.w = mode.width;
    wanted.h = mode.height;
    wanted.refresh_rate = mode.refreshRate;
    const int display = SDL_GetWindowDisplayIndex(window_);
    SDL_DisplayMode closest{};
    if (SDL_GetClosestDisplayMode(display, &wanted, &closest) == nullptr ||
        SDL_SetWindowDisplayMode(window_, &closest) != 0) {
        ReportSdl("Full screen mode failed");
        SetWindowed();
        return false;
    }
    // Where no window manager runs, nobody moves the window over the display when it goes full
    // screen, though SDL counts it as covering it: it is placed there first, at the mode's size.
    SDL_Rect bounds{};
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0 &&
        SDL_GetDisplayBounds(display, &bounds) == 0) {
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, closest.w, closest.h);
    }
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) {
        ReportSdl("Full screen mode failed");
        SetWindowed();
        return false;
    }
    fullScreen_ = true;
    return true;
}

void Window::SetWindowed()
{
    if (window_ != nullptr) {
        SDL_SetWindowFullscreen(window_, 0);
    }
    fullScreen_ = false;
}

void Window::Centre()
{
    if (window_ != nullptr) {
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
}

void Window::Show()
{
    if (window_ != nullptr) {
        SDL_ShowWindow(window_);
    }
}

bool Window::IsVisible() const
{
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0;
}

void Window::Destroy()
{
    if (window_ == nullptr) {
        return;
    }
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    fullScreen_ = false;
    WindowMessage m;
    m.message = WM_DESTROY;
    PostWindowMessage(m);
}

bool GetDesktopSize(int& width, int& height)
{
    width = height = 0;
    SDL_DisplayMode mode{};
    if (!InitVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        return false;
    }
    width = mode.w;
    height = mode.h;
    return true;
}

namespace {

// 8 bits per channel in a 32-bit pixel counts as 32 bits.
int BitsOf(uint32_t format)
{
    return SDL_BYTESPERPIXEL(format) == 4 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(format));
}

} // namespace

std::vector<DisplayMode> GetDisplayModes(int bitsPerPixel)
{
    std::vector<DisplayMode> listed;
    if (!InitVideo()) {
        return listed;
    }
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w <= 0 || m.h <= 0) {
            continue;
        }
        const int bits = BitsOf(m.format);
        auto same = std::find_if(listed.begin(), listed.end(), [&](const DisplayMode& d) {
            return d.width == m.w && d.height == m.h && d.bitsPerPixel == bits;
        });
        if (same != listed.end()) {
            same->refreshRate = std::max(same->refreshRate, m.refresh_rate);
            continue;
        }
        listed.push_back(DisplayMode{m.w, m.h, bits, m.refresh_rate});
    }
    SDL_DisplayMode desktop{};
    if (listed.empty() && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0) {
        // Some drivers list no modes; the desktop mode is always usable.
        listed.push_back(DisplayMode{desktop.w, desktop.h, BitsOf(desktop.format), desktop.refresh_rate});
    }
    std::vector<DisplayMode> modes;
    for (const DisplayMode& m : listed) {
        if (bitsPerPixel == 0 || m.bitsPerPixel == bitsPerPixel) {
            modes.push_back(m);
        }
    }
    return modes;
}

namespace {
bool gCursorShown = true;
CursorShape gCursorShape = CursorShape::Arrow;
} // namespace

CursorShape CurrentCursorShape()
{
    return gCursorShape;
}

void SetCursorShape(CursorShape shape)
{
    gCursorShape = shape;
    if (!InitVideo()) {
        return;
    }
    static SDL_Cursor* arrow = nullptr;
    static SDL_Cursor* wait = nullptr;
    SDL_Cursor*& c = shape == CursorShape::Arrow ? arrow : wait;
    if (c == nullptr) {
        c = SDL_CreateSystemCursor(shape == CursorShape::Arrow ? SDL_SYSTEM_CURSOR_ARROW
                                                               : SDL_SYSTEM_CURSOR_WAIT);
    }
    if (c != nullptr) {
        SDL_SetCursor(c);
    }
}

void ShowCursor(bool show)
{
    gCursorShown = show;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }
}

bool CursorShown()
{
    return gCursorShown;
}

} // namespace platform

/*
 * Turns SDL events into a queue of WM_ messages that each carry a message, a wParam and an lParam,
 * and hands them out one at a time. Every function shares one static PumpState: the queue, the
 * flags of the held mouse buttons and the last press kept for double-click detection.
 * PeekWindowMessage reads SDL only when the queue is empty, so messages already queued, posted or
 * injected come out first, in order. The Inject functions go through the same translation as real
 * SDL events, and ResetMessagePump clears all of this state.
 */
#include "platform/window/messagepump.h"

#include <SDL.h>

#include <cstdlib>
#include <deque>

#include "platform/input/keyboard.h"

namespace platform {
namespace {

// The press that could begin a double click. It is not valid at the start or right after a pair
// has completed.
struct PressHistory {
    bool valid = false;
    MouseButton button = MouseButton::Left;
    uint32_t timeMs = 0;
    int x = 0;
    int y = 0;
};

struct PumpState {
    std::deque<WindowMessage> queue;
    PressHistory lastPress;
    uint32_t buttons = 0; // MK_ flags of the buttons held
};

PumpState& State()
{
    static PumpState state;
    return state;
}

void Push(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    WindowMessage m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    State().queue.push_back(m);
}

void TranslateMove(int x, int y)
{
    // wParam carries the buttons held at the time of the move.
    Push(WM_MOUSEMOVE, State().buttons, MakeMousePos(x, y));
}

void TranslateButton(MouseButton button, bool down, int x, int y, uint32_t timeMs)
{
    PumpState& s = State();
    const bool left = button == MouseButton::Left;
    const uint32_t flag = left ? MK_LBUTTON : MK_RBUTTON;
    if (!down) {
        // The flag is cleared before the push, so wParam of a button-up lists only the buttons
        // still held.
        s.buttons &= ~flag;
        Push(left ? WM_LBUTTONUP : WM_RBUTTONUP, s.buttons, MakeMousePos(x, y));
        return;
    }
    s.buttons |= flag;
    const PressHistory& last = s.lastPress;
    // A double click needs the same button, a gap of at most kDoubleClickTimeMs and at most
    // kDoubleClickDistance on each axis. The time difference is unsigned, so a press stamped
    // earlier than the last one wraps to a huge gap and is never a double click.
    const bool doubleClick =
        last.valid && last.button == button && timeMs - last.timeMs <= kDoubleClickTimeMs &&
        std::abs(x - last.x) <= kDoubleClickDistance && std::abs(y - last.y) <= kDoubleClickDistance;
    uint32_t message = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    if (doubleClick) {
        message = left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
        s.lastPress.valid = false; // a third press starts a new pair
    } else {
        // A plain press becomes the first half of a possible pair.
        s.lastPress = PressHistory{true, button, timeMs, x, y};
    }
    Push(message, s.buttons, MakeMousePos(x, y));
}

void TranslateSdlEvent(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT:
        Push(WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            Push(WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        // A window of a new size shows its picture anew, scaled to it, even where the window
        // system sends no exposure with the size.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            Push(WM_PAINT, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // wParam is 1 when the window gains focus and 0 when it loses it.
            Push(WM_ACTIVATEAPP, 1, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Push(WM_ACTIVATEAPP, 0, 0);
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
        // The keyboard is polled; the press is latched so that a tap between two polls counts.
        if (e.key.repeat == 0) {
            NoteKeyPress(e.key.keysym.scancode);
        }
        break;
    case SDL_MOUSEMOTION:
        TranslateMove(e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Buttons other than left and right make no message. The SDL event's millisecond timestamp
        // serves as the press time for the double-click test.
        if (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT) {
            TranslateButton(e.button.button == SDL_BUTTON_LEFT ? MouseButton::Left : MouseButton::Right,
                            e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y, e.button.timestamp);
        }
        break;
    default:
        break;
    }
}

void ReadSdlEvents()
{
    // Before SDL video is set up, nothing is polled; the queue then holds only posted or injected
    // messages.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return;
    }
    SDL_Event e;
    // Takes every pending event in one call, so a single peek can queue several messages.
    while (SDL_PollEvent(&e)) {
        TranslateSdlEvent(e);
    }
}

} // namespace

bool PeekWindowMessage(WindowMessage& out)
{
    PumpState& s = State();
    if (s.queue.empty()) {
        ReadSdlEvents();
    }
    if (s.queue.empty()) {
        return false;
    }
    out = s.queue.front();
    s.queue.pop_front();
    return true;
}

bool WaitWindowMessage(int timeoutMs)
{
    // Returns true after any SDL event, even one that queues nothing (a key press or an ignored
    // window event), so the next peek may still find no message.
    if (!State().queue.empty()) {
        return true;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return false;
    }
    SDL_Event e;
    // Zero means the time ran out or the wait failed.
    if (SDL_WaitEventTimeout(&e, timeoutMs) == 0) {
        return false;
    }
    TranslateSdlEvent(e);
    return true;
}

void PostWindowMessage(const WindowMessage& message)
{
    // A posted message skips translation and goes to the back of the queue.
    State().queue.push_back(message);
}

void PostQuitMessage(int exitCode)
{
    // The exit code travels in wParam, cast to unsigned.
    Push(WM_QUIT, static_cast<uint32_t>(exitCode), 0);
}

void InjectMouseMove(int x, int y)
{
    TranslateMove(x, y);
}

void InjectMouseButton(MouseButton button, bool down, int x, int y, uint32_t timeMs)
{
    TranslateButton(button, down, x, y, timeMs);
}

void InjectCloseRequest()
{
    Push(WM_CLOSE, 0, 0);
}
void InjectActivation(bool active)
{
    Push(WM_ACTIVATEAPP, active ? 1u : 0u, 0);
}
void InjectPaint()
{
    Push(WM_PAINT, 0, 0);
}

void ResetMessagePump()
{
    // Drops queued messages, held-button flags and the pending double-click press together.
    State() = PumpState{};
}

} // namespace platform

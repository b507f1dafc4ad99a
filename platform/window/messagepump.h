// The message pump: turns window-system events into the engine's window messages.
//
// SDL events and events injected by tests both go through one translation step, so the same rules
// apply to both: the close button and the system's quit request arrive as WM_CLOSE; focus changes
// as WM_ACTIVATEAPP; exposure as WM_PAINT; mouse motion and the left and right buttons as the
// mouse messages in client pixels. A second press of the same button within the double-click time
// and a few pixels of the first arrives as a double click instead of a down; a third press is a
// plain down again. Messages posted by the program (WM_DESTROY, WM_QUIT) join the same queue.
// Key-down events make no message: the press is latched for the keyboard's poll (keyboard.h).
//
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/window/windowmessages.h"

namespace platform {

constexpr uint32_t kDoubleClickTimeMs = 500;
constexpr int kDoubleClickDistance = 2; // pixels either side of the first press

// Takes the next message, reading pending SDL events first when the queue is empty.
// False when there is no message.
bool PeekWindowMessage(WindowMessage& out);

// Returns when a message is queued or an SDL event (one of any kind: a key too) arrives, or
// after timeoutMs. True when something arrived.
bool WaitWindowMessage(int timeoutMs);

// Messages the program posts to itself.
void PostWindowMessage(const WindowMessage& message);
void PostQuitMessage(int exitCode);

// Test injection, without SDL. Times are in milliseconds on any steady clock.
enum class MouseButton { Left, Right };
void InjectMouseMove(int x, int y);
void InjectMouseButton(MouseButton button, bool down, int x, int y, uint32_t timeMs);
void InjectCloseRequest();
void InjectActivation(bool active);
void InjectPaint();

// Forgets queued messages and the double-click history.
void ResetMessagePump();

} // namespace platform

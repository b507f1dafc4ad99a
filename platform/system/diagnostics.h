// Diagnostic output and message boxes.
//
// Debug output goes to standard error. A message box is a real SDL message box when a display
// is available and boxes are enabled; otherwise its text goes to standard error and the call
// returns at once. Tests and headless runs turn boxes off with SetMessageBoxesEnabled(false)
// or the environment variable ZM_NO_MESSAGE_BOXES.
#pragma once

#include <string>

namespace platform {

void DebugOutput(const char* text);

// Shows a modal box with an OK button and waits for the user; true when the box was shown, false
// when its text went to standard error instead.
bool ShowMessageBox(const char* caption, const char* text);

// The text as a box on a display of that usable width (pixels; 0 when unknown) shows it. The
// box does not break lines itself and grows past the display's edge with a long one.
std::string MessageBoxText(const std::string& text, int usableWidth);

void SetMessageBoxesEnabled(bool enabled);
bool MessageBoxesEnabled();

} // namespace platform

// A modal box that shows a text and lets the user pick one of several buttons, by mouse or by
// keyboard (Tab and the arrow keys move between buttons, Return picks, Escape cancels).
//
// Without a display, or with message boxes turned off (diagnostics.h), nothing is shown and
// the answer is -1, as if the user had closed the box.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The index of the picked button, or -1 when the box was closed or could not be shown.
// escapeButton: the button Escape picks (-1 = Escape closes the box).
int ShowChoiceBox(const char* caption, const std::string& text, const std::vector<std::string>& buttons,
                  int defaultButton, int escapeButton);

} // namespace platform

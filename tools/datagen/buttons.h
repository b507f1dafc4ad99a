// Button folders: art/textures/buttons/<name>/0.bmp, 1.bmp, 2.bmp (normal, hover, pressed; the
// program shows 2.bmp again when selected), lettered with the caption, and the preview frames
// buttons/select/0.tga-3.tga (a thin frame, transparent inside).
#pragma once

#include "tools/datagen/canvas.h"

#include <string>
#include <vector>

namespace datagen {

enum class ButtonMark { Caption, Up, Down, Left, Right, Blank };

struct ButtonSpec {
    std::string folder;
    std::string caption;
    ButtonMark mark = ButtonMark::Caption;
};

// Every folder the pages create buttons from, the never-entered pages' and the character
// buttons (one per item of every cast group with a choice) included.
const std::vector<ButtonSpec>& ButtonFolders();

// The picture size of a folder: its first region's widget size (one pixel less each way).
Box ButtonPictureBox(const std::string& folder);

// State 0, 1 or 2 of a button.
Canvas DrawButton(const ButtonSpec& spec, int state);
// State 0 to 3 of the preview select frame (32-bit with alpha).
Canvas DrawSelectFrame(int state);

bool WriteButtons(const std::string& root, std::string* error);

} // namespace datagen

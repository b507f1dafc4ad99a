// Layout bitmaps: art/layout/<layout>.bmp for every screen of the screen table.
#pragma once

#include "tools/datagen/canvas.h"
#include "tools/datagen/screens.h"

#include <string>

namespace datagen {

// The layout picture of one screen: black, one-pixel outlines in the regions' key colours.
Canvas DrawLayout(const Screen& screen);

bool WriteLayouts(const std::string& root, std::string* error);

} // namespace datagen

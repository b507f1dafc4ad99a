// Pictures under art/textures/icons/misc/ (slider parts, the logo, notices, hub tab icons in
// both forms, set-up and look previews, portraits) and the readout digit strip misc/nums.bmp.
#pragma once

#include "tools/datagen/canvas.h"

#include <functional>
#include <string>
#include <vector>

namespace datagen {

struct IconSpec {
    std::string file; // relative to the texture folder
    std::function<Canvas()> draw;
};

// Every picture of this family, in a fixed order.
std::vector<IconSpec> Icons();

// The digit strip: 11 cells (0-9, colon) of 32 x 64, each glyph in the middle half of its cell's
// width and the middle three quarters of its height, the part the readouts sample.
Canvas DrawDigitStrip();
inline constexpr int kDigitCellWidth = 32;
inline constexpr int kDigitCellHeight = 64;

bool WriteIcons(const std::string& root, std::string* error);

} // namespace datagen

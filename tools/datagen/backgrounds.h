// Page backgrounds: art/textures/menus/*.bmp, lettered with the page's title and the label of
// every region where the region lies, so a user can read each screen before its buttons load.
#pragma once

#include "tools/datagen/canvas.h"

#include <string>
#include <string_view>
#include <vector>

namespace datagen {

struct BackgroundSpec {
    std::string_view file;   // under art/textures/menus/
    std::string_view layout; // the screen whose regions it letters
    std::string title;
    std::string_view message; // not empty: a no-options picture that shows this instead
};

// Every background the pages name, in a fixed order.
const std::vector<BackgroundSpec>& Backgrounds();

Canvas DrawBackground(const BackgroundSpec& spec);

bool WriteBackgrounds(const std::string& root, std::string* error);

} // namespace datagen

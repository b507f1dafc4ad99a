// The screens of the demo data: one table of layout regions per layout bitmap.
//
// Every region is a key colour, the index the program asks that colour for, what goes there and
// the label the background prints in it. The layout writer draws the outlines from this table,
// the background painter letters it, and the button painter sizes each button folder from the
// first region that names it, so the three cannot drift apart. Regions are authored on an
// 800 x 600 screen; within a colour, the table's index is the order the layout tracer numbers
// the outlines in (top row first, then left to right), which the tests check.
#pragma once

#include "tools/datagen/canvas.h"

#include <string>
#include <string_view>
#include <vector>

namespace datagen {

inline constexpr int kLayoutWidth = 800;
inline constexpr int kLayoutHeight = 600;

// The key colours of the layouts (exact bytes that match the program's colour queries).
enum class Key { White, Grey, LightGrey, Yellow, LightYellow, Cyan, Magenta, Red, Green, Blue };

struct KeyColour {
    Rgba bytes;
    float r, g, b; // the query the program makes
    const char* name;
};
const KeyColour& KeyColourOf(Key key);

enum class Use {
    Button,      // name: button folder(s), '|' between folders sharing the region
    View,        // a viewport (white)
    Picture,     // name: picture path under the texture folder, may be empty
    Slider,      // a slider's track
    Digit,       // one cell of a time readout
    Placeholder, // exists only so the later indexes of its colour are right
};

struct Region {
    Key key;
    int index;
    Use use;
    Box box;
    std::string_view name;
    std::string_view label; // empty: the background leaves the place bare (pictures and buttons
                            // that show only some of the time, such as a slot's export button)
};

// A heading or hint the background prints outside the regions.
struct Note {
    int x;
    int y;
    int size;
    std::string_view text;
};

struct Screen {
    std::string_view layout; // art/layout/<layout>.bmp
    std::vector<Region> regions;
    std::vector<Note> notes;
};

// Every layout the program loads, the never-entered pages' too, plus the dancer wardrobe's.
const std::vector<Screen>& Screens();
const Screen* FindScreen(std::string_view layout);

// The button folders a region names ('|' separated), in order.
std::vector<std::string> FoldersOf(const Region& region);

} // namespace datagen

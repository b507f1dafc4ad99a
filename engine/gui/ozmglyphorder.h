// The default glyph order of bitmap-font pictures: the characters in the order their cells
// appear in the picture (text rows from the top, cells from the left). Shared by the font and
// the build-time tool that draws the built-in font picture.
#pragma once

// 92 characters.
inline constexpr const char kOzmDefaultGlyphOrder[] =
    "abcdefghijklmqrstuvwxyzABFGHIJKLMNOSTUVWXYZ0156789-=[]\\;',.#$%^&*()_+{}<>?|:\"/!@234nopCDEPQR";
static_assert(sizeof(kOzmDefaultGlyphOrder) - 1 == 92);

// Text broken into lines that fit a box of a given width in characters.
#pragma once

#include <string>

namespace platform {

// The text with every line longer than columns broken at spaces into lines of at most columns
// characters (bytes; a character of several bytes is counted by its bytes, never cut). A word
// longer than a line is cut where the line ends. Each line the text's own line is broken into
// keeps that line's leading spaces; the text's own line breaks stay. Columns below 1 count as 1.
std::string WrapText(const std::string& text, int columns);

} // namespace platform

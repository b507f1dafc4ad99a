// Text broken into lines for a message box: at spaces, a word longer than a line cut, the text's
// own breaks and a broken line's indent kept; and a box's text fitting displays of every width.
#include "platform/system/diagnostics.h"
#include "platform/system/textwrap.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace platform;

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Every character but the spaces and breaks, in order: what a reader must still find.
std::string Printed(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n')
            out += c;
    return out;
}

TEST(WrapText, LinesFitAndNothingIsLost)
{
    const std::string path = "/home/someone/a/very/long/folder/name/that/has/no/spaces/in/it/at/all/x";
    const struct {
        const char* what;
        std::string text;
        int columns;
        std::vector<std::string> want; // empty: only the general checks
    } cases[] = {
        {"broken at spaces", "one two three four five", 9, {"one two", "three", "four five"}},
        {"a short text stays", "one two", 40, {"one two"}},
        {"the text's own breaks stay",
         "one two three\nfour\n\nfive six",
         8,
         {"one two", "three", "four", "", "five six"}},
        {"a broken line keeps its indent",
         "  alpha beta gamma delta",
         12,
         {"  alpha beta", "  gamma", "  delta"}},
        {"a word longer than a line is cut",
         "ab " + std::string(10, 'x') + " cd",
         4,
         {"ab", "xxxx", "xxxx", "xx", "cd"}},
        {"a character of several bytes is not cut",
         "\xc3\xa9\xc3\xa9\xc3\xa9",
         3,
         {"\xc3\xa9", "\xc3\xa9", "\xc3\xa9"}},
        {"a long path", "It looked in:\n  " + path + " (the current folder)\nDone.", 30, {}},
        {"one column", "ab cd", 1, {"a", "b", "c", "d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string wrapped = WrapText(c.text, c.columns);
        const std::vector<std::string> lines = Lines(wrapped);
        if (!c.want.empty()) {
            EXPECT_EQ(lines, c.want);
        }
        for (const std::string& line : lines)
            EXPECT_LE(line.size(), static_cast<size_t>(c.columns)) << "line \"" << line << "\"";
        EXPECT_EQ(Printed(wrapped), Printed(c.text)) << "a word was lost or changed";
    }
}

// The widest a character of the box's font runs over a line of text, and the box's margins.
constexpr int kCharacterWidth = 9;
constexpr int kMargins = 60;

TEST(MessageBoxText, EveryLineFitsTheDisplay)
{
    std::string text = "A program cannot start: its data was not found. It looked in:\n"
                       "  /home/someone/projects/a/b/c (the current folder)\n";
    text += "To make the data, run the script in the source folder: it builds the program, generates the "
            "data and starts the program there. A data folder elsewhere can be named as the program's "
            "argument.\n";
    for (int width : {400, 640, 800, 1024, 1280, 1920, 2560, 0}) {
        SCOPED_TRACE(testing::Message() << "usable width " << width);
        const std::string shown = MessageBoxText(text, width);
        const int fits = width > 0 ? width : 640; // an unknown display is taken as the smallest
        for (const std::string& line : Lines(shown))
            EXPECT_LE(static_cast<int>(line.size()) * kCharacterWidth + kMargins, fits)
                << "\"" << line << "\"";
        EXPECT_EQ(Printed(shown), Printed(text));
    }
}

} // namespace

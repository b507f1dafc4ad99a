#include "platform/system/textwrap.h"

#include <algorithm>
#include <cstddef>

namespace platform {

namespace {

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// One line of the text (without its break) as lines of at most columns bytes.
void WrapLine(const std::string& line, size_t columns, std::string& out)
{
    const size_t indentEnd = std::min(line.find_first_not_of(' '), line.size());
    // An indent that leaves no room for a word is not repeated.
    const std::string indent = indentEnd < columns ? line.substr(0, indentEnd) : std::string();
    std::string current = indent;
    bool hasWord = false;
    size_t pos = indentEnd;
    while (pos < line.size()) {
        const size_t wordEnd = std::min(line.find(' ', pos), line.size());
        std::string word = line.substr(pos, wordEnd - pos);
        pos = std::min(line.find_first_not_of(' ', wordEnd), line.size());
        while (!word.empty()) {
            const size_t room = current.size() < columns ? columns - current.size() : 0;
            const size_t needed = word.size() + (hasWord ? 1 : 0);
            if (needed <= room) {
                if (hasWord)
                    current += ' ';
                current += word;
                hasWord = true;
                break;
            }
            if (hasWord || current.size() >= columns) {
                // The word starts the next line.
                out += current;
                out += '\n';
                current = indent;
                hasWord = false;
                continue;
            }
            // Longer than a whole line: cut, never inside a character.
            size_t cut = room;
            while (cut > 0 && IsContinuationByte(word[cut]))
                --cut;
            if (cut == 0)
                cut = room; // a character wider than the line: cut anyway rather than loop
            out += current + word.substr(0, cut);
            out += '\n';
            word.erase(0, cut);
            current = indent;
        }
    }
    out += current;
}

} // namespace

std::string WrapText(const std::string& text, int columns)
{
    const size_t limit = static_cast<size_t>(std::max(columns, 1));
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        const std::string line =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.size() <= limit)
            out += line;
        else
            WrapLine(line, limit, out);
        if (end == std::string::npos)
            break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

} // namespace platform

// The effect description file: line 1 names the effect file, then keywords, each taking the
// rest of its line. Every string taken from the file is cut to kMaxWord characters.
#include "engine/render/draw/ozmeffect.h"

#include "platform/gfx/gfxvertexformat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Cap on every string taken from the description, including the effect file name.
constexpr size_t kMaxWord = 255;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string Bounded(std::string_view s)
{
    // Strings up to 255 characters are kept whole; longer ones lose the tail.
    return std::string(s.substr(0, kMaxWord));
}

// The words of one line.
std::vector<std::string_view> Words(std::string_view line)
{
    // Splits on whitespace only: "  a  b\r" gives {"a","b"}, and an empty or blank line gives
    // nothing.
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !IsSpace(line[i]))
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// A float as the formatted input reads one: the longest number at the start of the word;
// false when the word does not begin with one.
bool ReadFloat(std::string_view word, float& out)
{
    // Copies at most 64 characters so strtof reads a bounded, NUL-terminated string. "1.5x" reads
    // 1.5, while "x" returns false and leaves out untouched.
    const std::string text(word.substr(0, 64));
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (end == text.c_str())
        return false;
    out = v;
    return true;
}

std::string_view TrimRight(std::string_view s)
{
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    return s;
}

} // namespace

void ozmEffect::ParseDescription(const char* text, size_t size)
{
    // Null text is parsed as empty, giving an empty effect name and no bindings.
    const std::string_view all(text ? text : "", text ? size : 0);
    size_t pos = all.find('\n');
    std::string_view first = all.substr(0, pos);
    // Drops the CR of a CRLF line end. Text with no newline is all name, and pos moves to the end,
    // so no keywords are read.
    if (!first.empty() && first.back() == '\r')
        first.remove_suffix(1);
    effectFileName_ = Bounded(first);
    pos = pos == std::string_view::npos ? all.size() : pos + 1;

    // Each pass reads one word. After a keyword, pos jumps to the line's end, and the newline is
    // skipped as space. After an unknown word, pos stays just past it, so the next word on the
    // same line is tried as a keyword.
    while (pos < all.size()) {
        while (pos < all.size() && IsSpace(all[pos]))
            ++pos;
        const size_t start = pos;
        while (pos < all.size() && !IsSpace(all[pos]))
            ++pos;
        // Only trailing whitespace remains.
        if (pos == start)
            break;
        const std::string_view word = all.substr(start, pos - start);
        const size_t eol = std::min(all.find('\n', pos), all.size());
        const std::string_view rest = all.substr(pos, eol - pos);

        ozmEffectBinding b;
        const std::vector<std::string_view> args = Words(rest);
        // Needs at least one argument, which names the parameter; further arguments are ignored.
        auto simple = [&](int type) {
            if (args.empty())
                return false;
            b.type = type;
            b.name = Bounded(args[0]);
            return true;
        };
        bool keyword = true;
        bool add = false;
        if (word == "format") {
            uint32_t mask = 0;
            for (std::string_view a : args)
                mask |= gfx::VertexComponentBit(std::string(a.substr(0, kMaxWord)).c_str());
            formatMask = mask;
        } else if (word == "world") {
            if (!args.empty()) {
                worldName = Bounded(args[0]);
                long n = 1;
                if (args.size() > 1) {
                    const std::string t(args[1].substr(0, 32));
                    char* end = nullptr;
                    // Base 10; unparsable text keeps 1. "world W 0" gives 1, and "world W 5000000"
                    // gives 1048576.
                    const long v = std::strtol(t.c_str(), &end, 10);
                    if (end != t.c_str())
                        n = std::min(v, 1L << 20);
                }
                worldCount = n < 1 ? 1 : n;
            }
        } else if (word == "view") {
            add = simple(kBindView);
        } else if (word == "viewdir") {
            add = simple(kBindViewDir);
        } else if (word == "invview") {
            add = simple(kBindInvView);
        } else if (word == "proj") {
            add = simple(kBindProj);
        } else if (word == "viewproj") {
            add = simple(kBindViewProj);
        } else if (word == "modelview") {
            add = simple(kBindModelView);
        } else if (word == "modelviewproj") {
            add = simple(kBindModelViewProj);
        } else if (word == "invview_pos") {
            add = simple(kBindInvViewPos);
        } else if (word == "constant") {
            if (args.size() >= 2 && (args[0] == "float" || args[0] == "float4")) {
                b.type = args[0] == "float" ? kBindFloat : kBindFloat4;
                b.name = Bounded(args[1]);
                // Up to four values from arguments 2–5, stopping at the first non-number with the
                // rest left zero. "constant float4 c 1 2 x 4" gives {1,2,0,0}.
                for (size_t k = 0; k < 4 && 2 + k < args.size(); ++k)
                    if (!ReadFloat(args[2 + k], b.values[k]))
                        break;
                add = true;
            }
        } else if (word == "texture" || word == "texture_cube") {
            if (!args.empty()) {
                b.type = word == "texture" ? kBindTexture : kBindTextureCube;
                b.name = Bounded(args[0]);
                // The file is the rest of the line after the parameter, spaces included.
                const std::string_view afterName = rest.substr(rest.find(args[0]) + args[0].size());
                b.textureFile = Bounded(TrimRight(TrimLeft(afterName)));
                add = true;
            }
        } else if (word == "texture_inmesh" || word == "texture_inmesh_cube") {
            if (!args.empty()) {
                b.type = word == "texture_inmesh" ? kBindTextureInMesh : kBindTextureInMeshCube;
                b.name = Bounded(args[0]);
                // A missing or unrecognized second argument keeps the diffuse stage.
                b.stage = 0;
                if (args.size() > 1 && args[1] == "bump")
                    b.stage = 1;
                else if (args.size() > 1 && args[1] == "environment")
                    b.stage = 2;
                add = true;
            }
        } else if (word == "spotlight_infinite") {
            // The second and third names are optional; they are set only when present.
            if (add = simple(kBindSpotlightInfinite); add) {
                if (args.size() > 1)
                    b.second = Bounded(args[1]);
                if (args.size() > 2)
                    b.third = Bounded(args[2]);
            }
        } else if (word == "lightdir") {
            add = simple(kBindLightDir);
        } else if (word == "time") {
            add = simple(kBindTime);
        } else if (word == "ambient") {
            add = simple(kBindAmbient);
        } else {
            keyword = false;
        }
        // A keyword with bad arguments adds nothing but still consumes its line.
        if (add)
            bindings.push_back(std::move(b));
        if (keyword)
            pos = eol;
    }
}

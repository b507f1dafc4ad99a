/*
 * Splits paths into folder, name, title and a short extension by scanning for separators and dots,
 * and joins a name to a folder or to a sibling file's folder. Every function takes string_view and
 * returns a new string.
 */
#include "engine/core/ozmfilename.h"

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/' || c == ':';
}

bool IsSlash(char c)
{
    return c == '\\' || c == '/';
}

// The extension's dot of path: the last '.' among its fourth-, third- and second-last
// characters, or npos. Names shorter than four characters are looked at only where they have
// characters.
size_t FindShortExtensionDot(std::string_view path)
{
    const size_t length = path.size();
    // back 2 to 4 finds a dot before an extension of 1 to 3 characters; a trailing dot is never
    // taken. For "ship.x" the result is 4.
    for (size_t back = 2; back <= 4 && back <= length; ++back) {
        if (path[length - back] == '.')
            return length - back;
    }
    return std::string_view::npos;
}

} // namespace

size_t FindFileNameStart(std::string_view path)
{
    size_t start = 0;
    // For "../models/ship.x", start moves to 1, 2, 3 and finally 10, giving "ship.x".
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        const char next = i + 1 < path.size() ? path[i + 1] : '\0';
        if (IsSeparator(c))
            start = i + 1;
        else if (c == '.' && (next == '.' || IsSlash(next)))
            start = i + 1;
    }
    return start == path.size() ? 0 : start;
}

std::string FileNamePart(std::string_view path)
{
    return std::string(path.substr(FindFileNameStart(path)));
}

std::string ReplaceExtension(std::string_view path, std::string_view ext)
{
    if (ext.size() > 3)
        return {};
    const size_t dot = FindShortExtensionDot(path);
    if (dot == std::string_view::npos)
        return {};
    // The dot is kept: "ship.x" with "3ds" gives "ship.3ds".
    std::string result(path.substr(0, dot + 1));
    result += ext;
    return result;
}

std::string ExtractFileTitle(std::string_view path)
{
    const size_t start = FindFileNameStart(path);
    size_t end = path.size();
    // A dot as the very first character does not start an extension.
    for (size_t i = path.size(); i-- > 1;) {
        if (path[i] == '.') {
            end = i;
            break;
        }
    }
    // "models/ship.x" gives "ship"; a path whose last dot lies before the name's start gives
    // empty.
    if (end <= start)
        return {};
    return std::string(path.substr(start, end - start));
}

bool IsRootedName(std::string_view name)
{
    if (name.size() < 2)
        return false;
    return name[0] == '/' || name[0] == '.' || name[0] == '\\' || name[1] == ':' ||
           (name.size() > 2 && name[2] == ':');
}

bool IsAbsolutePath(std::string_view path)
{
    return !path.empty() && (IsSlash(path[0]) || (path.size() > 1 && path[1] == ':'));
}

std::string JoinPath(std::string_view folder, std::string_view name)
{
    if (folder.empty() || IsRootedName(name))
        return std::string(name);
    std::string joined(folder);
    // "models" and "ship.x" give "models/ship.x".
    if (!IsSlash(folder.back()))
        joined += '/';
    joined += name;
    return joined;
}

std::string SiblingPath(std::string_view path, std::string_view name)
{
    if (IsAbsolutePath(name))
        return std::string(name);
    // A path without a folder, or one ending in a separator, has start 0, so the result is name
    // alone.
    std::string sibling(path.substr(0, FindFileNameStart(path)));
    sibling += name;
    return sibling;
}

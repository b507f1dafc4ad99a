#include "engine/core/ozmfilename.h"

#include <cstring>

namespace {

std::unique_ptr<char[]> ToArray(const char* text, size_t length)
{
    auto result = std::make_unique<char[]>(length + 1);
    std::memcpy(result.get(), text, length);
    result[length] = '\0';
    return result;
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/' || c == ':';
}

// The extension's dot of path: the last '.' among its fourth-, third- and second-last
// characters, or -1. Names shorter than four characters are looked at only where they have
// characters.
long FindShortExtensionDot(const char* path, size_t length)
{
    for (size_t back = 2; back <= 4 && back <= length; ++back) {
        if (path[length - back] == '.')
            return static_cast<long>(length - back);
    }
    return -1;
}

} // namespace

int FindFileNameStart(const char* path)
{
    if (!path)
        return 0;
    int start = 0;
    int i = 0;
    for (; path[i]; ++i) {
        char c = path[i];
        if (IsSeparator(c))
            start = i + 1;
        else if (c == '.' && (path[i + 1] == '.' || path[i + 1] == '\\' || path[i + 1] == '/'))
            start = i + 1;
    }
    return start == i ? 0 : start;
}

std::unique_ptr<char[]> ReplaceExtension(const char* path, const char* ext)
{
    if (!path || !ext || std::strlen(ext) > 3)
        return nullptr;
    size_t length = std::strlen(path);
    long dot = FindShortExtensionDot(path, length);
    if (dot < 0)
        return nullptr;
    std::string result(path, static_cast<size_t>(dot) + 1);
    result += ext;
    return ToArray(result.c_str(), result.size());
}

std::string ReplaceExtensionStr(const char* path, const char* ext)
{
    auto result = ReplaceExtension(path, ext);
    return result ? std::string(result.get()) : std::string();
}

std::unique_ptr<char[]> ExtractFileTitle(const char* path)
{
    if (!path)
        return nullptr;
    long length = static_cast<long>(std::strlen(path));
    long start = FindFileNameStart(path);
    long end = length;
    // A dot as the very first character does not start an extension.
    for (long i = length - 1; i > 0; --i) {
        if (path[i] == '.') {
            end = i;
            break;
        }
    }
    if (end - start <= 0)
        return nullptr;
    return ToArray(path + start, static_cast<size_t>(end - start));
}

std::string ExtractFileTitleStr(const char* path)
{
    auto result = ExtractFileTitle(path);
    return result ? std::string(result.get()) : std::string();
}

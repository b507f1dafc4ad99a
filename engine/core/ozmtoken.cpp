#include "engine/core/ozmtoken.h"

#include <cstring>
#include <utility>

namespace {

bool IsLeadingJunk(char c)
{
    return c == ' ' || c == '"' || c == '&';
}

bool IsTrailingJunk(char c)
{
    return std::strchr("][=,;\"} ", c) != nullptr && c != '\0';
}

} // namespace

int32_t ozmToken::ByteSum(const char* text)
{
    // Unsigned arithmetic: the sum wraps like the 32-bit field it is, without overflow.
    uint32_t sum = 0;
    for (const char* p = text; p && *p; ++p)
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*p)));
    return static_cast<int32_t>(sum);
}

void ozmToken::Clear()
{
    text_.clear();
    hasText_ = false;
    byteSum_ = 0;
}

void ozmToken::Set(const char* source)
{
    if (hasText_ && source == text_.c_str())
        return;
    if (!source) {
        Clear();
        return;
    }

    size_t start = 0;
    while (source[start] && IsLeadingJunk(source[start]))
        ++start;
    size_t end = std::strlen(source);
    while (end > start && IsTrailingJunk(source[end - 1]))
        --end;

    // Built aside first: source may point into the old text.
    std::string text = end > start ? std::string(source + start, end - start) : std::string("NULL");
    byteSum_ = end > start ? ByteSum(text.c_str()) : 0;
    text_ = std::move(text);
    hasText_ = true;
}

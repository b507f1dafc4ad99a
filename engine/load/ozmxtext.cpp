#include "engine/load/ozmxtext.h"

#include "engine/load/ozmxmodel.h"

#include <charconv>
#include <cstring>

namespace {

bool IsSpace(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

bool EndsWord(char c)
{
    return IsSpace(c) || c == '{' || c == '}' || c == ';' || c == ',' || c == '<' || c == '>' || c == '"';
}

bool StartsNumber(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

// The whole word as a number, or false.
bool ParseNumber(std::string_view word, double& value, bool& isInteger)
{
    const char* first = word.data();
    const char* last = word.data() + word.size();
    if (first < last && *first == '+')
        ++first; // from_chars takes no plus sign
    if (first == last)
        return false;
    isInteger = word.find_first_of(".eE") == std::string_view::npos;
    if (isInteger) {
        long long n = 0;
        auto r = std::from_chars(first, last, n);
        if (r.ec == std::errc() && r.ptr == last) {
            value = static_cast<double>(n);
            return true;
        }
        // Too large for an integer: still a number.
        isInteger = false;
    }
    // Floats are read as floats, so a value written from a float reads back to the same bits.
    float f = 0.0f;
    auto r = std::from_chars(first, last, f);
    if (r.ptr != last || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
        return false;
    value = f;
    return true;
}

} // namespace

ozmXTextSource::ozmXTextSource(const uint8_t* data, size_t size)
    : cursor_(reinterpret_cast<const char*>(data)), end_(reinterpret_cast<const char*>(data) + size)
{
    if (size >= 4 && std::memcmp(cursor_, "xof ", 4) == 0) {
        while (cursor_ < end_ && *cursor_ != '\n' && *cursor_ != '\r')
            ++cursor_;
    }
}

ozmXToken ozmXTextSource::Finish(ozmXToken::Kind kind)
{
    stopped_ = true;
    stopKind_ = kind;
    ozmXToken t;
    t.kind = kind;
    return t;
}

size_t ozmXTextSource::MaxNumbersLeft() const
{
    // A number takes at least one character and one separator, but the last may go without.
    return static_cast<size_t>(end_ - cursor_) / 2 + 1;
}

ozmXToken ozmXTextSource::Next()
{
    if (stopped_)
        return Finish(stopKind_);
    for (;;) {
        while (cursor_ < end_ && IsSpace(*cursor_))
            ++cursor_;
        if (cursor_ >= end_)
            return Finish(ozmXToken::End);
        char c = *cursor_;
        if (c == '#' || (c == '/' && end_ - cursor_ > 1 && cursor_[1] == '/')) {
            while (cursor_ < end_ && *cursor_ != '\n' && *cursor_ != '\r')
                ++cursor_;
            continue;
        }
        if (c == ';' || c == ',') {
            ++cursor_;
            continue;
        }
        if (c == '<') {
            const void* close = std::memchr(cursor_, '>', static_cast<size_t>(end_ - cursor_));
            if (!close)
                return Finish(ozmXToken::Bad);
            cursor_ = static_cast<const char*>(close) + 1;
            continue;
        }
        ozmXToken t;
        if (c == '{' || c == '}') {
            ++cursor_;
            t.kind = c == '{' ? ozmXToken::Open : ozmXToken::Close;
            return t;
        }
        if (c == '"') {
            const char* start = cursor_ + 1;
            const void* close = std::memchr(start, '"', static_cast<size_t>(end_ - start));
            if (!close)
                return Finish(ozmXToken::Bad);
            const char* stop = static_cast<const char*>(close);
            if (static_cast<size_t>(stop - start) > kXMaxNameLength)
                return Finish(ozmXToken::Bad);
            t.kind = ozmXToken::String;
            t.text = std::string_view(start, static_cast<size_t>(stop - start));
            cursor_ = stop + 1;
            return t;
        }
        if (c == '>')
            return Finish(ozmXToken::Bad);
        const char* start = cursor_;
        while (cursor_ < end_ && !EndsWord(*cursor_))
            ++cursor_;
        if (static_cast<size_t>(cursor_ - start) > kXMaxNameLength)
            return Finish(ozmXToken::Bad);
        t.text = std::string_view(start, static_cast<size_t>(cursor_ - start));
        t.kind = StartsNumber(c) && ParseNumber(t.text, t.number, t.isInteger) ? ozmXToken::Number
                                                                               : ozmXToken::Name;
        return t;
    }
}

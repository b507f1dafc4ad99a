/*
 * Splits the text encoding into tokens with a cursor over the caller's bytes. Next skips white
 * space, comments, separators and <...> spans, and returns braces, strings, and words classified
 * as numbers or names. An unclosed span or string, a stray '>' or an overlong word ends the
 * stream, and Finish latches that kind. NextFloats and NextIntegers read number words straight
 * into arrays through NumberAhead, moving the cursor only past accepted words, so Next resumes at
 * the first refused one.
 */
#include "engine/load/ozmxtext.h"

#include "engine/load/ozmxmodel.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <type_traits>

namespace {

// Character classes, looked up once per character.
enum : uint8_t { kSpace = 1, kEndsWord = 2, kDigit = 4 };

// Bytes 0 to 32 are space and end a word; the punctuation only ends a word. Every other byte, '-',
// '.' and bytes above 127 included, continues a word.
constexpr auto kClasses = [] {
    std::array<uint8_t, 256> classes{};
    for (int c = 0; c <= 32; ++c)
        classes[c] = kSpace | kEndsWord;
    for (unsigned char c : {'{', '}', ';', ',', '<', '>', '"'})
        classes[c] = kEndsWord;
    for (int c = '0'; c <= '9'; ++c)
        classes[c] = kDigit;
    return classes;
}();

bool Is(char c, uint8_t cls)
{
    return (kClasses[static_cast<unsigned char>(c)] & cls) != 0;
}

bool IsSpace(char c)
{
    return Is(c, kSpace);
}

bool EndsWord(char c)
{
    return Is(c, kEndsWord);
}

bool StartsNumber(char c)
{
    return Is(c, kDigit) || c == '-' || c == '+' || c == '.';
}

// Reads the digits from first, at most 18 (they cannot overflow), into n; returns where they stop.
const char* ReadDigits(const char* first, const char* last, uint64_t& n)
{
    n = 0;
    const char* c = first;
    // Eighteen decimal digits stay below 10^18, well inside uint64_t; a 19-digit word stops early
    // here, so callers fall back to from_chars.
    for (last = first + std::min<ptrdiff_t>(last - first, 18); c < last && Is(*c, kDigit); ++c)
        n = n * 10 + static_cast<uint64_t>(*c - '0');
    return c;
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
    // Plain digits (counts and indices, mostly) are read here.
    uint64_t digits = 0;
    // "42" is consumed whole and gives the integer 42; "3.5" stops at '.', and "-7" at once, so
    // both go on below.
    if (ReadDigits(first, last, digits) == last) {
        isInteger = true;
        value = static_cast<double>(digits);
        return true;
    }
    isInteger = true;
    for (const char* c = first; c < last && isInteger; ++c)
        isInteger = *c != '.' && *c != 'e' && *c != 'E';
    // Without '.', 'e' or 'E', a 64-bit integer is tried first: "-7" gives -7. A 20-digit word
    // overflows and is read as a float instead.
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
    // The whole word must be consumed. A word like "1e99", out of float range, still counts as a
    // number, so Next makes it a number token.
    if (r.ptr != last || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
        return false;
    value = f;
    return true;
}

} // namespace

ozmXTextSource::ozmXTextSource(const uint8_t* data, size_t size)
    : cursor_(reinterpret_cast<const char*>(data)), end_(reinterpret_cast<const char*>(data) + size)
{
    // Only the first line is passed over, up to the first CR or LF; the header's contents are not
    // checked here.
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

// With 7 bytes left, at most 7 / 2 + 1 = 4 numbers fit, as in "1,2,3,4".
size_t ozmXTextSource::MaxNumbersLeft() const
{
    // A number takes at least one character and one separator, but the last may go without.
    return static_cast<size_t>(end_ - cursor_) / 2 + 1;
}

const char* ozmXTextSource::NumberAhead(double& value, bool& isInteger)
{
    if (stopped_)
        return nullptr;
    while (cursor_ < end_ && (IsSpace(*cursor_) || *cursor_ == ';' || *cursor_ == ','))
        ++cursor_; // as Next passes them over
    if (cursor_ >= end_ || !StartsNumber(*cursor_))
        return nullptr;
    // Plain digits are read as they are scanned, as ParseNumber would read them.
    uint64_t digits = 0;
    const char* stop = ReadDigits(cursor_, end_, digits);
    // The fast path needs one or more digits ending exactly at a word end: "12;" takes it, while
    // "12.5" scans the whole word and parses it.
    if (stop > cursor_ && (stop == end_ || EndsWord(*stop))) {
        value = static_cast<double>(digits);
        isInteger = true;
        return stop;
    }
    while (stop < end_ && !EndsWord(*stop))
        ++stop;
    // An overlong word, or one that is not wholly a number, returns null with the cursor unmoved,
    // so Next reports it as Bad or a name.
    if (static_cast<size_t>(stop - cursor_) > kXMaxNameLength ||
        !ParseNumber(std::string_view(cursor_, static_cast<size_t>(stop - cursor_)), value, isInteger))
        return nullptr;
    return stop;
}

template <typename T> size_t ozmXTextSource::NextNumbers(T* out, size_t count)
{
    size_t i = 0;
    double value = 0.0;
    bool isInteger = false;
    for (; i < count; ++i) {
        const char* stop = NumberAhead(value, isInteger);
        // What the parser would refuse is left to Next, and so to the parser.
        if (!stop || (std::is_integral_v<T> && (!isInteger || value < 0.0 || value > 4294967295.0)))
            break;
        out[i] = static_cast<T>(value);
        // The cursor moves only after a value is stored, so a refused word is still there for
        // Next.
        cursor_ = stop;
    }
    return i;
}

size_t ozmXTextSource::NextFloats(float* out, size_t count)
{
    return NextNumbers(out, count);
}

size_t ozmXTextSource::NextIntegers(uint32_t* out, size_t count)
{
    return NextNumbers(out, count);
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
        // '#' or "//" skips to the line end; a lone '/' falls through and starts a word.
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
            // A '<' skips through the next '>', whatever lies between; with no '>' left the stream
            // ends as Bad.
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
        // Only words starting with a digit, sign or '.' are tried as numbers: "-x" and "." become
        // names, and text keeps the spelling either way.
        t.kind = StartsNumber(c) && ParseNumber(t.text, t.number, t.isInteger) ? ozmXToken::Number
                                                                               : ozmXToken::Name;
        return t;
    }
}

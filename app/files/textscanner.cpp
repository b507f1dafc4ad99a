/*
 * Converts data-file text with std::from_chars and std::to_chars, which ignore the locale.
 * TextScanner only borrows its text as a view, so the text must outlive it. Each read skips
 * whitespace, converts from pos_ and moves pos_ only on success; Fail sets the flag that makes
 * every later read return false at once. TextWriter only appends to its own string.
 */
#include "app/files/textscanner.h"

#include <charconv>
#include <cmath>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

void TextScanner::SkipSpace()
{
    while (pos_ < text_.size() && IsSpace(text_[pos_]))
        ++pos_;
}

bool TextScanner::ReadInt(int32_t& value)
{
    if (failed_)
        return false;
    SkipSpace();
    size_t start = pos_;
    bool negative = false;
    if (start < text_.size() && (text_[start] == '+' || text_[start] == '-')) {
        negative = text_[start] == '-';
        ++start;
    }
    // Parse the magnitude as a wider value so that "-2147483648" converts.
    int64_t magnitude = 0;
    const char* first = text_.data() + start;
    const char* last = text_.data() + text_.size();
    auto [end, ec] = std::from_chars(first, last, magnitude);
    // from_chars takes a leading '-' itself, so "--5" arrives here as magnitude -5 and fails.
    // "2147483648" passes here but fails the range test below, while "-2147483648" gives exactly
    // INT32_MIN.
    if (ec != std::errc() || magnitude < 0)
        return Fail();
    int64_t v = negative ? -magnitude : magnitude;
    if (v < INT32_MIN || v > INT32_MAX)
        return Fail();
    value = static_cast<int32_t>(v);
    pos_ = static_cast<size_t>(end - text_.data());
    return true;
}

bool TextScanner::ReadFloat(float& value)
{
    if (failed_)
        return false;
    SkipSpace();
    size_t start = pos_;
    if (start < text_.size() && text_[start] == '+')
        ++start;
    // from_chars would take "inf", "nan" and hexadecimal forms; data files hold decimals.
    if (start < text_.size() && text_[start] == '-')
        ++start;
    // The first character after the signs must be a digit or '.', which turns away "inf" and "nan"
    // before from_chars can take them.
    if (start >= text_.size() || !((text_[start] >= '0' && text_[start] <= '9') || text_[start] == '.'))
        return Fail();
    // Only '+' is skipped, because from_chars accepts '-' but not '+'.
    start = pos_ + (text_[pos_] == '+' ? 1 : 0);
    float v = 0.0f;
    auto [end, ec] =
        std::from_chars(text_.data() + start, text_.data() + text_.size(), v, std::chars_format::general);
    if (ec != std::errc() || !std::isfinite(v))
        return Fail();
    value = v;
    pos_ = static_cast<size_t>(end - text_.data());
    return true;
}

bool TextScanner::ReadWord(std::string& word)
{
    if (failed_)
        return false;
    SkipSpace();
    size_t start = pos_;
    while (pos_ < text_.size() && !IsSpace(text_[pos_]))
        ++pos_;
    if (pos_ == start || pos_ - start > kMaxWordLength)
        return Fail();
    word.assign(text_.substr(start, pos_ - start));
    return true;
}

TextWriter& TextWriter::Int(int32_t value)
{
    char buffer[16];
    // Sixteen characters hold any int32_t, the longest being "-2147483648", so the conversion
    // cannot run out of room.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    text_.append(buffer, end);
    return *this;
}

TextWriter& TextWriter::Fixed(double value, int decimals)
{
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // When the digits do not fit the buffer, as with very many decimals, "0" is written instead.
    if (ec != std::errc())
        text_ += "0";
    else
        text_.append(buffer, end);
    return *this;
}

TextWriter& TextWriter::Text(std::string_view text)
{
    text_.append(text);
    return *this;
}

bool NameReachesPath(std::string_view name)
{
    // Any "..", not only a whole path step, counts: "a..b" matches too.
    return name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
           name.find("..") != std::string_view::npos;
}

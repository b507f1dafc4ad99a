// Reading and writing the plain-text data files (take files, catalogues).
//
// TextScanner reads whitespace-separated values the way formatted input does ("%d", "%f",
// "%s"), but always in the C locale, with '\r' counted as whitespace (so CRLF files read like
// LF files), with bounded words, and with a sticky failure: after the first value that does
// not convert, every further read fails too, so a reader stops there.
//
// TextWriter builds the text of a file with "%d"- and "%.6f"-style numbers, also always in
// the C locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The longest word a data file may hold (what a 256-character buffer takes).
constexpr size_t kMaxWordLength = 255;

class TextScanner {
public:
    explicit TextScanner(std::string_view text) : text_(text) {}

    bool ReadInt(int32_t& value);
    // Accepts finite decimal numbers only.
    bool ReadFloat(float& value);
    // A word longer than kMaxWordLength fails (and so ends the reading).
    bool ReadWord(std::string& word);

    bool Failed() const { return failed_; }

private:
    void SkipSpace();
    bool Fail()
    {
        failed_ = true;
        return false;
    }

    std::string_view text_;
    size_t pos_ = 0;
    bool failed_ = false;
};

class TextWriter {
public:
    TextWriter& Int(int32_t value);
    // Fixed notation with the given number of decimals ("%f" is 6).
    TextWriter& Fixed(double value, int decimals = 6);
    TextWriter& Text(std::string_view text);

    const std::string& Str() const { return text_; }

private:
    std::string text_;
};

// True when the name holds '/', '\' or "..": such a name must never reach a path.
bool NameReachesPath(std::string_view name);

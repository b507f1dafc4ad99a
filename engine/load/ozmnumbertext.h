// Numbers written into the text files (engine model text, .X text), the same on every machine.
//
// The C library's formatting follows the process locale and writes "1,5" under a decimal-comma
// locale, which no reader takes back; these never look at the locale.
#pragma once

#include <charconv>
#include <string>

// A float with nine significant digits, as "%.9g" writes it in the C locale: enough for the
// same float to read back bit for bit.
inline std::string ozmFloatText(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::general, 9);
    return std::string(buffer, result.ptr);
}

// Test helper: a stretch of a test run under a locale that writes decimal commas ("1,5"), as a
// user's desktop may set one. The C and C++ global locales are both switched, and both restored
// when the guard ends.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <locale>
#include <string>

namespace zmtest {

class CommaLocale {
public:
    CommaLocale() : savedC_(std::setlocale(LC_ALL, nullptr)), savedCpp_(std::locale())
    {
        for (const char* name :
             {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"}) {
            if (!std::setlocale(LC_ALL, name))
                continue;
            if (std::strcmp(std::localeconv()->decimal_point, ",") != 0)
                continue;
            try {
                std::locale::global(std::locale(name));
            } catch (const std::runtime_error&) {
                continue;
            }
            name_ = name;
            return;
        }
        std::setlocale(LC_ALL, savedC_.c_str());
    }
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, savedC_.c_str());
        std::locale::global(savedCpp_);
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool Active() const { return !name_.empty(); }
    const std::string& Name() const { return name_; }

private:
    std::string savedC_;
    std::locale savedCpp_;
    std::string name_;
};

} // namespace zmtest

// Skips the test when the machine has no comma-decimal locale to run it under.
#define ZMTEST_NEED_COMMA_LOCALE(guard)                                                                      \
    do {                                                                                                     \
        if (!(guard).Active())                                                                               \
            GTEST_SKIP() << "no comma-decimal locale (de_DE.UTF-8) here; scripts/install-deps.sh makes one"; \
    } while (0)

// A record or list-node name, cleaned of the punctuation that surrounds names in model files.
//
// A token owns its text or holds none. Its byte sum (the sum of the text's characters taken as
// signed bytes) lets lookups reject most names before comparing text. "NULL" is the text of a
// name that is empty after cleaning; it stands for "no reference" in the model formats.
#pragma once

#include <cstdint>
#include <string>

class ozmToken {
public:
    ozmToken() = default;
    explicit ozmToken(const char* source) { Set(source); }

    // Takes the name from source: leading spaces, double quotes and ampersands and trailing
    // brackets, '=', ',', ';', '"', '}' and spaces are dropped. A null source leaves the token
    // without text; a source with nothing left gives "NULL".
    void Set(const char* source);
    void Clear();

    // The text, or null when the token holds none.
    const char* GetText() const { return hasText_ ? text_.c_str() : nullptr; }
    int32_t GetByteSum() const { return byteSum_; }
    bool HasText() const { return hasText_; }

    // Sum of the characters of text as signed bytes.
    static int32_t ByteSum(const char* text);

private:
    std::string text_;
    int32_t byteSum_ = 0;
    bool hasText_ = false;
};

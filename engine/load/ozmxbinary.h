// Token source over the binary encoding of a .X file (header "xof 0303bin 0032").
//
// After the 16-byte header the file is a stream of tokens, each a little-endian u16 code and
// its data: 1 name (u32 length, characters), 2 string (u32 length, characters; the ';' or ','
// token that ends a string in the files is read as the next token), 3 integer (u32), 5 GUID
// (16 bytes), 6 integer list (u32 count, count x u32), 7 float list (u32 count, count x f32),
// 10 and 11 the braces, 12 to 20 punctuation, 31 "template" and 40 to 55 the template type
// keywords. Lists are handed out one number at a time, or in runs (NextFloats, NextIntegers).
// Only 32-bit floats are read: a header that says "0064" is refused, as are unknown codes and
// anything cut short.
#pragma once

#include "engine/load/ozmxtokens.h"

#include <cstdint>

// Token codes of the binary encoding.
enum : uint16_t {
    kXTokenName = 1,
    kXTokenString = 2,
    kXTokenInteger = 3,
    kXTokenGuid = 5,
    kXTokenIntegerList = 6,
    kXTokenFloatList = 7,
    kXTokenOpenBrace = 10,
    kXTokenCloseBrace = 11,
    kXTokenFirstPunctuation = 12, // ( ) [ ] < > . , ;
    kXTokenSemicolon = 20,
    kXTokenLastPunctuation = 20,
    kXTokenTemplate = 31,
    kXTokenFirstKeyword = 40, // WORD DWORD FLOAT ... array ...
    kXTokenLastKeyword = 55,
};

class ozmXBinarySource : public ozmXTokenSource {
public:
    ozmXBinarySource(const uint8_t* data, size_t size);
    ozmXToken Next() override;
    size_t MaxNumbersLeft() const override;
    size_t NextFloats(float* out, size_t count) override;
    size_t NextIntegers(uint32_t* out, size_t count) override;

private:
    // How many of count numbers the current list can give as the type asked for.
    size_t ListRun(bool isFloat, size_t count) const;
    bool ReadU32(uint32_t& value);
    bool ReadU16(uint16_t& value);
    ozmXToken Stop(ozmXToken::Kind kind);
    const uint8_t* cursor_;
    const uint8_t* end_;
    uint32_t listLeft_ = 0; // numbers still to hand out of the current list
    bool listIsFloat_ = false;
    bool stopped_ = false;
    ozmXToken::Kind stopKind_ = ozmXToken::End;
};

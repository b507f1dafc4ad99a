// Token source over the text encoding of a .X file (header "xof 0303txt 0032").
//
// Words are runs of characters other than white space and { } ; , < > "; a word that reads
// wholly as a number is a number, any other word a name. '#' and "//" start comments to the end
// of the line. "<...>" GUIDs and the separators are dropped. Quoted strings are taken as
// written (no escapes), up to kXMaxNameLength characters, as are words.
#pragma once

#include "engine/load/ozmxtokens.h"

#include <cstdint>

class ozmXTextSource : public ozmXTokenSource {
public:
    // The header line, when the data begins with "xof ", is passed over.
    ozmXTextSource(const uint8_t* data, size_t size);
    ozmXToken Next() override;
    size_t MaxNumbersLeft() const override;
    // Numbers word by word up to the first word that is not one (or not an integer the
    // parser takes), without making tokens.
    size_t NextFloats(float* out, size_t count) override;
    size_t NextIntegers(uint32_t* out, size_t count) override;

private:
    ozmXToken Finish(ozmXToken::Kind kind);
    // Passes over white space and separators; when a number word follows, its value and its
    // end (the cursor stays at its start), else null.
    const char* NumberAhead(double& value, bool& isInteger);
    // Floats, or integers from 0 to 4294967295, up to the first word that is not one.
    template <typename T> size_t NextNumbers(T* out, size_t count);
    const char* cursor_;
    const char* end_;
    bool stopped_ = false;
    ozmXToken::Kind stopKind_ = ozmXToken::End;
};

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

private:
    ozmXToken Finish(ozmXToken::Kind kind);
    const char* cursor_;
    const char* end_;
    bool stopped_ = false;
    ozmXToken::Kind stopKind_ = ozmXToken::End;
};

// The token stream shared by the .X readers.
//
// Both encodings of a .X file come down to the same few tokens: names (object keywords and
// object names), numbers, strings, and the braces that open and close objects. A token source
// turns one encoding into that stream; the object parser (ozmxparser) reads the model from it.
// Separators (',' ';' and the binary punctuation) and GUIDs carry nothing the engine uses and
// are dropped by the sources. A source reads a caller's block in place; the block must
// outlive it, and so must every text a token points into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct ozmXToken {
    enum Kind {
        End,    // the data ended
        Bad,    // the data cannot be a .X file here (the read fails)
        Name,   // a keyword or an object name
        Number, // number holds the value
        String, // a quoted string (text without the quotes)
        Open,
        Close,
    };
    Kind kind = End;
    std::string_view text; // names and strings; for text numbers their spelling
    double number = 0.0;
    bool isInteger = false; // the number was written without fraction or exponent
};

class ozmXTokenSource {
public:
    virtual ~ozmXTokenSource() = default;
    // The next token; once End or Bad, always the same.
    virtual ozmXToken Next() = 0;
    // An upper bound of the numbers left in the data, for checking counts before anything is
    // reserved for them.
    virtual size_t MaxNumbersLeft() const = 0;

    // Runs of numbers without a token each (the meshes' long lists): up to count of the numbers
    // Next would give next, each as the parser takes it from its token (a float; an integer
    // from 0 to 4294967295), into out. Returns how many were read, stopping before anything
    // else (read that with Next). A source may stop early, as the binary one does at the end of
    // a list; these read none.
    virtual size_t NextFloats(float* out, size_t count)
    {
        (void)out, (void)count;
        return 0;
    }
    virtual size_t NextIntegers(uint32_t* out, size_t count)
    {
        (void)out, (void)count;
        return 0;
    }
};

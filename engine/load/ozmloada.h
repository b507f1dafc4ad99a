// The text form of the engine's model format.
//
// The file is read line by line (ozmFileReader::ReadLine): the first line is skipped, every
// further line either begins a record (its start matches a keyword, tested in a fixed order so
// that longer keywords win over their prefixes) or is ignored. A record's name is the rest of
// its keyword line as a token; the lines its reader takes after it are fixed per keyword.
// Numbers are read by two small scanners that carry on to the following lines by themselves
// and report a line "};" as the end of a list.
//
// The reader fills the record tables and builds nothing else. It holds no state beyond one
// read; a failed record fails the whole read and leaves the tables to be cleared by the caller.
#pragma once
#include "engine/core/ozmfilereader.h"
#include "engine/load/ozmloadrecords.h"

#include <string>

class ozmAsciiModelReader {
public:
    ozmAsciiModelReader(ozmFileReader& file, ozmLoadRecords& records) : file_(file), records_(records) {}

    // Reads the whole open file; true at "//END" or at the end of the file, false as soon as a
    // record fails.
    bool Read();

    // The number scanners over line, from pos. They return the position after the number, 0
    // for a list end line ("};", for integers also "},") met before any digit, and -1 when no
    // number was found within five further lines or the data ended.
    int ParseFloatToken(int pos, float& out);
    int ParseIntToken(int pos, int32_t& out);

    // The line scanned; tests put text here to drive the scanners.
    char line[kOzmLineSize] = {};

private:
    bool NextLine();
    // A number not yet begun at the end of its line goes on on the next one (a few at most):
    // -1 when there is none, 0 at the list's end, 1 with pos at the next line's first text.
    int ContinueOnNextLine(int& pos, int& lineChanges, bool integers);
    bool NameLine(std::string& name);
    bool CountLine(int32_t& count);
    bool FloatsLine(float* out, int n);
    bool Floats(float* out, int n);
    bool Int(int32_t& out);
    bool Count(int32_t& out);
    bool Bounded(int64_t count) const;
    std::string RecordName(int keywordLength) const;

    bool ReadObjectCount(int at);
    bool ReadVertexSetXS0(int at);
    bool ReadVertexSet(int at);
    bool ReadIndexList(int at, bool strip);
    bool ReadMaterial(int at, uint8_t kind);
    bool ReadMaterialGroup(int at);
    bool ReadNode(int at, int32_t kind);
    bool ReadSkinning(int at, uint8_t variant, bool formatted);
    bool ReadSkinRecord(ozmSkinRecord& record);
    bool ReadKeyList(int at, int kind);
    bool ReadMorphKeys(int at);
    bool ReadMorphing(int at, bool compressed);
    bool ReadClips();
    bool ReadCamera(int at, int32_t version);
    bool ReadLight(int at);
    bool ReadParticleSystem(int at);

    ozmFileReader& file_;
    ozmLoadRecords& records_;
    int pos_ = 0; // where the next number is sought in line
};

/*
 * Parses the text model format into records_. Read passes over the first line, then matches the
 * start of each later line against kKeywords and hands it to one Read* method. That method fetches
 * its further lines with NextLine and reads numbers with ParseFloatToken and ParseIntToken. Both
 * scan the shared buffer line from the shared cursor pos_ and can run on across up to five more
 * lines, so each Read* sets pos_ after fetching a line and must follow the file's layout exactly.
 * Counts are checked by Bounded against the unread bytes, and any failure returns false up through
 * Read, which stops there.
 */
#include "engine/load/ozmloada.h"

#include "engine/core/ozmerror.h"
#include "engine/core/ozmtoken.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A list end line: "};" (or "}," for integers) after leading spaces, then only blanks.
bool IsListEnd(const char* text, bool allowComma)
{
    // For example, "  };  " passes and, for integers, so does "},"; "};x" and "} ;" do not.
    while (*text == ' ')
        ++text;
    if (text[0] != '}' || !(text[1] == ';' || (allowComma && text[1] == ',')))
        return false;
    for (text += 2; *text; ++text)
        if (*text != ' ')
            return false;
    return true;
}

// Unlike IsListEnd, no leading spaces are allowed and anything after the two characters is
// ignored.
bool BeginsListEnd(const char* text)
{
    return text[0] == '}' && text[1] == ';';
}

std::string TokenText(const char* source)
{
    ozmToken token(source);
    std::string text = token.GetText();
    // The word NULL in the file stands for an empty name.
    return text == "NULL" ? std::string() : text;
}

// 10^e exactly for the range doubles hold exactly, else through pow.
double PowerOfTen(int e)
{
    static const double exact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Every power of ten up to 1e22 is exact in a double, so common decimals scale with one
    // rounding at most; beyond that range, pow is used.
    if (e >= 0 && e <= 22)
        return exact[e];
    return std::pow(10.0, e);
}

// How many further lines one number may begin on before the parse fails.
constexpr int kMaxLineChanges = 5;
constexpr int kExponentLimit = 400; // far past what a float holds either way

struct Keyword {
    const char* text;
    int id;
};

enum KeywordId {
    K_OBJECTS,
    K_CAMERA3,
    K_CAMERA2,
    K_CAMERA,
    K_LIGHT,
    K_GROUP,
    K_MATERIAL,
    K_MATERIAL_SHADER_ANM,
    K_MATERIAL_SHADER,
    K_WORDS,
    K_INDEX,
    K_VERTEX,
    K_XS0VERTEX,
    K_FSKIN2,
    K_FSKIN,
    K_SKIN2,
    K_SKIN,
    K_POS,
    K_POS_SPLINE,
    K_ROT,
    K_ROT_SPLINE,
    K_SCALE,
    K_SCALE_SPLINE,
    K_MORPHKEY,
    K_CMORPH,
    K_MORPH,
    K_XS0FRAME,
    K_XS1FRAME,
    K_NODE,
    K_ANIM,
    K_PARTICLES,
    K_END
};

// Matching order matters: every keyword stands before the keywords that are its prefixes.
const Keyword kKeywords[] = {
    {"objects_count", K_OBJECTS},
    {"camera3", K_CAMERA3},
    {"camera2", K_CAMERA2},
    {"camera", K_CAMERA},
    {"light", K_LIGHT},
    {"XS0AppliedMaterial", K_GROUP},
    {"materialgroup", K_GROUP},
    {"XS0Material", K_MATERIAL},
    {"material_shader_anm", K_MATERIAL_SHADER_ANM},
    {"material_shader", K_MATERIAL_SHADER},
    {"material", K_MATERIAL},
    {"WORDS", K_WORDS},
    {"WORD", K_INDEX},
    {"index", K_INDEX},
    {"vertex", K_VERTEX},
    {"XS0VERTEX0", K_XS0VERTEX},
    {"XS0VERTEX1", K_XS0VERTEX},
    {"XS0VERTEX2", K_XS0VERTEX},
    {"XS0VERTEX3", K_XS0VERTEX},
    {"XS0VERTEX4", K_XS0VERTEX},
    {"formated_skinning2", K_FSKIN2},
    {"formated_skinning", K_FSKIN},
    {"skinning2", K_SKIN2},
    {"skinning", K_SKIN},
    {"XS0PosKey", K_POS},
    {"poskey", K_POS},
    {"XS0PosSplineKey", K_POS_SPLINE},
    {"XS0RotKey", K_ROT},
    {"rotkey", K_ROT},
    {"XS0RotSplineKey", K_ROT_SPLINE},
    {"XS0SclKey", K_SCALE},
    {"sclkey", K_SCALE},
    {"XS0SclSplineKey", K_SCALE_SPLINE},
    {"XS0MorphKey", K_MORPHKEY},
    {"morphkey", K_MORPHKEY},
    {"compressed_morphing", K_CMORPH},
    {"morphing", K_MORPH},
    {"XS0Frame", K_XS0FRAME},
    {"XS1Frame", K_XS1FRAME},
    {"node", K_NODE},
    {"XS0Anim", K_ANIM},
    {"anim", K_ANIM},
    {"particle_system", K_PARTICLES},
    {"//END", K_END},
};

} // namespace

// Returns -1 once more than five line changes are used or no line is left, and 0 when the new line
// is a list end ("};", or "}," for integers). Otherwise it returns 1 with pos at the line's first
// non-space. The token parsers hand 0 and -1 straight up: 0 means the list ended, -1 means
// failure.
int ozmAsciiModelReader::ContinueOnNextLine(int& pos, int& lineChanges, bool integers)
{
    if (++lineChanges > kMaxLineChanges || !NextLine())
        return -1;
    pos = 0;
    while (line[pos] == ' ')
        ++pos;
    return IsListEnd(line + pos, integers) ? 0 : 1;
}

int ozmAsciiModelReader::ParseFloatToken(int pos, float& out)
{
    // Returns the position after the number, or the 0 or -1 described above. A '-' anywhere in the
    // token makes the value negative. Separators and 'f' end the number once a digit was seen, and
    // so does the end of the line, so "1.5f," and a "2" at a line's end both parse.
    bool digit = false, negative = false, fraction = false, exponentMark = false, exponentNegative = false;
    uint64_t mantissa = 0;
    int scale = 0;    // decimal places taken into the mantissa (negative: integer digits dropped)
    int exponent = 0; // clamped
    int lineChanges = 0;
    // Below 1e17 one more decimal digit still fits in 64 bits. Past it, further fraction digits
    // are dropped and integer digits only lower scale.
    constexpr uint64_t kMantissaLimit = 100000000000000000ull; // 1e17: room for one more digit

    for (;;) {
        char c = line[pos];
        // At the end of a line with no digit yet, the number is looked for on the next line.
        if (c == '\0') {
            if (digit)
                break;
            int next = ContinueOnNextLine(pos, lineChanges, false);
            if (next <= 0)
                return next;
            continue;
        }
        if (c == '-') {
            negative = true;
        } else if (IsDigit(c)) {
            int d = c - '0';
            digit = true;
            if (exponentMark) {
                // Clamped to kExponentLimit so a long digit run cannot overflow int.
                exponent = std::min(exponent * 10 + d, kExponentLimit);
            } else if (mantissa < kMantissaLimit) {
                mantissa = mantissa * 10 + static_cast<uint64_t>(d);
                scale += fraction ? 1 : 0;
            } else if (!fraction) {
                --scale; // an integer digit past what the mantissa keeps still counts
            }
        } else if (c == '.') {
            fraction = true;
        } else if (c == 'e' && digit && !exponentMark) {
            exponentMark = true;
            // The character after 'e' is read as the exponent's sign; '-' makes the exponent
            // negative.
            if (line[pos + 1] != '\0') {
                exponentNegative = line[pos + 1] == '-';
                ++pos;
            }
        } else if (c == 'e') {
            // before any digit: ignored
        } else if (c == ',' || c == ';' || c == ' ' || c == 'f') {
            // Before any digit these characters are passed over, which skips leading blanks and
            // commas.
            if (digit) {
                ++pos;
                break;
            }
        } else {
            // Any other character drops the digits gathered so far.
            mantissa = 0;
            scale = 0;
        }
        ++pos;
    }

    // "12.345" gives mantissa 12345 with scale 3, so power is -3 and the value is 12345 / 1000.
    // "1.5e-2" gives mantissa 15 with scale 1 and exponent 2 negated, so power is -3 and the value
    // is 0.015.
    int power = (exponentNegative ? -exponent : exponent) - scale;
    double value = static_cast<double>(mantissa);
    // Dividing by the exact power avoids the rounding that a factor such as 1e-3 would carry.
    if (power < 0)
        value /= PowerOfTen(-power);
    else
        value *= PowerOfTen(power);
    if (negative)
        value = -value;
    // The negated tests also send a NaN to FLT_MAX, so the result always fits a float.
    if (!(value <= FLT_MAX))
        value = FLT_MAX;
    if (!(value >= -FLT_MAX))
        value = -FLT_MAX;
    out = static_cast<float>(value);
    return pos;
}

// Same return rules as ParseFloatToken, with digits gathered in 32 bits. "0x1F" reads 0, switches
// to hex at the x while the value is still 0, then adds 1 and F to give 31; "-5" is 5 negated in
// two's complement.
int ozmAsciiModelReader::ParseIntToken(int pos, int32_t& out)
{
    bool digit = false, negative = false, hex = false;
    uint32_t value = 0; // wraps like the 32-bit field it fills
    int lineChanges = 0;

    for (;;) {
        char c = line[pos];
        if (c == '\0') {
            if (digit)
                break;
            int next = ContinueOnNextLine(pos, lineChanges, true);
            if (next <= 0)
                return next;
            continue;
        }
        int d = -1;
        if (IsDigit(c))
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;

        if (c == '-') {
            negative = true;
        } else if (d >= 0) {
            value = value * (hex ? 16u : 10u) + static_cast<uint32_t>(d);
            digit = true;
        } else if (c == 'x' && digit && value == 0) {
            // A second such x starts the hex number over at zero.
            if (hex)
                value = 0;
            hex = true;
        } else if (c == ',' || c == ';' || c == ' ') {
            // Unlike floats, 'f' is no separator here; in hex it is a digit.
            if (digit) {
                ++pos;
                break;
            }
        } else {
            // Any other character drops the value gathered so far.
            value = 0;
        }
        ++pos;
    }
    if (negative)
        value = 0u - value;
    out = static_cast<int32_t>(value);
    return pos;
}

bool ozmAsciiModelReader::NextLine()
{
    // A false from ReadLine passes up as failure; with the check below, kOzmLineSize - 2
    // characters is the longest line accepted.
    if (!file_.ReadLine(line))
        return false;
    // A line the buffer cut is not the line the file holds: refuse it.
    return std::strlen(line) < static_cast<size_t>(kOzmLineSize - 1);
}

// The whole next line is one name; "NULL" gives an empty string.
bool ozmAsciiModelReader::NameLine(std::string& name)
{
    if (!NextLine())
        return false;
    name = TokenText(line);
    return true;
}

bool ozmAsciiModelReader::Bounded(int64_t count) const
{
    // Every counted item takes at least one character of the data still unread.
    int64_t left = static_cast<int64_t>(file_.GetSize()) - file_.GetPosition() + kOzmLineSize;
    // The kOzmLineSize of slack covers the line already buffered: with 100 unread bytes, counts up
    // to 100 plus the line size pass, and negative counts fail.
    return count >= 0 && count <= left;
}

// pos_ moves only on success; a list end counts as failure here.
bool ozmAsciiModelReader::Int(int32_t& out)
{
    int next = ParseIntToken(pos_, out);
    if (next <= 0)
        return false;
    pos_ = next;
    return true;
}

bool ozmAsciiModelReader::Count(int32_t& out)
{
    return Int(out) && Bounded(out);
}

bool ozmAsciiModelReader::Floats(float* out, int n)
{
    for (int i = 0; i < n; ++i) {
        int next = ParseFloatToken(pos_, out[i]);
        if (next <= 0)
            return false;
        pos_ = next;
    }
    return true;
}

// The count stands at the start of its own line.
bool ozmAsciiModelReader::CountLine(int32_t& count)
{
    if (!NextLine())
        return false;
    pos_ = 0;
    return Count(count);
}

bool ozmAsciiModelReader::FloatsLine(float* out, int n)
{
    if (!NextLine())
        return false;
    pos_ = 0;
    return Floats(out, n);
}

std::string ozmAsciiModelReader::RecordName(int keywordLength) const
{
    // The name is the token that follows the keyword on the same line.
    return ozmToken(line + keywordLength).GetText();
}

bool ozmAsciiModelReader::Read()
{
    // The first line of the file is passed over; a file with one line or none reads as a success.
    if (!file_.ReadLine(line))
        return true;
    for (;;) {
        if (!file_.ReadLine(line))
            return true;
        // An overlong line fails the whole parse, while running out of lines above ends it with
        // success.
        if (std::strlen(line) >= static_cast<size_t>(kOzmLineSize - 1))
            return false;
        const Keyword* match = nullptr;
        for (const Keyword& k : kKeywords) {
            // The first table entry the line starts with wins; lines that match none are skipped.
            if (std::strncmp(line, k.text, std::strlen(k.text)) == 0) {
                match = &k;
                break;
            }
        }
        if (match && match->id == K_END)
            return true;
        if (match) {
            int at = static_cast<int>(std::strlen(match->text));
            bool ok = false;
            switch (match->id) {
            case K_OBJECTS:
                ok = ReadObjectCount(at);
                break;
            case K_CAMERA3:
                ok = ReadCamera(at, 3);
                break;
            case K_CAMERA2:
                ok = ReadCamera(at, 2);
                break;
            case K_CAMERA:
                ok = ReadCamera(at, 1);
                break;
            case K_LIGHT:
                ok = ReadLight(at);
                break;
            case K_GROUP:
                ok = ReadMaterialGroup(at);
                break;
            case K_MATERIAL:
                ok = ReadMaterial(at, OZM_MATERIAL_PLAIN);
                break;
            case K_MATERIAL_SHADER_ANM:
                ok = ReadMaterial(at, OZM_MATERIAL_SHADER_ANIM);
                break;
            case K_MATERIAL_SHADER:
                ok = ReadMaterial(at, OZM_MATERIAL_SHADER);
                break;
            case K_WORDS:
                ok = ReadIndexList(at, true);
                break;
            case K_INDEX:
                ok = ReadIndexList(at, false);
                break;
            case K_VERTEX:
                ok = ReadVertexSet(at);
                break;
            case K_XS0VERTEX:
                ok = ReadVertexSetXS0(at);
                break;
            case K_FSKIN2:
                ok = ReadSkinning(at, 1, true);
                break;
            case K_FSKIN:
                ok = ReadSkinning(at, 0, true);
                break;
            case K_SKIN2:
                ok = ReadSkinning(at, 1, false);
                break;
            case K_SKIN:
                ok = ReadSkinning(at, 0, false);
                break;
            case K_POS:
                ok = ReadKeyList(at, OZM_KEYS_POS);
                break;
            case K_POS_SPLINE:
                ok = ReadKeyList(at, OZM_KEYS_POS_SPLINE);
                break;
            case K_ROT:
                ok = ReadKeyList(at, OZM_KEYS_ROT);
                break;
            case K_ROT_SPLINE:
                ok = ReadKeyList(at, OZM_KEYS_ROT_SPLINE);
                break;
            case K_SCALE:
                ok = ReadKeyList(at, OZM_KEYS_SCALE);
                break;
            case K_SCALE_SPLINE:
                ok = ReadKeyList(at, OZM_KEYS_SCALE_SPLINE);
                break;
            case K_MORPHKEY:
                ok = ReadMorphKeys(at);
                break;
            case K_CMORPH:
                ok = ReadMorphing(at, true);
                break;
            case K_MORPH:
                ok = ReadMorphing(at, false);
                break;
            case K_XS0FRAME:
                ok = ReadNode(at, OZM_NODE_FRAME);
                break;
            case K_XS1FRAME:
                ok = ReadNode(at, OZM_NODE_FRAME_XS1);
                break;
            case K_NODE:
                ok = ReadNode(at, OZM_NODE_PLAIN);
                break;
            case K_ANIM:
                ok = ReadClips();
                break;
            case K_PARTICLES:
                ok = ReadParticleSystem(at);
                break;
            default:
                break;
            }
            if (!ok)
                return false;
        }
        // Every line that reaches here counts, matched or not, and progress follows the file
        // position.
        ++records_.recordsRead;
        records_.UpdateProgress(file_.GetPosition(), file_.GetSize());
        if (file_.IsEof())
            return true;
    }
}

bool ozmAsciiModelReader::ReadObjectCount(int at)
{
    int32_t count = 0;
    // The count stands right after the keyword on the same line and is not bounded.
    if (ParseIntToken(at, count) <= 0)
        return false;
    records_.recordsExpected = count;
    return true;
}

bool ozmAsciiModelReader::ReadVertexSetXS0(int at)
{
    // Indexed by the digit that ends the keyword, so "XS0VERTEX2" gives 0x203.
    static const uint32_t kFormats[] = {0x3, 0x103, 0x203, 0x403, 0x803};
    auto* set = ozmAddRecord(records_.vertexSets, RecordName(at).c_str());
    ozmVertexSetData& d = set->data;
    d.format = kFormats[line[at - 1] - '0'];
    const int stride = ozmVertexFloatCount(d.format);
    if (!NextLine())
        return false;
    // The line after the keyword is passed over: with pos_ at its end, the first value comes from
    // the following line.
    pos_ = static_cast<int>(std::strlen(line));
    float v[16]; // the widest vertex: 3 + 3 + 4 x 2 floats
    for (;;) {
        int next = ParseFloatToken(pos_, v[0]);
        // 0 means a list-end line came where a vertex would start.
        if (next == 0)
            break;
        if (next < 0)
            return false;
        pos_ = next;
        // Each ParseFloatToken call has its own five-line allowance, so a long list can cover many
        // lines.
        if (!Floats(v + 1, stride - 1))
            return false;
        d.values.insert(d.values.end(), v, v + stride);
        ++d.vertexCount;
    }
    return true;
}

bool ozmAsciiModelReader::ReadVertexSet(int at)
{
    uint32_t format = OZM_VF_POSITION;
    int p = at;
    bool nameFollows = false;
    // Options are "_n" for normals, "_c" for colours and "_1" to "_3" for texture sets, two
    // characters each, until "_ " introduces the name. "vertex_n_1_ box" gives position, normal
    // and the first texture set for the set "box"; other letters are passed over.
    while (line[p] == '_') {
        char option = line[p + 1];
        if (option == ' ') {
            p += 2;
            nameFollows = true;
            break;
        }
        if (option == 'n')
            format |= OZM_VF_NORMAL;
        else if (option == 'c')
            format |= OZM_VF_COLOR;
        else if (option >= '1' && option <= '3')
            format |= OZM_VF_TEX1 << (option - '1');
        if (option == '\0')
            break;
        p += 2;
    }
    // Without "_ ", one separator character is passed over before the name.
    if (!nameFollows && line[p] != '\0')
        ++p;

    auto* set = ozmAddRecord(records_.vertexSets, ozmToken(line + p).GetText());
    ozmVertexSetData& d = set->data;
    d.format = format;
    const int stride = ozmVertexFloatCount(format);
    const bool normals = (format & OZM_VF_NORMAL) != 0, colors = (format & OZM_VF_COLOR) != 0;
    if (!NextLine())
        return false;
    // A list that ends at once leaves the set with no vertices.
    if (BeginsListEnd(line))
        return true;
    float v[16]; // the widest vertex: 3 + 3 + 4 x 2 floats
    for (;;) {
        int spaces = 0;
        while (line[spaces] == ' ')
            ++spaces;
        // An indented '*' line ends the vertex rows and starts the per-bone lists below.
        if (spaces > 0 && line[spaces] == '*')
            break; // the per-bone vertex lists follow
        pos_ = 0;
        int next = ParseFloatToken(pos_, v[0]);
        if (next == 0)
            return true;
        if (next < 0)
            return false;
        pos_ = next;
        // Each row holds the position, then the normal if there is one, then the colour as an
        // integer, then the remaining floats of the vertex.
        if (!Floats(v + 1, 2 + (normals ? 3 : 0)))
            return false;
        if (colors) {
            int32_t color = 0;
            if (!Int(color))
                return false;
            d.colors.push_back(static_cast<uint32_t>(color));
        }
        if (!Floats(v + 3 + (normals ? 3 : 0), stride - 3 - (normals ? 3 : 0)))
            return false;
        d.values.insert(d.values.end(), v, v + stride);
        ++d.vertexCount;
        // One vertex per line: the next line is fetched before the check for the list end.
        if (!NextLine())
            return false;
        if (BeginsListEnd(line))
            return true;
    }

    int32_t bones = 0;
    // The bone count line follows the '*' line; with pos_ at its end, the lists start on the lines
    // after it.
    if (!CountLine(bones))
        return false;
    pos_ = static_cast<int>(std::strlen(line));
    d.boneLists.assign(static_cast<size_t>(bones), {});
    for (auto& list : d.boneLists) {
        int32_t n = 0;
        // Each list is a count followed by that many indices, read on from where the previous list
        // stopped.
        if (!Count(n))
            return false;
        for (int32_t i = 0; i < n; ++i) {
            int32_t index = 0;
            if (!Int(index))
                return false;
            list.push_back(index);
        }
    }
    return true;
}

bool ozmAsciiModelReader::ReadIndexList(int at, bool strip)
{
    auto* list = ozmAddRecord(records_.indexLists, RecordName(at).c_str());
    // "WORDS" records mark the list as a strip; "WORD" and "index" records do not.
    list->data.strip = strip;
    if (!NextLine())
        return false;
    // As with XS0 vertices, the line after the keyword is passed over.
    pos_ = static_cast<int>(std::strlen(line));
    for (;;) {
        int32_t index = 0;
        int next = ParseIntToken(pos_, index);
        if (next == 0)
            return true;
        if (next < 0)
            return false;
        pos_ = next;
        // Negative or hex values keep their 32-bit pattern.
        list->data.indices.push_back(static_cast<uint32_t>(index));
    }
}

bool ozmAsciiModelReader::ReadMaterial(int at, uint8_t kind)
{
    auto* m = ozmAddRecord(records_.materials, RecordName(at).c_str());
    m->kind = kind;
    // The line after the keyword is passed over. Then come one name line per texture slot, four
    // lines of four floats (diffuse, ambient, specular, emissive), and a line holding power and
    // factor.
    if (!NextLine())
        return false;
    for (auto& texture : m->textures)
        if (!NameLine(texture))
            return false;
    if (!FloatsLine(m->diffuse, 4) || !FloatsLine(m->ambient, 4) || !FloatsLine(m->specular, 4) ||
        !FloatsLine(m->emissive, 4))
        return false;
    float pf[2];
    if (!FloatsLine(pf, 2))
        return false;
    m->power = pf[0];
    m->factor = pf[1];
    if (kind == OZM_MATERIAL_SHADER_ANIM) {
        // Animated shaders continue on the power line: each channel gives a count and that many
        // value pairs.
        for (auto& channel : m->channels) {
            int32_t n = 0;
            if (!Count(n))
                return false;
            for (int32_t i = 0; i < n; ++i) {
                float tv[2];
                if (!Floats(tv, 2))
                    return false;
                channel.push_back({tv[0], tv[1]});
            }
        }
    }
    // Every shader kind ends with the effect's name line.
    if (kind != OZM_MATERIAL_PLAIN && !NameLine(m->effect))
        return false;
    return true;
}

bool ozmAsciiModelReader::ReadMaterialGroup(int at)
{
    auto* group = ozmAddRecord(records_.materialGroups, RecordName(at).c_str());
    // The line after the keyword is passed over before the entries.
    if (!NextLine())
        return false;
    for (;;) {
        if (!NextLine())
            return false;
        if (BeginsListEnd(line))
            return true;
        int32_t id = 0;
        int next = ParseIntToken(0, id);
        if (next <= 0)
            return false;
        // Each entry line is an id followed by a material name. The material must have been read
        // earlier in the file, or the group fails.
        std::string name = ozmToken(line + next).GetText();
        auto* material = records_.materials.Find(name.c_str(), false);
        if (!material)
            return false;
        group->data.entries.push_back({id, name});
        group->materials.push_back(material->payload);
    }
}

bool ozmAsciiModelReader::ReadNode(int at, int32_t kind)
{
    auto* node = ozmAddRecord(records_.nodes, RecordName(at).c_str());
    ozmNodeData& d = node->data;
    d.kind = kind;
    if (!NextLine())
        return false;
    // Frames carry a position line before the names; plain nodes do not.
    if (kind != OZM_NODE_PLAIN && !FloatsLine(d.position, 3))
        return false;
    if (!NameLine(d.materialGroup) || !NameLine(d.vertexSet) || !NameLine(d.indexList))
        return false;
    // XS1 frames have one more line after the index list name, which is passed over.
    if (kind == OZM_NODE_FRAME_XS1 && !NextLine())
        return false;
    if (!NameLine(d.skinning) || !NameLine(d.posKeys) || !NameLine(d.rotKeys) || !NameLine(d.scaleKeys) ||
        !NameLine(d.morphing) || !NameLine(d.parent) || !NameLine(d.child) || !NameLine(d.sister))
        return false;
    // Any nonzero result fails the node; a result of 60 is also reported as a missing skinning
    // reference.
    int missing = ozmLinkNodeRecord(records_, *node);
    if (missing == 60)
        OZM_REPORT(OZM_E_SKINNING_REFERENCE_NOT_FOUND, OZM_CRITICAL);
    return missing == 0;
}

bool ozmAsciiModelReader::ReadSkinRecord(ozmSkinRecord& record)
{
    int32_t bones = 0;
    // Layout: a bone count line, one bone name per line, and a vertex count line. From the line
    // after that, each vertex gives an influence count followed by that many pairs of bone index
    // and weight.
    if (!CountLine(bones))
        return false;
    for (int32_t i = 0; i < bones; ++i) {
        if (!NextLine())
            return false;
        record.boneNames.emplace_back(ozmToken(line).GetText());
    }
    if (!CountLine(record.vertexCount) || !NextLine())
        return false;
    pos_ = 0;
    for (int32_t v = 0; v < record.vertexCount; ++v) {
        int32_t k = 0;
        // The count is stored in 16 bits, so counts above 0xFFFF fail.
        if (!Count(k) || k > 0xFFFF)
            return false;
        record.influenceCounts.push_back(static_cast<uint16_t>(k));
        // maxInfluences keeps the largest count seen in this record.
        record.maxInfluences = std::max(record.maxInfluences, k);
        for (int32_t i = 0; i < k; ++i) {
            int32_t bone = 0;
            float weight = 0.0f;
            if (!Int(bone) || !Floats(&weight, 1))
                return false;
            record.boneIndices.push_back(bone);
            record.weights.push_back(weight);
        }
    }
    return true;
}

bool ozmAsciiModelReader::ReadSkinning(int at, uint8_t variant, bool formatted)
{
    auto* skinning = ozmAddRecord(records_.skinnings, RecordName(at).c_str());
    skinning->formatted = formatted;
    skinning->variant = variant;
    // Plain skinnings hold one record with part -1.
    if (!formatted) {
        return ReadSkinRecord(ozmAddSkinRecord(*skinning, -1));
    }
    int32_t count = 0;
    if (!NextLine())
        return false;
    pos_ = 0;
    if (!Int(count))
        return false;
    // A count below one gives an empty skinning and success; only positive counts are bounded.
    if (count < 1)
        return true;
    if (!Bounded(count))
        return false;
    for (int32_t r = 0; r < count; ++r) {
        int32_t part = 0;
        // Each record starts on a line whose leading integer is its part.
        if (!NextLine() || ParseIntToken(0, part) <= 0)
            return false;
        if (!ReadSkinRecord(ozmAddSkinRecord(*skinning, part)))
            return false;
    }
    return true;
}

bool ozmAsciiModelReader::ReadKeyList(int at, int kind)
{
    auto* list = ozmAddRecord(records_.keyLists[kind], RecordName(at).c_str());
    // Kinds from OZM_KEYS_POS_SPLINE up are splines with five more values. Kinds whose remainder
    // by 3 equals OZM_KEYS_ROT have four base values and the others three, so at most 9 fill v.
    const bool spline = kind >= OZM_KEYS_POS_SPLINE;
    const int base = kind % 3 == OZM_KEYS_ROT ? 4 : 3;
    const int values = base + (spline ? 5 : 0);
    ozmKeyThinner thinner(records_.keyStep);
    if (!NextLine())
        return false;
    // Reading starts on the line after the keyword.
    pos_ = 0;
    for (;;) {
        ozmKeyData key;
        int next = ParseFloatToken(pos_, key.time);
        if (next < 0)
            return false;
        // A list-end line does not stop the list: with pos_ at its end the scan moves on to the
        // next line, and only the end time below ends the list.
        if (next == 0) {
            pos_ = static_cast<int>(std::strlen(line)); // "};" is passed over
            continue;
        }
        pos_ = next;
        // An exact comparison with the end-marker time.
        if (key.time == kKeyListEndTime)
            return true;
        float v[9];
        if (!Floats(v, values))
            return false;
        std::copy(v, v + base, key.value);
        if (spline)
            std::copy(v + base, v + values, key.spline);
        // All values are read before the thinner decides, so the position in the line stays right
        // whether or not the key is kept.
        if (thinner.Keep(key.time))
            list->data.keys.push_back(key);
    }
}

bool ozmAsciiModelReader::ReadMorphKeys(int at)
{
    auto* list = ozmAddRecord(records_.keyLists[OZM_KEYS_MORPH], RecordName(at).c_str());
    ozmKeyThinner thinner(records_.keyStep);
    for (;;) {
        ozmKeyData key;
        if (!NextLine())
            return false;
        // One key per line: a time, then the target's name after it.
        int next = ParseFloatToken(0, key.time);
        if (next <= 0)
            return false;
        if (key.time == kKeyListEndTime)
            return true;
        key.target = TokenText(line + next);
        // If ozmAddMorphKey refuses the key, the list fails.
        if (!ozmAddMorphKey(records_, *list, key, thinner))
            return false;
    }
}

bool ozmAsciiModelReader::ReadMorphing(int at, bool compressed)
{
    auto* morph = ozmAddRecord(records_.morphings, RecordName(at).c_str());
    ozmMorphingData& d = morph->data;
    d.compressed = compressed;
    int32_t targets = 0;
    if (!CountLine(targets))
        return false;
    // One target name per line; each is looked up among the records as it is read.
    for (int32_t t = 0; t < targets; ++t) {
        std::string name;
        if (!NameLine(name))
            return false;
        d.targets.push_back(ozmToken(line).GetText());
        morph->targets.push_back(ozmFindMorphTargetRecord(records_, d.targets.back()));
    }
    int32_t channels = 0;
    if (!CountLine(channels))
        return false;
    // The channels start on the lines after the channel count line. Each gives a key time, a count
    // and that many pairs of index and weight.
    pos_ = static_cast<int>(std::strlen(line));
    for (int32_t c = 0; c < channels; ++c) {
        ozmMorphChannelData channel;
        int32_t n = 0;
        if (!Floats(&channel.key, 1) || !Count(n))
            return false;
        for (int32_t i = 0; i < n; ++i) {
            int32_t index = 0;
            float weight = 0.0f;
            if (!Int(index) || !Floats(&weight, 1))
                return false;
            channel.indices.push_back(index);
            channel.weights.push_back(weight);
        }
        d.channels.push_back(std::move(channel));
    }
    if (!compressed)
        return true;
    // Compressed morphs then give one shared length. Each target follows with a count m and m
    // integers, then two arrays of that shared length.
    if (!Count(d.compressedCount))
        return false;
    auto readInts = [&](std::vector<uint32_t>& out, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            int32_t value = 0;
            if (!Int(value))
                return false;
            out.push_back(static_cast<uint32_t>(value));
        }
        return true;
    };
    for (int32_t t = 0; t < targets; ++t) {
        ozmMorphArrays arrays;
        int32_t m = 0;
        if (!Count(m) || !readInts(arrays.first, m) || !readInts(arrays.second, d.compressedCount) ||
            !readInts(arrays.third, d.compressedCount))
            return false;
        d.arrays.push_back(std::move(arrays));
    }
    // Set only for compressed morphs.
    morph->flags[0] = morph->flags[1] = 1;
    return true;
}

bool ozmAsciiModelReader::ReadClips()
{
    // Four lines are fetched and the first clip is parsed from the fourth, so the three before it
    // are passed over; a list end or end of file among them fails.
    for (int i = 0; i < 4; ++i)
        if (!NextLine() || BeginsListEnd(line))
            return false;
    for (;;) {
        pos_ = 0;
        ozmAnimParams clip;
        int32_t flags = 0;
        float values[12];
        // Each clip is a flags integer followed by twelve floats, read from the start of the
        // current line onward.
        if (!Int(flags) || !Floats(values, 12))
            return false;
        clip.flags = static_cast<uint32_t>(flags);
        clip.rangeStart = values[0];
        clip.rangeEnd = values[1];
        clip.fps = values[2];
        clip.stopTime = values[3];
        std::copy(values + 4, values + 12, clip.unused);
        ozmAddClip(records_, clip);
        // Three lines are passed over and the fourth holds the next clip; a list end or end of
        // file among them ends the clips with success.
        for (int i = 0; i < 4; ++i) {
            if (!NextLine() || BeginsListEnd(line))
                return true;
        }
    }
}

bool ozmAsciiModelReader::ReadCamera(int at, int32_t version)
{
    auto* camera = ozmAddRecord(records_.cameras, RecordName(at).c_str());
    ++records_.cameraCount;
    camera->version = version;
    // The type stands at the start of the second line after the keyword.
    if (!NextLine() || !NextLine())
        return false;
    pos_ = 0;
    if (!Int(camera->type))
        return false;
    // Type 0 gives eye and target positions and a third, unused line of three floats. Types other
    // than 0 and 1 read no lines and go straight to the lens values.
    if (camera->type == 0) {
        float unused[3];
        if (!FloatsLine(camera->eye, 3) || !FloatsLine(camera->target, 3) || !FloatsLine(unused, 3))
            return false;
        camera->mode = 2;
    } else if (camera->type == 1) {
        std::string eye, target;
        if (!NameLine(eye) || !NameLine(target))
            return false;
        ozmSetCameraNodes(records_, *camera, eye, target);
        // The lens values stand on the lines after the names, never inside a name.
        pos_ = static_cast<int>(std::strlen(line));
    }
    // Version 2 and up add four lens values, read on from pos_.
    if (version >= 2) {
        float lens[4];
        if (!Floats(lens, 4))
            return false;
        camera->nearPlane = lens[0];
        camera->farPlane = lens[1];
        camera->fovA = lens[2];
        camera->fovB = lens[3];
    }
    if (version >= 3) {
        // Version 3 adds two tracks, each a count followed by that many value pairs.
        for (auto* track : {&camera->trackA, &camera->trackB}) {
            int32_t n = 0;
            if (!Count(n))
                return false;
            for (int32_t i = 0; i < n; ++i) {
                float tv[2];
                if (!Floats(tv, 2))
                    return false;
                track->push_back({tv[0], tv[1]});
            }
        }
    }
    return true;
}

bool ozmAsciiModelReader::ReadLight(int at)
{
    auto* light = ozmAddRecord(records_.lights, RecordName(at).c_str());
    ++records_.lightCount;
    // The type stands at the start of the second line after the keyword, followed by position,
    // direction and diffuse lines of three floats each.
    if (!NextLine() || !NextLine())
        return false;
    pos_ = 0;
    if (!Int(light->type))
        return false;
    if (!FloatsLine(light->position, 3) || !FloatsLine(light->direction, 3) || !FloatsLine(light->diffuse, 3))
        return false;
    float* singles[7] = {
        &light->attenuation[0], &light->attenuation[1], &light->attenuation[2], &light->theta, &light->phi,
        &light->extra[0],       &light->extra[1]};
    // Seven lines of one float each: three attenuation values, theta, phi and two extra values.
    for (float* value : singles)
        if (!FloatsLine(value, 1))
            return false;
    for (uint8_t& flag : light->flags) {
        int32_t value = 0;
        if (!NextLine())
            return false;
        pos_ = 0;
        if (!Int(value))
            return false;
        // Each flag line holds an integer; any nonzero value becomes 1.
        flag = value != 0;
    }
    // After the bulb texture name, one more line is passed over.
    return NameLine(light->bulbTexture) && NextLine();
}

bool ozmAsciiModelReader::ReadParticleSystem(int at)
{
    auto* particles = ozmAddRecord(records_.particles, RecordName(at).c_str());
    // The numbers start after the keyword line, so digits in the name are never taken.
    pos_ = static_cast<int>(std::strlen(line));
    // kOzmParticleLayout gives each parameter's slot: 'f' fills floats, 'b' stores an integer as 0
    // or 1, and anything else stores the integer as read.
    for (int i = 0; i < kOzmParticleParams; ++i) {
        char slot = kOzmParticleLayout[i];
        if (slot == 'f') {
            if (!Floats(&particles->floats[i], 1))
                return false;
        } else {
            int32_t value = 0;
            if (!Int(value))
                return false;
            particles->ints[i] = slot == 'b' ? (value != 0) : value;
        }
    }
    int32_t emitters = 0;
    // The emitter count follows the parameters, then one emitter name per line.
    if (!Count(emitters))
        return false;
    for (int32_t e = 0; e < emitters; ++e) {
        std::string name;
        if (!NameLine(name))
            return false;
        ozmAddEmitter(records_, *particles, name);
    }
    return true;
}

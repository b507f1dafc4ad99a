// What the .X readers refuse, and the reading rules that small files show best.
#include "engine/load/ozmxreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Passes the string's bytes and length only, so the reader must stop at the given size; size()
// leaves out the terminating NUL.
bool ReadText(const std::string& text, ozmXModel& model)
{
    return ReadXText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), model);
}

// The text header with 32-bit floats, which every text case starts with.
const std::string kHeader = "xof 0303txt 0032\n";

// One triangle, its material list given by list.
std::string TriangleFrame(const std::string& list)
{
    // Three vertices and one face (0, 1, 2). The given material list goes inside the mesh, just
    // before its closing brace.
    return kHeader + "Frame F {\n Mesh M {\n  3; 0;0;0;, 1;0;0;, 0;1;0;;\n  1; 3;0,1,2;;\n" + list +
           " }\n}\n";
}

struct BadText {
    const char* what;
    std::string text;
};

TEST(XMalformed, TextFilesThatFailCleanly)
{
    // Each case must fail and also leave the model with no frames and no animation set, so a
    // failed read hands back nothing half filled.
    const BadText cases[] = {
        {"empty file", ""},
        {"header only", kHeader},
        {"no frame, only other objects",
         kHeader + "Header { 1; 0; 1; }\nMaterial M { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }\n"},
        {"frame never closed",
         kHeader + "Frame F {\n FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n"},
        {"too few matrix values", kHeader + "Frame F { FrameTransformMatrix { 1,0,0,0;; } }\n"},
        {"face index beyond the vertices",
         kHeader + "Frame F { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; } }\n"},
        {"vertex count beyond the data", kHeader + "Frame F { Mesh { 4000000000; 0;0;0;; 0;; } }\n"},
        {"face index count beyond the data",
         kHeader + "Frame F { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 4000000000;0,1,2;; } }\n"},
        {"negative count", kHeader + "Frame F { Mesh { -3; 0;0;0;; 0;; } }\n"},
        {"fractional count", kHeader + "Frame F { Mesh { 1.5; 0;0;0;; 0;; } }\n"},
        {"material index beyond the materials",
         TriangleFrame("  MeshMaterialList { 1; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }\n")},
        {"fewer materials than the list counts",
         TriangleFrame("  MeshMaterialList { 2; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }\n")},
        {"material missing a value",
         TriangleFrame("  MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; } }\n")},
        {"skin vertex index beyond the vertices",
         TriangleFrame("  SkinWeights { \"F\"; 1; 3; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n")},
        {"normal face index beyond the normals",
         TriangleFrame("  MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; }\n")},
        {"string never closed",
         TriangleFrame("  SkinWeights { \"F; 1; 0; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n")},
        {"name longer than the line buffer", kHeader + "Frame " + std::string(3000, 'n') + " { }\n"},
        {"frames nested too deep", kHeader +
                                       [] {
                                           // One hundred nested frames closed by exactly one
                                           // hundred braces: the text is balanced, so only the
                                           // depth can make it fail. The next case is balanced
                                           // too: 102 opening and 102 closing braces.
                                           std::string s;
                                           for (int i = 0; i < 100; ++i)
                                               s += "Frame f {\n";
                                           return s + std::string(100, '}');
                                       }()},
        {"unknown object nested too deep",
         kHeader + "Frame F { Deep { " + std::string(100, '{') + std::string(101, '}') + " }\n"},
        {"GUID never closed", kHeader + "template T { <1234\n"},
        {"number that is not one",
         kHeader + "Frame F { FrameTransformMatrix { 1.#IND00,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }\n"},
        {"animation key count beyond the data",
         kHeader +
             "Frame F { }\nAnimationSet { Animation { { F } AnimationKey { 4; 900000000; 0; 16; } } }\n"},
    };
    // A fresh model per case, so the emptiness checks see only what this case's read left.
    for (const BadText& c : cases) {
        SCOPED_TRACE(c.what);
        ozmXModel model;
        EXPECT_FALSE(ReadText(c.text, model));
        EXPECT_TRUE(model.frames.empty());
        EXPECT_FALSE(model.hasAnimSet);
    }
}

// A binary token stream built by hand.
class Tokens {
public:
    // Every stream starts with the binary header for 32-bit floats. Cases that need another header
    // clear the bytes first.
    Tokens() { Raw("xof 0303bin 0032"); }
    // Appends bytes as they are, with no token code, so cases can add cut or stray data.
    Tokens& Raw(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // Little-endian: U16(0x0102) writes 02 then 01.
    Tokens& U16(uint16_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    // Also little-endian, low byte first.
    Tokens& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // A name token: code 1, a 32-bit length, then the characters with no terminator. Name("Frame")
    // is 2 + 4 + 5 = 11 bytes.
    Tokens& Name(const std::string& s) { return U16(1).U32(static_cast<uint32_t>(s.size())).Raw(s); }
    // Codes 10 and 11 are the opening and closing braces.
    Tokens& Open() { return U16(10); }
    Tokens& Close() { return U16(11); }
    // An integer list: code 6, the value count, then each value as 32 bits.
    Tokens& Ints(std::initializer_list<uint32_t> values)
    {
        U16(6).U32(static_cast<uint32_t>(values.size()));
        for (uint32_t v : values)
            U32(v);
        return *this;
    }
    // A float list: code 7, the count, then each float's bit pattern copied as 4 bytes, to match
    // the header's 32-bit floats.
    Tokens& Floats(const std::vector<float>& values)
    {
        U16(7).U32(static_cast<uint32_t>(values.size()));
        for (float v : values) {
            uint32_t bits = 0;
            std::memcpy(&bits, &v, 4);
            U32(bits);
        }
        return *this;
    }
    // Public, so cases can clear the header or cut the stream.
    std::vector<uint8_t> bytes;
};

bool ReadBinary(const Tokens& t, ozmXModel& model)
{
    return ReadXBinary(t.bytes.data(), t.bytes.size(), model);
}

TEST(XMalformed, BinarySkipsUnknownObjectsByTheirNesting)
{
    // An unknown object holding objects of its own, then a frame: the frame must be found.
    Tokens t;
    // Unknown { Inner { 1 2 Deeper { } } }: three opens and three closes. The reader must count
    // the nesting to land just after the outer close.
    t.Name("Unknown").Open().Name("Inner").Open().Ints({1, 2}).Name("Deeper").Open().Close().Close().Close();
    // A name token after the type name gives the frame its name.
    t.Name("Frame").Name("After").Open().Close();
    ozmXModel model;
    ASSERT_TRUE(ReadBinary(t, model));
    ASSERT_EQ(model.frames.size(), 1u);
    EXPECT_EQ(model.frames[0].name, "After");
}

TEST(XMalformed, BinaryFilesThatFailCleanly)
{
    struct Case {
        const char* what;
        Tokens tokens;
    };
    // Each stream is cut or wrong in one place. A count of 0x40000000 integers is 2^32 bytes,
    // which wraps to 0 in 32 bits. Code 3 needs a 4-byte integer but gets 2 bytes, and code 5 gets
    // 10 bytes where a GUID takes 16. One byte left at the end cannot make a 2-byte token code.
    // The mesh says 3 vertices but gives no floats.
    Case cases[] = {
        {"header only", Tokens()},
        {"64-bit floats",
         [] {
             Tokens t;
             t.bytes.clear();
             t.Raw("xof 0303bin 0064").Name("Frame").Name("F").Open().Close();
             return t;
         }()},
        {"name length beyond the data", Tokens().U16(1).U32(1000).Raw("Frame")},
        {"integer list count beyond the data",
         Tokens().Name("Frame").Open().U16(6).U32(0x40000000).U32(1).Close()},
        {"unknown token code", Tokens().Name("Frame").Open().U16(99).Close()},
        {"odd byte at the end", Tokens().Name("Frame").Open().Close().Raw("x")},
        {"integer cut short", Tokens().Name("Frame").Open().U16(3).Raw("ab")},
        {"GUID cut short", Tokens().Name("Frame").U16(5).Raw("0123456789")},
        {"mesh with too few vertices",
         Tokens().Name("Frame").Open().Name("Mesh").Open().Ints({3, 0, 0}).Close().Close()},
    };
    // Fresh model per case; a refused file must leave no frames.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ozmXModel model;
        EXPECT_FALSE(ReadBinary(c.tokens, model));
        EXPECT_TRUE(model.frames.empty());
    }
}

// Each face's index count is bounded by the data left, the first face's as every later one's.
TEST(XMalformed, ALaterFaceIndexCountBeyondTheDataFails)
{
    // The first face is valid and the second claims 4000000000 indices. The text and binary reads
    // must both refuse it from the data left.
    ozmXModel model;
    EXPECT_FALSE(ReadText(
        kHeader + "Frame F { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 2; 3;0,1,2;, 4000000000;0,1,2;; } }\n",
        model));
    Tokens t;
    // Vertex count 3, then nine floats for the three positions.
    t.Name("Frame").Open().Name("Mesh").Open().Ints({3}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
    // Two faces: 3;0,1,2 and then the oversized count, followed by only three indices.
    t.Ints({2, 3, 0, 1, 2, 4000000000u, 0, 1, 2}).Close().Close();
    EXPECT_FALSE(ReadBinary(t, model));
}

// Numbers are taken by value, however they are spelled; counts and indices only as integers.
TEST(XReadingRules, TextNumbersInTheirSpellings)
{
    // A quad of four vertices. position is the last vertex's z and index is the second face's
    // middle index, so faceIndices become 0,1,2,0,index,3; power is the material's power.
    auto file = [](const std::string& count, const std::string& position, const std::string& index,
                   const std::string& power) {
        return kHeader + "Frame F { Mesh M { " + count + "; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;" + position +
               ";; 2; 3;0,1,2;, 3;0," + index + ",3;; MeshMaterialList { 1; 2; 0,0;; Material { 1;1;1;1;; " +
               power + "; 0;0;0;; 0;0;0;; } } } }\n";
    };
    ozmXModel plain;
    ASSERT_TRUE(ReadText(file("4", "0.5", "2", "5"), plain));
    const ozmXMesh& mesh = plain.frames.at(0).meshes.at(0);
    // Index 4 of the flattened face indices is the spelled index.
    EXPECT_EQ(mesh.positions.at(3).z, 0.5f);
    EXPECT_EQ(mesh.faceIndices.at(4), 2u);
    EXPECT_EQ(mesh.materials.at(0).power, 5.0f);

    // Each row spells the same four values differently, and every read must equal the plain one.
    const struct {
        const char* count;
        const char* position;
        const char* index;
        const char* power;
    } same[] = {
        {"+4", ".5", "+2", "5.0"},
        {"004", "5e-1", "002", "5e0"},
        {"000000000000000004", "+0.50", "000000000000000000002", "+5."},
    };
    // Leading zeros past 20 digits are accepted, so the reader goes by value, not by digit count.
    for (const auto& c : same) {
        SCOPED_TRACE(c.count);
        ozmXModel model;
        ASSERT_TRUE(ReadText(file(c.count, c.position, c.index, c.power), model));
        EXPECT_TRUE(model == plain);
    }
    // All must fail: -1 is negative, "2.0" and "2e0" are float spellings, 4294967298 is 2^32 + 2
    // (2 if cut to 32 bits), the 20-digit value is beyond 32 bits, and "2x" has a trailing letter.
    for (const char* index : {"-1", "2.0", "2e0", "4294967298", "12345678901234567890", "2x"}) {
        SCOPED_TRACE(index);
        ozmXModel model;
        EXPECT_FALSE(ReadText(file("4", "0.5", index, "5"), model));
    }
}

// However a writer cuts a file's numbers into lists (all in one, a list each, single integer
// tokens, separators or empty lists between), the reader takes the same numbers from them.
TEST(XReadingRules, BinaryNumbersReadTheSameHoweverTheirListsAreCut)
{
    // Whole puts each list in one token, Pairs in lists of two, and Single in lists of one or
    // code-3 single integers. Separated adds a separator token after each piece, and
    // EmptyListsBetween adds empty integer and float lists.
    enum class Cut { Whole, Pairs, Single, Separated, EmptyListsBetween };
    // A list of integers (code 6) or of floats (code 7), cut as asked.
    auto list = [](Tokens& t, uint16_t code, const std::vector<uint32_t>& bits, Cut cut) {
        // Example: the 12 position floats cut as Pairs make 6 lists of 2.
        const size_t piece = cut == Cut::Whole ? bits.size() : cut == Cut::Pairs ? 2 : 1;
        for (size_t at = 0; at < bits.size(); at += piece) {
            const size_t n = std::min(piece, bits.size() - at);
            // Only integers get single tokens; floats cut as Single fall through to lists of one.
            if (cut == Cut::Single && code == 6)
                t.U16(3).U32(bits[at]);
            else {
                t.U16(code).U32(static_cast<uint32_t>(n));
                for (size_t i = 0; i < n; ++i)
                    t.U32(bits[at + i]);
            }
            if (cut == Cut::Separated)
                t.U16(at % 2 ? 19 : 20); // ',' and ';'
            // An empty integer list and an empty float list after every piece; neither may add a
            // value.
            if (cut == Cut::EmptyListsBetween)
                t.U16(6).U32(0).U16(7).U32(0);
        }
    };
    auto ints = [&](Tokens& t, const std::vector<uint32_t>& values, Cut cut) { list(t, 6, values, cut); };
    auto floats = [&](Tokens& t, const std::vector<float>& values, Cut cut) {
        // Floats are passed by their bit patterns, so both kinds of list go through the same
        // writer.
        std::vector<uint32_t> bits(values.size());
        std::memcpy(bits.data(), values.data(), values.size() * 4);
        list(t, 7, bits, cut);
    };
    // A quad as two triangles with normals, texture coordinates and one material.
    auto file = [&](Cut cut, bool indicesAsFloats = false) {
        Tokens t;
        t.Name("Frame").Name("F").Open().Name("Mesh").Name("M").Open();
        ints(t, {4}, cut);
        // Four positions; the last is (0, 1, 0.5).
        floats(t, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0.5f}, cut);
        if (indicesAsFloats)
            floats(t, {2, 3, 0, 1, 2, 3, 0, 2, 3}, cut);
        else
            ints(t, {2, 3, 0, 1, 2, 3, 0, 2, 3}, cut);
        t.Name("MeshNormals").Open();
        ints(t, {2}, cut);
        // Two normals, (0, 0, 1) and (0, 0.6, 0.8). The face list after them gives faces 3;0,0,0
        // and 3;0,1,1.
        floats(t, {0, 0, 1, 0, 0.6f, 0.8f}, cut);
        ints(t, {2, 3, 0, 0, 0, 3, 0, 1, 1}, cut);
        t.Close().Name("MeshTextureCoords").Open();
        ints(t, {4}, cut);
        // Four (u, v) pairs laid flat, so value 5 is the third pair's v, which is 1.
        floats(t, {0, 0, 1, 0, 1, 1, 0, 1}, cut);
        t.Close().Name("MeshMaterialList").Open();
        // One material, two faces, and both faces use material 0.
        ints(t, {1, 2, 0, 0}, cut);
        t.Name("Material").Name("Mat").Open();
        // Diffuse 1, 0.5, 0.25, 1, then power 5, then specular and emissive, three zeros each.
        floats(t, {1, 0.5f, 0.25f, 1, 5, 0, 0, 0, 0, 0, 0}, cut);
        // Closes Material, MeshMaterialList, Mesh and Frame.
        t.Close().Close().Close().Close();
        return t;
    };

    ozmXModel whole;
    ASSERT_TRUE(ReadBinary(file(Cut::Whole), whole));
    const ozmXMesh& mesh = whole.frames.at(0).meshes.at(0);
    // A tolerance of 0: values must come back bit for bit.
    EXPECT_TRUE(mesh.positions.at(3).Equals({0, 1, 0.5f}, 0.0f));
    EXPECT_EQ(mesh.faceIndices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_TRUE(mesh.normals.at(1).Equals({0, 0.6f, 0.8f}, 0.0f));
    EXPECT_EQ(mesh.normalFaceIndices, (std::vector<uint32_t>{0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(mesh.texCoords.at(5), 1.0f);
    EXPECT_EQ(mesh.faceMaterials, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(mesh.materials.at(0).power, 5.0f);
    EXPECT_EQ(mesh.materials.at(0).diffuse[2], 0.25f);

    // Every other cut must read into a model equal to the Whole one.
    for (Cut cut : {Cut::Pairs, Cut::Single, Cut::Separated, Cut::EmptyListsBetween}) {
        SCOPED_TRACE(static_cast<int>(cut));
        ozmXModel model;
        ASSERT_TRUE(ReadBinary(file(cut), model));
        EXPECT_TRUE(model == whole);
    }
    // Indices are integers: in a float list they fail the read, cut or not.
    for (Cut cut : {Cut::Whole, Cut::Single}) {
        ozmXModel model;
        EXPECT_FALSE(ReadBinary(file(cut, true), model));
    }
}

// A leading "Frame" (any case), optional digits and an underscore are cut off. Without the
// underscore, or with "Frame" elsewhere, the name stays whole; "Frame_" leaves an empty name.
TEST(XReadingRules, FrameNameRule)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Frame_Hip", "Hip"},     {"Frame12_Hip", "Hip"},         {"frame_x_y", "x_y"},
        {"FrameHip", "FrameHip"}, {"Hip_Frame_1", "Hip_Frame_1"}, {"Frame_", ""},
        {"Fram", "Fram"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyXFrameNameRule(c.in), c.out) << c.in;

    // Both encodings apply it to the name in the file.
    ozmXModel model;
    // The nested "FrameLeg" has no underscore and stays whole.
    ASSERT_TRUE(ReadText(kHeader + "Frame Frame07_Hip { Frame FrameLeg { } }\n", model));
    EXPECT_EQ(model.frames[0].name, "Hip");
    EXPECT_EQ(model.frames[0].children[0].name, "FrameLeg");
    Tokens t;
    t.Name("Frame").Name("Frame_Spine").Open().Close();
    // The model is reused: frames[0] being "Spine" shows a read replaces what an earlier read
    // left.
    ASSERT_TRUE(ReadBinary(t, model));
    EXPECT_EQ(model.frames[0].name, "Spine");
}

// A name made of digits, like "Mesh 2" or "Material 7", must stay a name, not be taken as the
// first count.
TEST(XReadingRules, DigitsInMeshAndMaterialNamesAreNames)
{
    ozmXModel model;
    ASSERT_TRUE(ReadText(
        kHeader + "Frame F { Mesh 2 { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
                  " MeshMaterialList { 1; 1; 0;; Material 7 { 0.5;0.5;0.5;1;; 4; 0;0;0;; 0;0;0;; } } } }\n",
        model));
    const ozmXMesh& mesh = model.frames[0].meshes[0];
    EXPECT_EQ(mesh.name, "2");
    EXPECT_EQ(mesh.positions.size(), 3u);
    ASSERT_EQ(mesh.materials.size(), 1u);
    EXPECT_EQ(mesh.materials[0].name, "7");
    EXPECT_EQ(mesh.materials[0].diffuse[0], 0.5f);
    EXPECT_EQ(mesh.materials[0].power, 4.0f);
}

TEST(XReadingRules, TextureBlocksCloseOnlyThemselves)
{
    // The first material's texture block and an unknown block inside it must not end that
    // material; the second material and its first texture follow.
    ozmXModel model;
    // Material A has a texture block and an unknown block; B has two texture blocks. The single
    // face uses material 1, so faceMaterials is {1}.
    ASSERT_TRUE(ReadText(TriangleFrame("  MeshMaterialList { 2; 1; 1;;\n"
                                       "   Material A { 1;0;0;1;; 1; 0;0;0;; 0;0;0;;\n"
                                       "    TextureFilename { \"a.bmp\"; }\n"
                                       "    EffectInstance { \"fx\"; }\n"
                                       "   }\n"
                                       "   Material B { 0;1;0;1;; 2; 0;0;0;; 0;0;0;;\n"
                                       "    TextureFilename { \"b1.bmp\"; }\n"
                                       "    TextureFilename { \"b2.bmp\"; }\n"
                                       "   }\n"
                                       "  }\n"),
                         model));
    const ozmXMesh& mesh = model.frames[0].meshes[0];
    ASSERT_EQ(mesh.materials.size(), 2u);
    EXPECT_EQ(mesh.materials[0].textureName, "a.bmp");
    EXPECT_EQ(mesh.materials[1].name, "B");
    EXPECT_EQ(mesh.materials[1].power, 2.0f);
    // Of B's two texture blocks only the first name is kept.
    EXPECT_EQ(mesh.materials[1].textureName, "b1.bmp");
    EXPECT_EQ(mesh.faceMaterials, std::vector<uint32_t>{1});
}

TEST(XReadingRules, AShortFaceMaterialListRepeatsItsLastIndex)
{
    ozmXModel model;
    // Three faces but only two material indices, 0 and 1: the third face takes 1. The materials
    // are given as references { A } { B }.
    ASSERT_TRUE(ReadText(
        kHeader + "Frame F { Mesh { 4; 0;0;0;, 1;0;0;, 0;1;0;, 1;1;0;; 3; 3;0,1,2;, 3;1,3,2;, 3;0,3,2;;\n"
                  " MeshMaterialList { 2; 2; 0, 1;; { A } { B } } } }\n",
        model));
    EXPECT_EQ(model.frames[0].meshes[0].faceMaterials, (std::vector<uint32_t>{0, 1, 1}));
}

// Exporters write a closing brace of their own at the top level (often just before the
// animation set); the reader passes over it and reads on.
TEST(XReadingRules, StrayClosingBracesAtTheTopLevelArePassedOver)
{
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"after the frame", kHeader + "Frame F {\n}\n}\n"},
        {"before the frame", kHeader + "}\nFrame F { }\n"},
        {"before the animation set", kHeader + "Frame F {\n}\n}\nAnimationSet S { Animation { { F } } }\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ozmXModel model;
        ASSERT_TRUE(ReadText(c.text, model));
        ASSERT_EQ(model.frames.size(), 1u);
        EXPECT_EQ(model.frames[0].name, "F");
    }
    ozmXModel model;
    // The stray brace before the animation set must not stop the set from being read.
    ASSERT_TRUE(ReadText(cases[2].text, model));
    ASSERT_EQ(model.animSet.animations.size(), 1u);
    EXPECT_EQ(model.animSet.animations[0].frameName, "F");

    // The same in the binary encoding.
    Tokens t;
    // F's stray second close comes before G. Two frames, not three, also show that the earlier
    // text frames were replaced.
    t.Name("Frame").Name("F").Open().Close().Close().Name("Frame").Name("G").Open().Close();
    ASSERT_TRUE(ReadBinary(t, model));
    ASSERT_EQ(model.frames.size(), 2u);
    EXPECT_EQ(model.frames[1].name, "G");
}

TEST(XReadingRules, OnlyTheFirstAnimationSetIsRead)
{
    ozmXModel model;
    // The second set is passed over, and so is the frame after the first set: the model keeps one
    // frame.
    ASSERT_TRUE(ReadText(
        kHeader + "Frame F { }\n"
                  "AnimationSet First { Animation { { F } AnimationKey { 2; 1; 0; 3; 1,2,3;;; } } }\n"
                  "AnimationSet Second { Animation { { F } } }\n"
                  "Frame AfterTheSet { }\n",
        model));
    EXPECT_EQ(model.animSet.name, "First");
    ASSERT_EQ(model.animSet.animations.size(), 1u);
    // The first set's key values are read in order, 1, 2 and 3.
    EXPECT_EQ(model.animSet.animations[0].keys[0].values, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(model.frames.size(), 1u);
}

} // namespace

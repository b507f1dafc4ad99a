// The text model reader on hand-written files: the number scanners, keyword matching, each
// record's rules and the records that must fail.
#include "load/modeltestsupport.h"
#include "testsupport/reportwatcher.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

using namespace zmtest;

namespace {

// Scans one number from text; more lines may follow in rest.
struct Scan {
    // Tests the text model reader in two ways. Scan places one line in the reader's line buffer
    // and any following lines in an in-memory file, so the float and integer token scanners can be
    // tested alone, including how they find list ends and move on to new lines. The AsciiReader
    // tests pass whole bodies, each given a first comment line by File, through ReadModelText, and
    // check the result either as plain descriptions from ozmDescribeRecords or through the linked
    // records themselves. The AsciiMalformed cases are bodies that must fail the read, and each
    // may make at most the one report it names.
    explicit Scan(const std::string& text, const std::string& rest = "") : data(rest)
    {
        // The memory file reads from the member data, which is declared before file and so is
        // built first and outlives it.
        file.OpenMemory(data.data(), static_cast<int>(data.size()));
        // Copies at most kOzmLineSize-1 characters; strncpy pads shorter texts with nulls, so the
        // line ends where the text does.
        std::strncpy(reader.line, text.c_str(), kOzmLineSize - 1);
    }
    // Holds the lines that come after the first.
    std::string data;
    ozmFileReader file;
    ozmLoadRecords records;
    // Built from file and records, which the declaration order constructs before it.
    ozmAsciiModelReader reader{file, records};
};

struct FloatCase {
    const char* text;
    int returned; // position, 0 list end, -1 failure
    // Checked only when the returned value is positive.
    float value;
};

class FloatScanner : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatScanner, ReadsAsTheFormatSays)
{
    Scan scan(GetParam().text);
    // Preset to a value no case expects, so a scanner that reports success without writing the
    // value is caught.
    float value = 12345.0f;
    // The returned value is where scanning stopped in the line: 8 for "  -0.25, 7" is just past
    // the comma, while 4 for "2.5f," is at the comma after the suffix.
    int pos = scan.reader.ParseFloatToken(0, value);
    EXPECT_EQ(pos, GetParam().returned);
    if (pos > 0) {
        EXPECT_FLOAT_EQ(value, GetParam().value);
    }
}

// Worked results: 16777217 becomes 16777216 because a float cannot hold odd integers above 2^24;
// the 30-digit integer rounds to the nearest float, 1.2345679e29; and exponents far out of range
// clamp to FLT_MAX, -FLT_MAX or 0.
INSTANTIATE_TEST_SUITE_P(Cases, FloatScanner,
                         ::testing::Values(FloatCase{"1.5e+002", 8, 150.0f},
                                           FloatCase{"1.5e2", 5, 1.5f}, // the 2 is taken as the sign
                                           FloatCase{"2.5f,", 4, 2.5f}, FloatCase{"  -0.25, 7", 8, -0.25f},
                                           FloatCase{"3.0e-3;", 7, 0.003f},
                                           FloatCase{"1e999999999999", 14, FLT_MAX}, // clamped, no overflow
                                           FloatCase{"-1e999999999999", 15, -FLT_MAX},
                                           FloatCase{"1e-999999999999", 15, 0.0f},
                                           FloatCase{"123456789012345678901234567890", 30, 1.2345679e29f},
                                           FloatCase{"ab7", 3, 7.0f}, // other characters reset the parts
                                           FloatCase{"0.1", 3, 0.1f}, FloatCase{"16777217", 8, 16777216.0f}));

TEST(FloatScanner, ListEndAndLineChanges)
{
    {
        // An empty line makes the scanner read on into the memory file, and there "};" ends the
        // list, which gives 0.
        Scan scan("", "};\n");
        float v = 0;
        EXPECT_EQ(scan.reader.ParseFloatToken(0, v), 0);
    }
    {
        Scan scan("", "};   \n"); // trailing blanks still end the list
        float v = 0;
        EXPECT_EQ(scan.reader.ParseFloatToken(0, v), 0);
    }
    {
        Scan scan("", "};x\n");
        float v = 0;
        EXPECT_EQ(scan.reader.ParseFloatToken(0, v), -1) << "not a list end; the data ends after it";
    }
    {
        // From the empty line the scanner moves through a, b, c and d, lines without a number, and
        // finds 4.5 on the fifth new line.
        Scan scan("", "a\nb\nc\nd\n   4.5\n");
        float v = 0;
        EXPECT_GT(scan.reader.ParseFloatToken(0, v), 0) << "five line changes are allowed";
        EXPECT_EQ(v, 4.5f);
    }
    {
        Scan scan("", "a\nb\nc\nd\ne\n4.5\n");
        float v = 0;
        EXPECT_EQ(scan.reader.ParseFloatToken(0, v), -1) << "six are not";
    }
}

struct IntCase {
    const char* text;
    int returned;
    int32_t value;
};

class IntScanner : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntScanner, ReadsAsTheFormatSays)
{
    Scan scan(GetParam().text);
    int32_t value = 12345;
    int pos = scan.reader.ParseIntToken(0, value);
    EXPECT_EQ(pos, GetParam().returned);
    if (pos > 0) {
        EXPECT_EQ(value, GetParam().value);
    }
}

// Integers keep only their low 32 bits: 0xFFFFFFFF is -1, 2147483648 wraps to INT32_MIN, and
// 99999999999 - 23*4294967296 = 1215752191. Letters before the digits are skipped, so "a5" gives
// 5.
INSTANTIATE_TEST_SUITE_P(Cases, IntScanner,
                         ::testing::Values(IntCase{"0x1F", 4, 31}, IntCase{"-12", 3, -12},
                                           IntCase{"7, 8", 2, 7}, IntCase{"0xFFFFFFFF", 10, -1},
                                           IntCase{"0xff00ff00", 10, -16711936},
                                           IntCase{"99999999999", 11, static_cast<int32_t>(1215752191)},
                                           IntCase{"2147483648", 10, INT32_MIN}, IntCase{"a5", 2, 5}));

TEST(IntScanner, ListEnds)
{
    // "}," ends an integer list as well, and blanks around the brace are allowed.
    for (const char* end : {"};\n", "},\n", "  };  \n"}) {
        Scan scan("", end);
        int32_t v = 0;
        EXPECT_EQ(scan.reader.ParseIntToken(0, v), 0) << end;
    }
}

std::string File(const std::string& body)
{
    // Puts a comment line first, so each body starts on the file's second line.
    return "// test\n" + body;
}

ozmModelDesc ReadOk(const std::string& body)
{
    // On failure the test goes on with whatever was read, so later checks report what went wrong.
    ozmLoadRecords records;
    EXPECT_TRUE(ReadModelText(File(body), records)) << body;
    return ozmDescribeRecords(records);
}

TEST(AsciiReader, KeywordsMatchLongestFirst)
{
    ReportWatcher watch;
    ozmLoadRecords records;
    // The longer keywords must win: "camera3" is a version-3 camera named Three, not a "camera"
    // named "3 Three", and "WORDS" gives a strip where "WORD" gives a plain list. The Eye frame
    // exists so that cameraWide can name it as its eye.
    ASSERT_TRUE(
        ReadModelText(File("XS0Frame Eye\n{\n0 0 0\nNULL\nNULL\nNULL\nNULL\nNULL\nNULL\nNULL\nNULL\nNULL\n"
                           "NULL\nNULL\n"
                           "camera3 Three\n{\n0\n1 2 3\n4 5 6\n0 0 0\n0.5 100 1 2\n0\n0\n"
                           "cameraWide\n{\n1\nEye\nNULL\n"
                           "WORDS strip\n{\n0 1 2 3\n};\n"
                           "WORD list\n{\n0 1 2\n};\n"),
                      records));
    ozmModelDesc d = ozmDescribeRecords(records);
    ASSERT_EQ(d.cameras.size(), 2u);
    EXPECT_EQ(d.cameras[0].name, "Three");
    EXPECT_EQ(d.cameras[0].data.version, 3);
    EXPECT_EQ(d.cameras[0].data.nearPlane, 0.5f);
    EXPECT_EQ(d.cameras[1].name, "Wide"); // "camera" directly followed by a name
    EXPECT_EQ(d.cameras[1].data.version, 1);
    // A version-1 camera keeps the default lens.
    EXPECT_EQ(d.cameras[1].data.nearPlane, 1.0f);
    EXPECT_EQ(d.cameras[1].data.farPlane, 100000.0f);
    // A version-1 camera's default field of view is pi/6.
    EXPECT_FLOAT_EQ(d.cameras[1].data.fovB, 3.14159265f / 6);
    EXPECT_TRUE(d.cameras[1].data.lookAlongEye);
    EXPECT_EQ(records.cameraCount, 2);
    ASSERT_EQ(d.indexLists.size(), 2u);
    EXPECT_EQ(d.indexLists[0].name, "strip");
    EXPECT_TRUE(d.indexLists[0].data.strip);
    EXPECT_EQ(d.indexLists[0].data.indices.size(), 4u);
    EXPECT_FALSE(d.indexLists[1].data.strip);
}

TEST(AsciiReader, RecordNamesAreTokens)
{
    // The quotes, the '&' and the trailing "];" are left out of the name, and the "index" record,
    // which has no name, is called "NULL".
    ozmModelDesc d = ReadOk("WORD   \"&quoted\" ];\n{\n1\n};\nindex\n{\n};\n");
    ASSERT_EQ(d.indexLists.size(), 2u);
    EXPECT_EQ(d.indexLists[0].name, "quoted");
    EXPECT_EQ(d.indexLists[1].name, "NULL");
}

TEST(AsciiReader, VertexSetsAndIndexLists)
{
    // Vertex lines may use commas or blanks; the colour may be written as hex or decimal; "vertex_
    // spaced" takes its name after the blank; and an index list may span lines and end with "},".
    ozmModelDesc d = ReadOk("vertex_n_c_1 v1\n"
                            "1, 2, 3, 0, 1, 0, 0xFF102030, 0.5, 0.25\n"
                            "4, 5, 6, 0, 0, 1, 255, 1, 1\n"
                            "};\n"
                            "vertex empty\n};\n"
                            "vertex_ spaced\n};\n"
                            "XS0VERTEX2 plain\n{\n1 2 3 4 5 6 7 8 9 10\n};\n"
                            "WORD comma\n{\n1, 2,\n3\n},\n");
    ASSERT_EQ(d.vertexSets.size(), 4u);
    const ozmVertexSetData& v = d.vertexSets[0].data;
    EXPECT_EQ(v.format, 0x123u);
    ASSERT_EQ(v.vertexCount, 2);
    EXPECT_EQ(v.colors, (std::vector<uint32_t>{0xFF102030u, 255u}));
    // Colours are kept apart from the floats, so each vertex here has 8 floats: values[6] is the
    // first vertex's first number after its colour, 0.5, and values[8 + 2] is the second vertex's
    // z, 6.
    EXPECT_EQ(v.values[6], 0.5f);
    EXPECT_EQ(v.values[8 + 2], 6.0f);
    EXPECT_EQ(d.vertexSets[1].name, "empty");
    EXPECT_EQ(d.vertexSets[1].data.vertexCount, 0);
    EXPECT_EQ(d.vertexSets[1].data.format, 0x1u);
    EXPECT_EQ(d.vertexSets[2].name, "spaced");
    EXPECT_EQ(d.vertexSets[3].data.format, 0x203u);
    EXPECT_EQ(d.vertexSets[3].data.vertexCount, 1);
    EXPECT_EQ(d.indexLists[0].data.indices, (std::vector<uint32_t>{1, 2, 3}));
}

TEST(AsciiReader, PerBoneVertexLists)
{
    // After the vertices, a '*' line starts the per-bone lists: 2 is the list count, and each list
    // is its length followed by that many values, which may run across lines: "3 0 1 / 2" gives
    // {0, 1, 2} and "1 1" gives {1}.
    ozmModelDesc d = ReadOk("vertex_n w\n1 2 3 0 1 0\n   *\n2\n3 0 1\n2\n1 1\n};\n");
    ASSERT_EQ(d.vertexSets.size(), 1u);
    EXPECT_EQ(d.vertexSets[0].data.vertexCount, 1);
    EXPECT_EQ(d.vertexSets[0].data.boneLists, (std::vector<std::vector<int32_t>>{{0, 1, 2}, {1}}));
}

TEST(AsciiReader, MaterialGroupOfTwentyEntries)
{
    // Of the material's colour lines, the second fills ambient, and the "8 0" line gives power 8.
    std::string body = "material m\n{\nNULL\nNULL\nNULL\n1 1 1 1\n0.2 0.2 0.2 1\n0 0 0 0\n0 0 0 0\n8 0\n"
                       "materialgroup g\n{\n";
    for (int i = 0; i < 20; ++i)
        body += std::to_string(i + 1) + " m\n";
    body += "};\n";
    ozmLoadRecords records;
    ASSERT_TRUE(ReadModelText(File(body), records));
    // Each entry's material name is resolved to the material record itself, so the twentieth
    // entry, with count 20, points at the one material m.
    ozmMaterialGroupRecord* group = records.materialGroups.head->payload;
    ASSERT_EQ(group->data.entries.size(), 20u);
    EXPECT_EQ(group->data.entries[19].count, 20);
    EXPECT_EQ(group->materials[19], records.materials.head->payload);
    EXPECT_EQ(records.materials.head->payload->ambient[0], 0.2f);
    EXPECT_EQ(records.materials.head->payload->power, 8.0f);
}

TEST(AsciiReader, KeyListsAndTracks)
{
    ozmLoadRecords records;
    // Within a key list the first number is the time; a line starting with -2 begins a new track
    // and -1 ends the list. "two" makes tracks of 2 and 2 keys, "leading" makes an empty first
    // track, "none" makes one empty track, and "ended" passes over its "};" line.
    ASSERT_TRUE(ReadModelText(
        File("poskey two\n0 0 0 0\n1 1 0 0\n-2 0 0 0\n2 2 0 0\n3 3 0 0\n-1\n"
             "poskey leading\n-2 0 0 0\n0 5 0 0\n-1\n"
             "poskey none\n-1\n"
             "poskey ended\n0 1 1 1\n};\n1 2 2 2\n-1\n"
             "XS0Frame A\n{\n0 0 0\nNULL\nNULL\nNULL\nNULL\ntwo\nNULL\nNULL\nNULL\nNULL\nNULL\n"
             "NULL\n"
             "XS0Frame B\n{\n0 0 0\nNULL\nNULL\nNULL\nNULL\nleading\nNULL\nNULL\nNULL\nA\nNULL\n"
             "NULL\n"
             "XS0Frame C\n{\n0 0 0\nNULL\nNULL\nNULL\nNULL\nnone\nNULL\nNULL\nNULL\nA\nNULL\n"
             "NULL\n"),
        records));
    ozmModelDesc d = ozmDescribeRecords(records);
    // Key lists are indexed in the order they were read, so index 2 is "none" and index 3 is
    // "ended".
    EXPECT_EQ(d.keyLists[OZM_KEYS_POS][2].data.keys.size(), 0u);
    EXPECT_EQ(d.keyLists[OZM_KEYS_POS][3].data.keys.size(), 2u) << "a \"};\" line is passed over";

    ozmAnimSet* a = records.nodes.Find("A", false)->payload->animSet;
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->trackCount, 2);
    EXPECT_EQ(a->GetTrack(0)->positionKeys.count, 2);
    EXPECT_EQ(a->GetTrack(1)->positionKeys.keys[0].time, 2.0f);
    ozmAnimSet* b = records.nodes.Find("B", false)->payload->animSet;
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->trackCount, 2);
    EXPECT_EQ(b->GetTrack(0)->positionKeys.count, 0);
    EXPECT_EQ(b->GetTrack(1)->positionKeys.count, 1);
    // An empty list still makes a track, with no keys.
    ozmAnimSet* c = records.nodes.Find("C", false)->payload->animSet;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->trackCount, 1);
}

TEST(AsciiReader, ClipTableRanges)
{
    ozmLoadRecords records;
    // Each clip line is preceded by three '{' lines. The fields run flags, start, end, fps, a
    // fourth value, and eight values kept in unused, and trackIndex is the clip's position. A
    // start of 0 comes out as 1 for the first clip, whose end is 100, but stays 0 for the second,
    // whose end is 0.
    ASSERT_TRUE(ReadModelText(File("anim\n{\n{\n{\n2 0 100 30 500 0 0 0 0 0 0 0 0\n{\n{\n{\n"
                                   "0 0 0 25 1000 1 2 3 4 5 6 7 8\n};\n"),
                              records));
    ASSERT_EQ(records.clips.size(), 2u);
    EXPECT_EQ(records.clips[0].rangeStart, 1.0f);
    EXPECT_EQ(records.clips[0].rangeEnd, 100.0f);
    EXPECT_EQ(records.clips[0].flags, 2u);
    EXPECT_EQ(records.clips[1].trackIndex, 1);
    EXPECT_EQ(records.clips[1].rangeStart, 0.0f);
    EXPECT_EQ(records.clips[1].unused[7], 8.0f);
    EXPECT_EQ(records.clips[1].fps, 25.0f);
}

TEST(AsciiReader, MorphTargetsByName)
{
    ozmLoadRecords records;
    // Morph targets are named without their "_Vertex" suffix: "smile" finds smile_Vertex, while
    // "frown", which has no vertex set, still gets a target, an empty one. A morph key names the
    // full vertex set name, or NULL for none.
    ASSERT_TRUE(ReadModelText(File("XS0VERTEX0 smile_Vertex\n{\n1 2 3 0 1 0\n};\n"
                                   "morphing m\n2\nsmile\nfrown\n1\n0.5 2 0 1 1 0.5\n"
                                   "morphkey k\n0 smile_Vertex\n7 NULL\n-1\n"),
                              records));
    ozmMorphRecord* m = records.morphings.head->payload;
    ASSERT_EQ(m->targets.size(), 2u);
    EXPECT_EQ(m->targets[0], records.vertexSets.head->payload);
    EXPECT_EQ(m->targets[1]->data.vertexCount, 0);
    ASSERT_EQ(m->data.channels.size(), 1u);
    EXPECT_EQ(m->data.channels[0].weights, (std::vector<float>{1.0f, 0.5f}));
    ozmKeyListRecord* k = records.keyLists[OZM_KEYS_MORPH].head->payload;
    ASSERT_EQ(k->targets.size(), 2u);
    ASSERT_NE(k->targets[0], nullptr);
    EXPECT_NE(k->targets[0], records.vertexSets.head->payload) << "a morph key holds its own copy";
    EXPECT_EQ(k->targets[0]->data, records.vertexSets.head->payload->data);
    EXPECT_EQ(k->targets[1], nullptr);
}

TEST(AsciiReader, TypeOneCameraReadsLensAfterItsNames)
{
    // Digits in the node names must not be taken for the lens values.
    ozmModelDesc d = ReadOk("node Eye2\n{\nNULL\nNULL\nNULL\nNULL\nNULL\nNULL\nNULL\nNULL\nNULL\nNULL\nNULL\n"
                            "camera2 c\n{\n1\nEye2\nTarget9\n0.5 200 0.7 0.8\n");
    ASSERT_EQ(d.cameras.size(), 1u);
    // Eye2, a node that is defined, is kept; Target9 names no node and comes out empty. The fourth
    // lens number becomes fovB.
    EXPECT_EQ(d.cameras[0].data.eyeNode, "Eye2");
    EXPECT_EQ(d.cameras[0].data.targetNode, "");
    EXPECT_EQ(d.cameras[0].data.nearPlane, 0.5f);
    EXPECT_EQ(d.cameras[0].data.farPlane, 200.0f);
    EXPECT_EQ(d.cameras[0].data.fovB, 0.8f);
}

TEST(AsciiReader, MissingEndAndUnknownLinesAreFine)
{
    ozmLoadRecords records;
    // A line that is no keyword is passed over, and a file may end without //END.
    ASSERT_TRUE(ReadModelText(File("a comment\nWORD w\n{\n1\n};\nanother\n"), records));
    EXPECT_EQ(records.recordsRead, 3);
    ASSERT_TRUE(ReadModelText("// only the first line\n", records));
    ASSERT_TRUE(ReadModelText(File("//END\nWORD after\n{\n};\n"), records));
    EXPECT_EQ(records.indexLists.head->next, nullptr) << "nothing is read after //END";
}

TEST(AsciiReader, ObjectCountAndProgress)
{
    // Static so that the hook, a lambda that captures nothing, can still reach it.
    static std::vector<std::pair<float, float>> calls;
    calls.clear();
    ozmLoadRecords records;
    records.progressHook = [](float file, float record) { calls.emplace_back(file, record); };
    // objects_count sets recordsExpected. With two records the hook is called three times, the
    // first at 1/4 of the expected 4 records and the last at 3/4, once the whole file has been
    // read.
    ASSERT_TRUE(ReadModelText(File("objects_count 4\nWORD a\n{\n};\nWORD b\n{\n};\n"), records));
    EXPECT_EQ(records.recordsExpected, 4);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_FLOAT_EQ(calls[0].second, 0.25f);
    EXPECT_FLOAT_EQ(calls[2].first, 1.0f);
    EXPECT_FLOAT_EQ(calls[2].second, 0.75f);
}

struct MalformedCase {
    const char* what;
    const char* body;
    int error; // engine error reported, 0 for none
};

class AsciiMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(AsciiMalformed, FailsTheRead)
{
    ReportWatcher watch;
    {
        ozmLoadRecords records;
        EXPECT_FALSE(ReadModelText(File(GetParam().body), records));
    }
    // Only the case marked 60 must report, and it must report the missing skinning exactly once;
    // every other body must fail with no report at all or with exactly one Buffer Overload.
    if (GetParam().error == 60) {
        EXPECT_EQ(watch.Count("Skinning reference not found"), 1);
    } else {
        EXPECT_TRUE(watch.Messages().empty() || watch.Count("Buffer Overload") == 1) << watch.Messages()[0];
    }
}

// The node's last eight field lines, so that OverlongNameLine's long line is not the last field.
const char kNodeTail[] = "NULL\nNULL\nNULL\nNULL\nNULL\nNULL\nNULL\nNULL\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, AsciiMalformed,
    ::testing::Values(
        MalformedCase{"frame with an unknown vertex set", "XS0Frame f\n{\n0 0 0\nNULL\nnowhere\nNULL\nNULL\n",
                      0},
        MalformedCase{"frame with an unknown skinning",
                      "node f\n{\nNULL\nNULL\nNULL\nskin\nNULL\nNULL\nNULL\nNULL\nNULL\nNULL\nNULL\n", 60},
        MalformedCase{"frame with an unknown key list",
                      "node f\n{\nNULL\nNULL\nNULL\nNULL\nkeys\nNULL\nNULL\n", 0},
        MalformedCase{"frame cut short", "XS0Frame f\n{\n0 0 0\nNULL\n", 0},
        MalformedCase{"frame position missing", "XS0Frame f\n{\nNULL\nNULL\nNULL\nNULL\n", 0},
        MalformedCase{"material group naming no material", "materialgroup g\n{\n1 ghost\n};\n", 0},
        MalformedCase{"material group without its end", "materialgroup g\n{\n", 0},
        MalformedCase{"material colour missing", "material m\n{\nNULL\nNULL\nNULL\n1 1 1\n", 0},
        MalformedCase{"vertex without its end", "XS0VERTEX0 v\n{\n1 2 3 4 5 6\n", 0},
        MalformedCase{"vertex cut inside", "XS0VERTEX0 v\n{\n1 2 3 4\n};\n", 0},
        MalformedCase{"index list without its end", "WORD w\n{\n1 2 3\n", 0},
        MalformedCase{"negative bone count", "skinning s\n-1\n", 0},
        MalformedCase{"bone count beyond the data", "skinning s\n99999999\nHips\n", 0},
        MalformedCase{"negative influence count", "skinning s\n1\nHips\n1\n-2 0 1.0\n", 0},
        MalformedCase{"skin record cut short", "skinning s\n1\nHips\n3\n1 0 1.0\n", 0},
        MalformedCase{"key list cut short", "poskey p\n0 1 2\n", 0},
        MalformedCase{"morph key naming no vertex set", "morphkey k\n0 nowhere\n-1\n", 0},
        MalformedCase{"morphing count beyond the data", "morphing m\n2000000000\n", 0},
        MalformedCase{"clip table ending at once", "anim\n{\n};\n", 0},
        MalformedCase{"clip with too few numbers", "anim\n{\n{\n{\n1 2 3\n};\n", 0},
        MalformedCase{"camera type missing", "camera c\n{\n", 0},
        MalformedCase{"camera3 track count beyond the data", "camera3 c\n{\n2\n1 2 3 4\n999999999\n", 0},
        MalformedCase{"light flag missing", "light l\n{\n0\n0 0 0\n0 0 1\n1 1 1\n1\n0\n0\n1\n1\n0\n0\n1\n",
                      0},
        MalformedCase{"particle system cut short", "particle_system p\n1 2 3\n", 0}),
    [](const auto& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(AsciiMalformed, OverlongNameLine)
{
    ReportWatcher watch;
    ozmLoadRecords records;
    // The 3000-character line is the node's ninth field; the reader must report Buffer Overload
    // once and fail.
    std::string body = "node f\n{\nNULL\nNULL\nNULL\nNULL\nNULL\nNULL\nNULL\nNULL\n" +
                       std::string(3000, 'p') + "\n" + kNodeTail;
    EXPECT_FALSE(ReadModelText(File(body), records));
    EXPECT_EQ(watch.Count("Buffer Overload"), 1);
}

} // namespace

// The writers' output read back by the readers gives the description that was written, in both
// forms; the two forms give the same records.
#include "load/localetestutil.h"
#include "load/modeltestsupport.h"
#include "testsupport/reportwatcher.h"

#include "engine/core/ozmanimtrack.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

using namespace zmtest;

namespace {

// What the binary form gives back for a description: version-2 cameras come back as version 3.
ozmModelDesc BinaryExpectation(ozmModelDesc d)
{
    // Works on the copy taken by value, so the caller's description stays as written for the text
    // comparison; cameras at any other version pass through unchanged.
    for (auto& c : d.cameras)
        if (c.data.version == 2)
            c.data.version = 3;
    return d;
}

// Uses EXPECT rather than ASSERT, so every table is still compared and reported after an earlier
// one differs; each check relies on the table type's operator==.
void ExpectSameDesc(const ozmModelDesc& expected, const ozmModelDesc& got)
{
    // Table by table, so a failure names the table.
    EXPECT_TRUE(expected.materials == got.materials);
    EXPECT_TRUE(expected.materialGroups == got.materialGroups);
    EXPECT_TRUE(expected.vertexSets == got.vertexSets);
    EXPECT_TRUE(expected.indexLists == got.indexLists);
    EXPECT_TRUE(expected.skinnings == got.skinnings);
    // keyLists holds one list per kind, OZM_KEY_KINDS of them, each compared on its own so the
    // message carries the kind index.
    for (int k = 0; k < OZM_KEY_KINDS; ++k)
        EXPECT_TRUE(expected.keyLists[k] == got.keyLists[k]) << "key list kind " << k;
    EXPECT_TRUE(expected.morphings == got.morphings);
    EXPECT_TRUE(expected.nodes == got.nodes);
    EXPECT_TRUE(expected.cameras == got.cameras);
    EXPECT_TRUE(expected.lights == got.lights);
    EXPECT_TRUE(expected.particles == got.particles);
    EXPECT_TRUE(expected.clips == got.clips);
}

// name becomes the gtest parameter name through the naming lambda; make builds a fresh description
// for every test, so no test sees another's changes.
struct RoundTripCase {
    const char* name;
    ozmModelDesc (*make)();
};

class ModelRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ModelRoundTrip, TextGivesBackTheDescription)
{
    // Created before writing and reading, so a message reported by either step makes the last
    // expectation fail.
    ReportWatcher watch;
    ozmModelDesc desc = GetParam().make();
    std::string text, error;
    ASSERT_TRUE(ozmWriteModelText(desc, text, &error)) << error;
    ozmLoadRecords records;
    ASSERT_TRUE(ReadModelText(text, records));
    // ozmDescribeRecords turns the loaded records back into a description, so the round trip is
    // compared at the level it started from.
    ExpectSameDesc(desc, ozmDescribeRecords(records));
    // gtest evaluates the streamed message only when the check fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(watch.Messages().empty()) << watch.Messages().front();
}

TEST_P(ModelRoundTrip, BinaryGivesBackTheDescription)
{
    ReportWatcher watch;
    ozmModelDesc desc = GetParam().make();
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(ozmWriteModelBinary(desc, bytes, &error)) << error;
    ozmLoadRecords records;
    ASSERT_TRUE(ReadModelBytes(bytes, records));
    ExpectSameDesc(BinaryExpectation(desc), ozmDescribeRecords(records));
    EXPECT_TRUE(watch.Messages().empty()) << watch.Messages().front();
}

INSTANTIATE_TEST_SUITE_P(Models, ModelRoundTrip,
                         ::testing::Values(RoundTripCase{"character", MakeCharacterDesc},
                                           RoundTripCase{"location", MakeLocationDesc},
                                           RoundTripCase{"both", MakeFullDesc}),
                         [](const auto& info) { return std::string(info.param.name); });

// Numbers are written and read the same whatever locale the process runs under: a desktop
// with decimal commas must not turn 1.5 into "1,5".
TEST(ModelRoundTrip, TextNumbersDoNotFollowTheLocale)
{
    const ozmModelDesc desc = MakeFullDesc();
    std::string plain;
    // This first write runs under the process's usual locale and is the reference the comma-locale
    // write must match byte for byte.
    ASSERT_TRUE(ozmWriteModelText(desc, plain));
    // Without a '.' in the output a decimal comma could never show up, and the comparison below
    // would prove nothing.
    ASSERT_NE(plain.find('.'), std::string::npos) << "the model has fractional numbers";

    CommaLocale comma;
    ZMTEST_NEED_COMMA_LOCALE(comma);
    std::string text;
    ASSERT_TRUE(ozmWriteModelText(desc, text));
    EXPECT_EQ(text, plain) << "written under " << comma.Name();
    ReportWatcher watch;
    ozmLoadRecords records;
    ASSERT_TRUE(ReadModelText(text, records));
    ExpectSameDesc(desc, ozmDescribeRecords(records));
    EXPECT_TRUE(watch.Messages().empty());
}

TEST(ModelRoundTrip, TextLinesArePlainShortAscii)
{
    std::string text;
    ASSERT_TRUE(ozmWriteModelText(MakeFullDesc(), text));
    // On an empty text, text[0] yields the terminating '\0' rather than reading out of range, so
    // this assertion fails cleanly.
    ASSERT_EQ(text[0], '/');
    size_t start = 0;
    // start always sits at the beginning of a line; each pass measures one line from start up to
    // its '\n' and then jumps past it.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the last line ends with a line end";
        EXPECT_GT(end, start) << "no blank lines";
        // end - start excludes the '\n', so a line may hold at most 2046 characters.
        EXPECT_LT(end - start, 2047u);
        for (size_t i = start; i < end; ++i)
            EXPECT_TRUE(text[i] >= 32 && text[i] < 127) << "byte " << i;
        start = end + 1;
    }
    EXPECT_NE(text.find("\n};\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 6), "//END\n");
}

TEST(ModelRoundTrip, FormsGiveTheSameAnimation)
{
    ozmModelDesc desc = MakeCharacterDesc();
    std::string text;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ozmWriteModelText(desc, text));
    ASSERT_TRUE(ozmWriteModelBinary(desc, bytes));
    ozmLoadRecords fromText, fromBytes;
    ASSERT_TRUE(ReadModelText(text, fromText));
    ASSERT_TRUE(ReadModelBytes(bytes, fromBytes));

    int animated = 0;
    // Pairs nodes by position in the two lists, so both readers must produce nodes in the same
    // order; the walk stops at the end of either list.
    for (auto *a = fromText.nodes.head, *b = fromBytes.nodes.head; a && b; a = a->next, b = b->next) {
        ASSERT_EQ(a->payload->animSet != nullptr, b->payload->animSet != nullptr) << a->name.GetText();
        if (!a->payload->animSet)
            continue;
        ++animated;
        ASSERT_EQ(a->payload->animSet->trackCount, b->payload->animSet->trackCount);
        for (int t = 0; t < a->payload->animSet->trackCount; ++t) {
            ozmAnimTrack* ta = a->payload->animSet->GetTrack(t);
            ozmAnimTrack* tb = b->payload->animSet->GetTrack(t);
            // 0.75 is exact in binary floating point, so the sum does not drift: times run 0,
            // 0.75, ..., 19.5, 27 samples, and 20.25 ends the loop.
            for (float time = 0.0f; time <= 20.0f; time += 0.75f) {
                ozmVector3 pa, pb, sa, sb;
                ozmQuat ra, rb;
                ta->EvaluatePosition(time, pa, false);
                tb->EvaluatePosition(time, pb, false);
                ta->EvaluateRotation(time, ra, false);
                tb->EvaluateRotation(time, rb, false);
                ta->EvaluateScale(time, sa, false);
                tb->EvaluateScale(time, sb, false);
                // Exact equality, not a tolerance: both forms must evaluate to identical floats;
                // only some components are sampled.
                EXPECT_EQ(pa.x, pb.x);
                EXPECT_EQ(pa.y, pb.y);
                EXPECT_EQ(ra.w, rb.w);
                EXPECT_EQ(ra.x, rb.x);
                EXPECT_EQ(sa.z, sb.z);
            }
        }
    }
    EXPECT_EQ(animated, 3);

    // The clip separator of "hipsPos" makes two tracks: keys 0 and 10, then 0 and 20.
    ozmAnimSet* hips = fromText.nodes.Find("Hips", false)->payload->animSet;
    ASSERT_EQ(hips->trackCount, 2);
    ozmVector3 p;
    // Time 5 lies halfway between the first track's keys at 0 and 10, and time 10 halfway between
    // the second track's keys at 0 and 20.
    hips->GetTrack(0)->EvaluatePosition(5.0f, p, false);
    EXPECT_FLOAT_EQ(p.y, 0.5f);
    hips->GetTrack(1)->EvaluatePosition(10.0f, p, false);
    EXPECT_FLOAT_EQ(p.x, 1.5f);
}

TEST(ModelRoundTrip, MorphingMovesToItsFrame)
{
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ozmWriteModelBinary(MakeLocationDesc(), bytes));
    ozmLoadRecords records;
    ASSERT_TRUE(ReadModelBytes(bytes, records));
    ozmNodeRecord* face = records.nodes.Find("Face", false)->payload;
    ASSERT_NE(face->morph, nullptr);
    // After loading, the morphing sits on the Face node and the table entry named faceMorph is
    // left with no payload.
    EXPECT_EQ(records.morphings.Find("faceMorph", false)->payload, nullptr);
    ASSERT_EQ(face->morph->targets.size(), 2u);
    // "smile" uses the vertex set "smile_Vertex", shared by the table and both morphings.
    EXPECT_EQ(face->morph->targets[0], records.vertexSets.Find("smile_Vertex", false)->payload);
    EXPECT_EQ(face->morph->targets[0]->refCount, 3);

    ozmNodeRecord* packed = records.nodes.Find("FacePacked", false)->payload;
    ASSERT_NE(packed->morph, nullptr);
    EXPECT_EQ(packed->morph->flags[0], 1);
    EXPECT_EQ(packed->morph->flags[1], 1);
    // No "missing_Vertex": an empty vertex set of its own.
    ASSERT_NE(packed->morph->targets[1], nullptr);
    EXPECT_EQ(packed->morph->targets[1]->data.vertexCount, 0);
    // refCount 1: unlike the shared smile_Vertex, this empty set is held by this morphing alone.
    EXPECT_EQ(packed->morph->targets[1]->refCount, 1);
}

struct RefusedCase {
    const char* what;
    void (*spoil)(ozmModelDesc&);
    bool textRefuses;
    bool binaryRefuses;
};

class WriterRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(WriterRefuses, WhatItCouldNotReadBack)
{
    ozmModelDesc desc = MakeFullDesc();
    GetParam().spoil(desc);
    std::string text, error;
    std::vector<uint8_t> bytes;
    EXPECT_EQ(!ozmWriteModelText(desc, text, &error), GetParam().textRefuses);
    EXPECT_EQ(!ozmWriteModelBinary(desc, bytes, &error), GetParam().binaryRefuses);
    // Both writers share one error string, so this only shows that some refusing writer left a
    // message, not which one.
    if (GetParam().textRefuses || GetParam().binaryRefuses) {
        EXPECT_FALSE(error.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriterRefuses,
    ::testing::Values(
        RefusedCase{"name with a trailing semicolon", [](ozmModelDesc& d) { d.nodes[0].name = "Top;"; }, true,
                    true},
        RefusedCase{"name with a leading space", [](ozmModelDesc& d) { d.materials[0].name = " skin"; }, true,
                    true},
        RefusedCase{"name NULL", [](ozmModelDesc& d) { d.vertexSets[0].name = "NULL"; }, true, true},
        RefusedCase{"empty name", [](ozmModelDesc& d) { d.lights[0].name = ""; }, true, true},
        RefusedCase{"non-ASCII name", [](ozmModelDesc& d) { d.lights[0].name = "l\xC3\xA4mp"; }, true, true},
        RefusedCase{"overlong name", [](ozmModelDesc& d) { d.nodes[1].name = std::string(1001, 'n'); }, true,
                    true},
        RefusedCase{"infinite float", [](ozmModelDesc& d) { d.lights[0].data.theta = INFINITY; }, true, true},
        RefusedCase{"key at the list end time",
                    [](ozmModelDesc& d) { d.keyLists[0][0].data.keys[1].time = -1.0f; }, true, true},
        RefusedCase{"values not matching the format",
                    [](ozmModelDesc& d) { d.vertexSets[0].data.values.pop_back(); }, true, true},
        RefusedCase{"unreadable format bit", [](ozmModelDesc& d) { d.vertexSets[0].data.format |= 0x4; },
                    true, true},
        RefusedCase{"four texture sets with colours",
                    [](ozmModelDesc& d) {
                        // The only case where the text writer refuses and the binary writer
                        // accepts; the set is added beside the valid ones, which stay untouched.
                        d.vertexSets.push_back({"odd_Vertex", MakeVertices(0x1 | 0x20 | 0x800, 2, 0.0f)});
                    },
                    true, false},
        RefusedCase{"empty strip",
                    [](ozmModelDesc& d) {
                        // The reverse split: an index list with no indices that the text writer
                        // accepts and the binary writer refuses.
                        d.indexLists.push_back({"s", {{}, true}});
                    },
                    false, true},
        RefusedCase{"bone index beyond 16 bits",
                    [](ozmModelDesc& d) { d.skinnings[0].data.records[0].boneIndices[0] = 40000; }, false,
                    true},
        RefusedCase{
            "plain skinning with two records",
            [](ozmModelDesc& d) { d.skinnings[0].data.records.push_back(d.skinnings[0].data.records[0]); },
            true, true}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in parameter names, so "key at the
        // list end time" becomes key_at_the_list_end_time.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

} // namespace

// The binary model reader on hand-made byte sequences and on cut and spoilt writer output.
#include "load/modeltestsupport.h"
#include "testsupport/reportwatcher.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zmtest;

namespace {

// Little-endian byte builder.
struct Bytes {
    // Bytes are appended in call order, so each chain of calls lays out a record field by field
    // exactly as it will be read.
    std::vector<uint8_t> b;
    Bytes& u16(uint32_t v)
    {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Bytes& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& f32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    // The name is written with its terminating zero, then padded with one more zero when that
    // total is odd, so "abc" takes 4 bytes and "abcd" takes 5 + 1 = 6.
    Bytes& name(const std::string& s)
    {
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
        if ((s.size() + 1) % 2)
            b.push_back(0);
        return *this;
    }
    Bytes& end() { return u16(OZM_REC_END); }
};

// Every hand-made model starts with this two-byte header word before its first record id.
Bytes Header()
{
    Bytes x;
    x.u16(1);
    return x;
}

TEST(BinaryReader, NamesArePaddedToEvenLengths)
{
    // "abc" takes 4 bytes and "abcd" 6; the count after each is read in place.
    Bytes x = Header();
    x.u16(OZM_REC_INDEX16).name("abc").u32(1).u16(7);
    x.u16(OZM_REC_INDEX16).name("abcd").u32(1).u16(9);
    x.end();
    // 2 header bytes, then two records of 12 and 14 bytes, then the 2-byte end id: 30 bytes in
    // all, which proves the padding byte is really there.
    ASSERT_EQ(x.b.size(), 2u + (2 + 4 + 4 + 2) + (2 + 6 + 4 + 2) + 2);
    ozmLoadRecords records;
    ASSERT_TRUE(ReadModelBytes(x.b, records));
    ozmModelDesc d = ozmDescribeRecords(records);
    ASSERT_EQ(d.indexLists.size(), 2u);
    EXPECT_EQ(d.indexLists[0].name, "abc");
    EXPECT_EQ(d.indexLists[0].data.indices, std::vector<uint32_t>{7});
    EXPECT_EQ(d.indexLists[1].name, "abcd");
    EXPECT_EQ(d.indexLists[1].data.indices, std::vector<uint32_t>{9});
}

// The second index list follows the first end record and must be ignored, so only one list is
// described.
TEST(BinaryReader, EndRecordStopsTheRead)
{
    Bytes x = Header();
    x.u16(OZM_REC_INDEX16).name("a").u32(0).end();
    x.u16(OZM_REC_INDEX16).name("b").u32(0).end();
    ozmLoadRecords records;
    ASSERT_TRUE(ReadModelBytes(x.b, records));
    EXPECT_EQ(ozmDescribeRecords(records).indexLists.size(), 1u);
}

TEST(BinaryReader, DataEndingBeforeTheEndRecordFails)
{
    ozmLoadRecords records;
    // An empty input, a bare header, and a record with no end id after it are all rejected.
    EXPECT_FALSE(ReadModelBytes(Header().b, records)) << "a header alone is a cut file";
    EXPECT_FALSE(ReadModelBytes({}, records));
    Bytes x = Header();
    x.u16(OZM_REC_INDEX16).name("a").u32(0);
    EXPECT_FALSE(ReadModelBytes(x.b, records));
}

TEST(BinaryReader, VertexSetByTextureSetCount)
{
    Bytes x = Header();
    x.u16(OZM_REC_VERTEX_SETS).name("v").u16(7).u32(1);
    for (int i = 0; i < 8; ++i)
        x.f32(static_cast<float>(i));
    x.end();
    ozmLoadRecords records;
    ASSERT_TRUE(ReadModelBytes(x.b, records));
    ozmModelDesc d = ozmDescribeRecords(records);
    ASSERT_EQ(d.vertexSets.size(), 1u);
    EXPECT_EQ(d.vertexSets[0].data.format, 0x103u);
    EXPECT_EQ(d.vertexSets[0].data.values[7], 7.0f);
}

TEST(BinaryReader, IndexListCounts)
{
    // Plain index lists may be empty, but empty strips are rejected with exactly one engine report
    // each.
    for (uint16_t id : {OZM_REC_INDEX16, OZM_REC_INDEX32}) {
        Bytes x = Header();
        x.u16(id).name("empty").u32(0).end();
        ozmLoadRecords records;
        EXPECT_TRUE(ReadModelBytes(x.b, records)) << id;
    }
    for (uint16_t id : {OZM_REC_STRIP16, OZM_REC_STRIP32}) {
        ReportWatcher watch;
        Bytes x = Header();
        x.u16(id).name("empty").u32(0).end();
        ozmLoadRecords records;
        EXPECT_FALSE(ReadModelBytes(x.b, records)) << id;
        EXPECT_EQ(watch.Count("Could not init index object"), 1);
    }
    {
        Bytes x = Header();
        // Values beyond 16 bits, up to the largest 32-bit value, must come back unchanged from a
        // 32-bit list.
        x.u16(OZM_REC_INDEX32).name("wide").u32(2).u32(70000).u32(0xFFFFFFFFu).end();
        ozmLoadRecords records;
        ASSERT_TRUE(ReadModelBytes(x.b, records));
        EXPECT_EQ(records.indexLists.head->payload->data.indices,
                  (std::vector<uint32_t>{70000, 0xFFFFFFFFu}));
    }
}

// One malformed input: a label for the test name, a builder for its bytes, and the engine report
// expected once.
struct BadCase {
    const char* what;
    Bytes (*make)();
    const char* report; // text of the engine error, or null for none
};

class BinaryMalformed : public ::testing::TestWithParam<BadCase> {};

TEST_P(BinaryMalformed, FailsTheRead)
{
    ReportWatcher watch;
    {
        ozmLoadRecords records;
        EXPECT_FALSE(ReadModelBytes(GetParam().make().b, records));
    }
    if (GetParam().report) {
        EXPECT_EQ(watch.Count(GetParam().report), 1) << (watch.Messages().empty() ? "" : watch.Messages()[0]);
    } else {
        // The first message is streamed only when the expectation fails, and it fails only when
        // the list is non-empty.
        EXPECT_TRUE(watch.Messages().empty()) << watch.Messages()[0];
    }
}

// A frame record whose reference names are given by the caller; each malformed case sets exactly
// one of them to a name that no record in the file defines.
Bytes Node(const std::string& group, const std::string& vertices, const std::string& indices,
           const std::string& skinning, const std::string& keys)
{
    Bytes x = Header();
    x.u16(OZM_REC_FRAME)
        .name("f")
        .f32(0)
        .f32(0)
        .f32(0)
        .name(group)
        .name(vertices)
        .name(indices)
        .name(skinning);
    // The six trailing names are written empty, which the cases below treat as naming nothing.
    x.name(keys).name("").name("").name("").name("").name("").name("");
    return x.end();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BinaryMalformed,
    ::testing::Values(
        BadCase{"unknown record id", [] { return Header().u16(6).end(); }, "Unknown data type"},
        BadCase{"id above the last", [] { return Header().u16(42).end(); }, "Unknown data type"},
        BadCase{"frame naming no material group", [] { return Node("g", "", "", "", ""); },
                "Applied material table reference not found"},
        BadCase{"frame naming no vertex set", [] { return Node("", "v", "", "", ""); },
                "Vertex reference not found"},
        BadCase{"frame naming no index list", [] { return Node("", "", "i", "", ""); },
                "Index reference not found"},
        BadCase{"frame naming no skinning", [] { return Node("", "", "", "s", ""); },
                "Skinning reference not found"},
        BadCase{"frame naming no key list", [] { return Node("", "", "", "", "k"); }, nullptr},
        BadCase{"material group naming no material",
                [] { return Header().u16(OZM_REC_GROUP32).name("g").u16(1).u32(3).name("m").end(); },
                "Material reference not found"},
        BadCase{"morph key naming no vertex set",
                [] { return Header().u16(OZM_REC_MORPHKEYS).name("k").f32(0).name("v").f32(-1).end(); },
                "Morph target not found"},
        BadCase{"vertex format with an unread bit",
                [] { return Header().u16(OZM_REC_VERTEX_FORMAT).name("v").u32(0x1 | 0x40).u32(0).end(); },
                "Could not init vertex object"},
        BadCase{
            "vertex format with two texture bits",
            [] {
                // Two texture bits at once must be rejected even though each alone is accepted by
                // the vertex-set test above.
                return Header().u16(OZM_REC_VERTEX_FORMAT).name("v").u32(0x1 | 0x100 | 0x200).u32(0).end();
            },
            "Could not init vertex object"},
        BadCase{"vertex count beyond the data",
                [] { return Header().u16(OZM_REC_VERTEX_FORMAT).name("v").u32(0x1).u32(0x40000000).end(); },
                "Could not init vertex object"},
        BadCase{"index count beyond the data",
                [] { return Header().u16(OZM_REC_INDEX32).name("i").u32(0xFFFFFFFF).end(); },
                "Could not init index object"},
        BadCase{"negative bone count",
                [] { return Header().u16(OZM_REC_SKINNING).name("s").u16(0x8000).u32(0).end(); }, nullptr},
        BadCase{"negative influence count",
                [] { return Header().u16(OZM_REC_SKINNING).name("s").u16(0).u32(1).u16(0xFFFF).end(); },
                nullptr},
        BadCase{"bone lists without a vertex set",
                [] { return Header().u16(OZM_REC_BONE_LISTS).u32(0).end(); }, nullptr},
        BadCase{"bone list count beyond the data",
                [] {
                    // A valid vertex format comes first, so the failure lies in the bone list
                    // count and not in a missing vertex set.
                    return Header()
                        .u16(OZM_REC_VERTEX_FORMAT)
                        .name("v")
                        .u32(1)
                        .u32(0)
                        .u16(OZM_REC_BONE_LISTS)
                        .u32(0x7FFFFFFF)
                        .end();
                },
                nullptr},
        BadCase{"camera track beyond the data",
                [] {
                    Bytes x = Header();
                    x.u16(OZM_REC_CAMERA3).name("c").u16(5).f32(1).f32(2).f32(3).f32(4).u32(0x10000000);
                    return x.end();
                },
                nullptr},
        BadCase{"morph channels beyond the data",
                [] { return Header().u16(OZM_REC_MORPHING).name("m").u16(0).u32(0xFFFFFFF0).end(); },
                nullptr},
        BadCase{"name without its zero",
                [] {
                    // The name runs to the end of the data with no zero, so the reader has no
                    // terminator to stop at.
                    Bytes x = Header();
                    x.u16(OZM_REC_INDEX16);
                    x.b.insert(x.b.end(), 3000, 'n');
                    return x;
                },
                nullptr},
        BadCase{"name longer than the line buffer",
                [] {
                    // 2048 characters plus the zero is one byte longer than what LongestNameFits
                    // accepts.
                    Bytes x = Header();
                    x.u16(OZM_REC_INDEX16).name(std::string(2048, 'n')).u32(0);
                    return x.end();
                },
                nullptr}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // the label becomes '_'.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(BinaryReader, LongestNameFits)
{
    Bytes x = Header();
    x.u16(OZM_REC_INDEX16).name(std::string(2047, 'n')).u32(0).end();
    ozmLoadRecords records;
    ASSERT_TRUE(ReadModelBytes(x.b, records));
    // 2047 characters plus the zero is the longest name that must still load in full.
    EXPECT_EQ(std::strlen(records.indexLists.head->name.GetText()), 2047u);
}

// The watcher collects any reports the failing reads make while every proper prefix of real writer
// output is tried.
TEST(BinaryReader, EveryTruncationFails)
{
    ReportWatcher watch;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ozmWriteModelBinary(MakeFullDesc(), bytes));
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        ozmLoadRecords records;
        ASSERT_FALSE(ReadModelBytes(cut, records)) << "cut at " << n << " of " << bytes.size();
    }
    ozmLoadRecords records;
    // The same bytes uncut must load, so the failures above come from the cuts and not from the
    // data.
    EXPECT_TRUE(ReadModelBytes(bytes, records));
}

} // namespace

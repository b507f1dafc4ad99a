#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmfilereader.h"
#include "engine/core/ozmpack.h"
#include "engine/core/ozmresource.h"
#include "testsupport/reportwatcher.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every line ReadLine gives, read into a buffer of exactly the caller's size so that the
// sanitizers see any write past it.
std::vector<std::string> AllLines(ozmFileReader& reader)
{
    std::vector<std::string> lines;
    auto line = std::make_unique<char[]>(kOzmLineSize);
    while (reader.ReadLine(line.get())) {
        lines.emplace_back(line.get());
        if (lines.size() > 100000)
            break; // a reader that never ends
    }
    return lines;
}

std::vector<std::string> LinesOfMemory(const std::string& bytes)
{
    // A heap copy of exactly the data: reading past it is caught.
    auto block = std::make_unique<char[]>(bytes.size() + 1);
    std::memcpy(block.get(), bytes.data(), bytes.size());
    ozmFileReader reader;
    reader.OpenMemory(block.get(), static_cast<int>(bytes.size()));
    return AllLines(reader);
}

using Lines = std::vector<std::string>;

struct LineCase {
    std::string bytes;
    Lines lines;
};

const LineCase kLineCases[] = {
    {"a\tb\r\n\r\nc", {"a b", "c"}},           // tab to space, blank line skipped, last line unterminated
    {std::string("ab\xC8xy\n"), {"ab", "xy"}}, // a byte of 200 ends the line like a CR
    {"one\ntwo\n", {"one", "two"}},
    {"", {}},
    {"\n", {""}},
    {"\n\n\nx", {"", "x"}}, // a leading line end gives one empty line, then the run is skipped
    {std::string("a\0b", 3), {"a", "b"}},
    {std::string("a\n\0b", 4), {"a", "", "b"}}, // a 0 after a line end is left for the next call
    {"a\x01"
     "b",
     {"a", "b"}},
    {"\t x\t", {"  x "}},
    {"a\n\tb", {"a", "b"}}, // a tab after a line end belongs to the line-end run
    {std::string("x\xFF\xFE\ny"), {"x", "y"}},
    {"last line without end", {"last line without end"}},
    {"~!{}", {"~!{}"}},
};

TEST(ReadLine, LineRulesOverMemoryBlocks)
{
    for (const auto& c : kLineCases)
        EXPECT_EQ(LinesOfMemory(c.bytes), c.lines) << "bytes [" << c.bytes << "]";
}

TEST(ReadLine, LineRulesOverFilesReadInSmallPieces)
{
    // The same cases from disk with buffer sizes that split line-end runs between two fills.
    zmtest::TempDir dir;
    for (int bufferSize : {1, 2, 3, 16384}) {
        for (const auto& c : kLineCases) {
            std::string path = dir / "lines.txt";
            zmtest::WriteBytes(path, c.bytes.data(), c.bytes.size());
            ozmFileReader reader;
            ASSERT_TRUE(reader.Open(path.c_str()));
            reader.SetBufferSize(bufferSize);
            EXPECT_EQ(AllLines(reader), c.lines) << "bytes [" << c.bytes << "] buffer " << bufferSize;
        }
    }
}

TEST(ReadLine, OverLongLinesAreCutAndReported)
{
    zmtest::ReportWatcher watch;
    struct Case {
        size_t length;
        bool reported;
    } cases[] = {{2046, false}, {2047, false}, {2048, true}, {5000, true}};
    for (const auto& c : cases) {
        watch.Clear();
        Lines lines = LinesOfMemory(std::string(c.length, 'x') + "\r\nnext");
        ASSERT_EQ(lines.size(), 2u) << c.length;
        EXPECT_EQ(lines[0], std::string(std::min<size_t>(c.length, kOzmLineSize - 1), 'x')) << c.length;
        EXPECT_EQ(lines[1], "next") << "the rest of a long line is dropped, length " << c.length;
        EXPECT_EQ(watch.Count("Buffer Overload while reading !!!"), c.reported ? 1 : 0) << c.length;
    }
    // A long last line without a line end.
    watch.Clear();
    EXPECT_EQ(LinesOfMemory(std::string(3000, 'y')), Lines{std::string(kOzmLineSize - 1, 'y')});
    EXPECT_EQ(watch.Count("Buffer Overload while reading !!!"), 1);
}

TEST(FileReader, ReadTakesOnlyWhatIsLeft)
{
    zmtest::TempDir dir;
    std::string path = dir / "data.bin";
    std::string bytes = "0123456789abcdefghij";
    zmtest::WriteText(path, bytes);

    ozmFileReader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    reader.SetBufferSize(3);
    EXPECT_EQ(reader.GetSize(), 20);
    char out[32] = {};
    EXPECT_EQ(reader.Read(out, 4), 4);
    EXPECT_EQ(std::string(out, 4), "0123");
    EXPECT_EQ(reader.Read(nullptr, 6), 6); // skipped
    EXPECT_FALSE(reader.IsEof());
    EXPECT_EQ(reader.Read(out, 100), 10);
    EXPECT_EQ(std::string(out, 10), "abcdefghij");
    EXPECT_TRUE(reader.IsEof());
    EXPECT_EQ(reader.GetPosition(), 20);
    EXPECT_EQ(reader.Read(out, 5), 0);
    EXPECT_EQ(reader.Read(out, -5), 0);

    ozmFileReader memory;
    memory.OpenMemory(bytes.data(), 5);
    EXPECT_EQ(memory.Read(out, 9), 5);
    EXPECT_EQ(std::string(out, 5), "01234");
    EXPECT_TRUE(memory.IsEof());
}

// A file that shrinks while it is read (another program rewrites it, or the disk fails) gives
// fewer bytes than its size said: reading ends where the bytes end, with a report, and never
// hands out what the buffer held from before.
TEST(FileReader, ShortReadEndsTheDataWithAReport)
{
    zmtest::TempDir dir;
    const std::string path = dir / "shrinks.txt";
    // 5,000 lines of 10 bytes; the C library may hold the first block from the open, so the
    // file is cut well past it.
    std::string text;
    for (int i = 0; i < 5000; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "line %04d\n", i);
        text += line;
    }
    struct Case {
        const char* what;
        int bufferSize;
        size_t keep; // bytes left in the file after the open (whole lines)
        bool lines;  // read by ReadLine, else by Read
    } cases[] = {
        {"read in pieces", 4000, 20000, false},
        {"read in big pieces", kOzmDefaultBufferSize, 20000, false},
        {"lines in pieces", 3000, 10000, true},
        {"lines in big pieces", kOzmDefaultBufferSize, 10000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zmtest::WriteText(path, text);
        zmtest::ReportWatcher watch;
        ozmFileReader reader;
        reader.noPacks = 1;
        ASSERT_TRUE(reader.Open(path.c_str()));
        reader.SetBufferSize(c.bufferSize);
        std::filesystem::resize_file(path, c.keep);
        std::string got;
        if (c.lines) {
            auto line = std::make_unique<char[]>(kOzmLineSize);
            while (reader.ReadLine(line.get()))
                got += std::string(line.get()) + "\n";
        } else {
            std::vector<char> out(text.size());
            const int taken = reader.Read(out.data(), static_cast<int>(out.size()));
            got.assign(out.data(), static_cast<size_t>(std::max(taken, 0)));
        }
        EXPECT_EQ(got.size(), c.keep);
        EXPECT_TRUE(got == text.substr(0, c.keep)) << "the bytes read are the file's";
        EXPECT_TRUE(reader.IsEof());
        EXPECT_EQ(reader.GetPosition(), static_cast<int32_t>(c.keep));
        EXPECT_EQ(watch.Count("File read error"), 1);
    }
}

TEST(FileReader, HoldRestGivesTheUnreadBytesInOneBlock)
{
    zmtest::TempDir dir;
    std::string path = dir / "data.bin";
    const std::string bytes = "0123456789abcdefghij";
    zmtest::WriteText(path, bytes);

    // A file read partly through a small buffer: the rest from the read position, which stays.
    ozmFileReader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    reader.SetBufferSize(3);
    char out[8] = {};
    ASSERT_EQ(reader.Read(out, 5), 5);
    const uint8_t* rest = reader.HoldRest();
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rest), 15), "56789abcdefghij");
    EXPECT_EQ(reader.GetPosition(), 5);
    EXPECT_EQ(reader.Read(out, 3), 3) << "reading goes on from the same place";
    EXPECT_EQ(std::string(out, 3), "567");
    EXPECT_EQ(reader.Read(nullptr, 12), 12);
    EXPECT_EQ(reader.HoldRest(), nullptr) << "nothing left";

    // A memory block gives its own bytes.
    ozmFileReader memory;
    memory.OpenMemory(bytes.data(), 20);
    ASSERT_EQ(memory.Read(out, 2), 2);
    EXPECT_EQ(memory.HoldRest(), reinterpret_cast<const uint8_t*>(bytes.data()) + 2);
}

TEST(FileReader, LargePiecesMixedWithSmallReadsKeepTheOrder)
{
    // Pieces larger than the buffer go straight to the destination once the buffer is used
    // up; small reads, skips and lines around them go on from the right place.
    zmtest::TempDir dir;
    std::string path = dir / "data.bin";
    std::string bytes;
    for (int i = 0; i < 200; ++i)
        bytes += static_cast<char>('a' + i % 26);
    bytes += "\nlast line\n";
    zmtest::WriteText(path, bytes);
    ozmFileReader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    reader.SetBufferSize(16);
    std::string out(100, '\0');
    ASSERT_EQ(reader.Read(out.data(), 3), 3);
    ASSERT_EQ(reader.Read(out.data() + 3, 97), 97);
    EXPECT_EQ(out, bytes.substr(0, 100));
    EXPECT_EQ(reader.Read(nullptr, 40), 40);
    ASSERT_EQ(reader.Read(out.data(), 50), 50);
    EXPECT_EQ(out.substr(0, 50), bytes.substr(140, 50));
    EXPECT_EQ(reader.GetPosition(), 190);
    auto line = std::make_unique<char[]>(kOzmLineSize);
    ASSERT_TRUE(reader.ReadLine(line.get()));
    EXPECT_EQ(std::string(line.get()), bytes.substr(190, 10));
    ASSERT_TRUE(reader.ReadLine(line.get()));
    EXPECT_EQ(std::string(line.get()), "last line");
    EXPECT_EQ(reader.Read(out.data(), 20), 0) << "nothing past the end";
}

TEST(FileReader, BufferSizeTakesEffectOnlyOnAnOpenFile)
{
    zmtest::TempDir dir;
    std::string path = dir / "a.txt";
    zmtest::WriteText(path, "first line\nsecond line\n");
    ozmFileReader reader;
    reader.SetBufferSize(100);
    EXPECT_EQ(reader.GetBufferSize(), kOzmDefaultBufferSize);
    ASSERT_TRUE(reader.Open(path.c_str()));
    reader.SetBufferSize(4);
    EXPECT_EQ(reader.GetBufferSize(), 4);
    reader.Fill();
    ASSERT_NE(reader.GetCursor(), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.GetCursor()), 4), "firs");

    // Changing the size in the middle of reading loses nothing.
    auto line = std::make_unique<char[]>(kOzmLineSize);
    char word[6] = {};
    EXPECT_EQ(reader.Read(word, 6), 6);
    reader.SetBufferSize(5);
    ASSERT_TRUE(reader.ReadLine(line.get()));
    EXPECT_STREQ(line.get(), "line");
    ASSERT_TRUE(reader.ReadLine(line.get()));
    EXPECT_STREQ(line.get(), "second line");
    EXPECT_FALSE(reader.ReadLine(line.get()));

    ozmFileReader memory;
    memory.OpenMemory("abc", 3);
    memory.SetBufferSize(1);
    EXPECT_EQ(memory.GetBufferSize(), 3);
}

TEST(FileReader, MissingFilesFailAndLeaveTheReaderClosed)
{
    zmtest::TempDir dir;
    ozmFileReader reader;
    auto line = std::make_unique<char[]>(kOzmLineSize);
    for (const char* name : {"", "no/such/file.txt"}) {
        EXPECT_FALSE(reader.Open(name)) << name;
        EXPECT_TRUE(reader.IsEof());
        EXPECT_FALSE(reader.ReadLine(line.get()));
    }
    EXPECT_FALSE(reader.Open(nullptr));
    EXPECT_FALSE(reader.Open(dir.Path().string().c_str())) << "a folder is not a file";

    // A failed open after a good one reads nothing of the old file.
    std::string path = dir / "a.txt";
    zmtest::WriteText(path, "old\n");
    ASSERT_TRUE(reader.Open(path.c_str()));
    EXPECT_FALSE(reader.Open((dir / "missing.txt").c_str()));
    EXPECT_FALSE(reader.ReadLine(line.get()));
}

TEST(FileReader, ReopeningReadsTheNewSource)
{
    zmtest::TempDir dir;
    std::string a = dir / "a.txt", b = dir / "b.txt";
    zmtest::WriteText(a, "alpha\n");
    zmtest::WriteText(b, "beta\n");
    ozmFileReader reader;
    ASSERT_TRUE(reader.Open(a.c_str()));
    EXPECT_EQ(AllLines(reader), Lines{"alpha"});
    ASSERT_TRUE(reader.Open(b.c_str()));
    EXPECT_EQ(AllLines(reader), Lines{"beta"});
    reader.OpenMemory("gamma", 5);
    EXPECT_EQ(AllLines(reader), Lines{"gamma"});
    ASSERT_TRUE(reader.Open(a.c_str()));
    EXPECT_EQ(AllLines(reader), Lines{"alpha"});

    // Once a block is closed nothing of it is read.
    reader.OpenMemory("delta\n", 6);
    reader.Close(false);
    EXPECT_EQ(AllLines(reader), Lines{});
    EXPECT_FALSE(reader.IsMemoryMode());
}

TEST(FileReader, NamesAreResolvedOnOpen)
{
    zmtest::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Art" / "Textures");
    zmtest::WriteText(dir / "Art/Textures/Wall.TGA", "wall\n");
    ozmFileReader reader;
    std::string asWritten = dir.Path().string() + "\\art\\textures\\wall.tga";
    ASSERT_TRUE(reader.Open(asWritten.c_str()));
    EXPECT_EQ(AllLines(reader), Lines{"wall"});
    EXPECT_FALSE(reader.Open((dir.Path().string() + "\\art\\textures\\floor.tga").c_str()));
}

struct KindCase {
    int kind;
    std::string bytes;
    bool binary;
};

const KindCase kKindCases[] = {
    {kOzmFileKindModel, "// engine model\n", false},
    {kOzmFileKindModel, std::string("\x01\x00\x00\x00", 4), true},
    {kOzmFileKindModel, "frame", true},
    {kOzmFileKindModel, "/", false},
    {kOzmFileKindX, "xof 0302bin 0032", true},
    {kOzmFileKindX, "xof 0302BiN 0064", true},
    {kOzmFileKindX, "xof 0302txt 0032", false},
    {kOzmFileKindX, "xof 0302bin ", true}, // 12 bytes
    {kOzmFileKindX, "xof 0302bin", false}, // 11 bytes: too short
    {kOzmFileKindX, "", false},
    {0, "xof 0302bin 0032", false},
    {5, "anything", false},
};

TEST(FileReader, BinaryDetectionOnFiles)
{
    zmtest::TempDir dir;
    for (const auto& c : kKindCases) {
        std::string path = dir / "model";
        zmtest::WriteBytes(path, c.bytes.data(), c.bytes.size());
        ozmFileReader reader;
        bool binary = !c.binary;
        ASSERT_TRUE(reader.Open(path.c_str(), c.kind, &binary));
        EXPECT_EQ(binary, c.binary) << "kind " << c.kind << " [" << c.bytes << "]";
        // Detection consumes nothing.
        EXPECT_EQ(reader.GetPosition(), 0);
        std::string all(c.bytes.size(), '\0');
        EXPECT_EQ(reader.Read(all.data(), static_cast<int>(all.size())), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(all, c.bytes);
    }
}

TEST(FileReader, BinaryDetectionOnPackEntries)
{
    ozmEngineCore engine;
    auto* pack = new ozmPack("models");
    for (size_t i = 0; i < std::size(kKindCases); ++i)
        pack->AddEntry("case" + std::to_string(i), kKindCases[i].bytes.data(),
                       static_cast<int32_t>(kKindCases[i].bytes.size()));
    engine.GetPackList().GetPacks().Append(pack);
    for (size_t i = 0; i < std::size(kKindCases); ++i) {
        const auto& c = kKindCases[i];
        ozmFileReader reader;
        bool binary = !c.binary;
        ASSERT_TRUE(reader.Open(("case" + std::to_string(i)).c_str(), c.kind, &binary));
        EXPECT_TRUE(reader.IsMemoryMode());
        EXPECT_EQ(binary, c.binary) << "kind " << c.kind << " [" << c.bytes << "]";
    }
}

TEST(FileReader, PacksComeBeforeTheDisk)
{
    zmtest::TempDir dir;
    std::string path = dir / "song.txt";
    zmtest::WriteText(path, "from disk\n");
    const std::string packed = "from pack\nsecond\n";

    ozmFileReader reader;
    {
        ozmEngineCore engine;
        auto* pack = new ozmPack("data");
        pack->AddEntry(path, packed.data(), static_cast<int32_t>(packed.size()));
        engine.GetPackList().GetPacks().Append(pack);

        ASSERT_TRUE(reader.Open(path.c_str()));
        EXPECT_EQ(AllLines(reader), (Lines{"from pack", "second"}));

        reader.noPacks = 1;
        ASSERT_TRUE(reader.Open(path.c_str()));
        EXPECT_EQ(AllLines(reader), Lines{"from disk"});
        reader.noPacks = 0;

        // An entry named by its file name answers for that name in any folder, with no such
        // file on disk.
        pack->AddEntry("notes.txt", packed.data(), 9);
        ASSERT_TRUE(reader.Open("elsewhere/Notes.txt"));
        EXPECT_EQ(AllLines(reader), Lines{"from pack"});
    }
    // Without the engine object the packs are not consulted.
    ASSERT_TRUE(reader.Open(path.c_str()));
    EXPECT_EQ(AllLines(reader), Lines{"from disk"});
}

TEST(FileReader, BuiltInResourcesAreTheLastResort)
{
    static const char kPicture[] = "BM built-in picture";
    static const char kBitmap[] = "bitmap bytes";
    ozmRegisterResource("TEXTURE", "test/builtin.bmp", kPicture, sizeof kPicture - 1);
    ozmRegisterResource("BITMAP", "test/other.bmp", kBitmap, sizeof kBitmap - 1);
    ozmRegisterResource("TEXTURE", "test/empty.bmp", kPicture, 0);
    ozmRegisterResource("ICON", "test/icon.bmp", kPicture, sizeof kPicture - 1);

    ozmFileReader reader;
    ASSERT_TRUE(reader.Open("TEST/Builtin.bmp"));
    EXPECT_EQ(reader.GetSize(), static_cast<int>(sizeof kPicture - 1));
    EXPECT_EQ(AllLines(reader), Lines{"BM built-in picture"});
    ASSERT_TRUE(reader.Open("test/other.bmp"));
    EXPECT_EQ(AllLines(reader), Lines{"bitmap bytes"});
    EXPECT_FALSE(reader.Open("test/empty.bmp"));
    EXPECT_FALSE(reader.Open("test/icon.bmp")) << "only TEXTURE and BITMAP resources open";

    // A file on disk wins over a resource of the same name.
    zmtest::TempDir dir;
    std::string path = dir / "shadow.bmp";
    zmtest::WriteText(path, "disk");
    ozmRegisterResource("TEXTURE", path.c_str(), kPicture, sizeof kPicture - 1);
    ASSERT_TRUE(reader.Open(path.c_str()));
    EXPECT_EQ(AllLines(reader), Lines{"disk"});
}

TEST(Pack, FindEntry)
{
    static const char a[] = "a", b[] = "b", c[] = "c";
    ozmPack pack("p");
    pack.AddEntry("art/Textures/Wall.tga", a, 1);
    pack.AddEntry("wall.tga", b, 1);
    pack.AddEntry("Floor.TGA", c, 1);

    struct Case {
        const char* name;
        bool wholeName;
        const char* data;
    } cases[] = {
        {"art/Textures/Wall.tga", true, a},
        {"ART/TEXTURES/WALL.TGA", true, a},
        {"art\\Textures\\Wall.tga", true, nullptr}, // separators are compared as they are
        {"models/wall.tga", true, nullptr},
        {"models/wall.tga", false, b}, // file name only
        {"floor.tga", true, c},
        {"x/FLOOR.tga", false, c},
        {"Floor.TG", true, nullptr},
        {"", true, nullptr},
        {nullptr, true, nullptr},
    };
    for (const auto& k : cases) {
        const ozmPackEntry* entry = pack.FindEntry(k.name, k.wholeName);
        const char* label = k.name ? k.name : "(null)";
        if (!k.data) {
            EXPECT_EQ(entry, nullptr) << label;
            continue;
        }
        ASSERT_NE(entry, nullptr) << label;
        EXPECT_EQ(reinterpret_cast<const char*>(entry->data), k.data) << label;
    }
}

TEST(Pack, ListTriesPacksInOrderWholeNameFirst)
{
    static const char first[] = "1", second[] = "2", third[] = "3";
    ozmPackList list;
    EXPECT_EQ(list.Find("anything"), nullptr);
    auto* p1 = new ozmPack("one");
    p1->AddEntry("box.ozm", first, 1);
    auto* p2 = new ozmPack("two");
    p2->AddEntry("models/box.ozm", second, 1);
    p2->AddEntry("cone.ozm", third, 1);
    list.GetPacks().Append(p1);
    list.GetPacks().Append(p2);

    // The first pack answers by file name before the second is asked for the whole name.
    EXPECT_EQ(reinterpret_cast<const char*>(list.Find("models/box.ozm")->data), first);
    EXPECT_EQ(reinterpret_cast<const char*>(list.Find("x/cone.ozm")->data), third);
    EXPECT_EQ(list.Find("sphere.ozm"), nullptr);
    list.GetPacks().Remove(p1, true);
    EXPECT_EQ(reinterpret_cast<const char*>(list.Find("models/box.ozm")->data), second);
}

} // namespace

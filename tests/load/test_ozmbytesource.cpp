// Image files decoded from disk piece by piece: the same pictures as from memory, whatever the
// size of the window the file is read through, and rejected when cut short anywhere.
#include "engine/load/ozmbmpreader.h"
#include "engine/load/ozmbmpwriter.h"
#include "engine/load/ozmbytesource.h"
#include "engine/load/ozmddsreader.h"
#include "engine/load/ozmddswriter.h"
#include "engine/load/ozmtgareader.h"
#include "engine/load/ozmtgawriter.h"
#include "imagetestutil.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using FromMemory = ozmImage* (*)(const uint8_t*, size_t);
using FromSource = ozmImage* (*)(ozmByteSource&);

// Decodes the file at path through a window of the given size.
std::unique_ptr<ozmImage> DecodeFile(const std::string& path, size_t window, FromSource decode)
{
    ozmFileReader reader;
    if (!reader.Open(path.c_str()))
        return nullptr;
    ozmByteSource source(reader, window);
    return std::unique_ptr<ozmImage>(decode(source));
}

// "" when both images are there and alike in size, layout, alpha flag and every byte.
std::string Same(const ozmImage* got, const ozmImage* want)
{
    if (!got || !want)
        return got ? "decoded, expected null" : "null";
    if (got->width[0] != want->width[0] || got->height[0] != want->height[0] ||
        got->levelCount != want->levelCount || got->bitsPerPixel != want->bitsPerPixel ||
        got->hasAlpha != want->hasAlpha || got->GetTotalSize() != want->GetTotalSize())
        return "layout differs";
    if (std::memcmp(got->pixels, want->pixels, want->GetTotalSize()) != 0)
        return "pixels differ";
    return "";
}

// A picture with no more colours than `bits` can index (more bits: any colours).
std::unique_ptr<ozmImage> RunsPictureFor(int bits, int w, int h)
{
    return imgtest::MakeImage(w, h, [bits](int x, int y) -> uint32_t {
        if (bits > 8)
            return imgtest::Busy(x, y);
        // Runs of one colour for the run-length coder, broken every few pixels.
        const uint32_t i = static_cast<uint32_t>((x / 3 * 7 + y * 3) % (1 << bits));
        return 0xFF000000u | (i * 40 % 256) << 16 | (255 - i) << 8 | (i * 97 % 256);
    });
}

struct FileCase {
    std::string name;
    Bytes bytes;
    FromMemory fromMemory;
    FromSource fromSource;
};

std::vector<FileCase> Files(int w, int h)
{
    std::vector<FileCase> files;
    auto bmp = [&](const char* name, ozmBmpWriteOptions options) {
        Bytes bytes;
        if (ozmWriteBmp(*RunsPictureFor(options.bitCount, w, h), options, bytes))
            files.push_back({name, bytes, &ozmBmpReader::Decode, &ozmBmpReader::Decode});
        else
            ADD_FAILURE() << "cannot write " << name;
    };
    bmp("BMP 1-bit", {1, false, false});
    bmp("BMP 4-bit top-down", {4, false, true});
    bmp("BMP 8-bit", {8, false, false});
    bmp("BMP 8-bit RLE", {8, true, false});
    bmp("BMP 24-bit", {24, false, false});
    bmp("BMP 24-bit top-down", {24, false, true});
    bmp("BMP 32-bit", {32, false, false});
    bmp("BMP 32-bit top-down", {32, false, true});
    auto tga = [&](const char* name, ozmTgaWriteOptions options, bool rightFirst) {
        Bytes bytes;
        if (ozmWriteTga(*RunsPictureFor(32, w, h), options, bytes)) {
            if (rightFirst)
                bytes[17] |= 0x10; // the same bytes read as rows stored from the right
            files.push_back({name, bytes, &ozmTgaReader::Decode, &ozmTgaReader::Decode});
        } else {
            ADD_FAILURE() << "cannot write " << name;
        }
    };
    tga("TGA 24-bit", {24, false, false}, false);
    tga("TGA 32-bit top first", {32, false, true}, false);
    tga("TGA 32-bit from the right", {32, false, false}, true);
    tga("TGA 24-bit RLE", {24, true, false}, false);
    tga("TGA 32-bit RLE top first", {32, true, true}, true);
    auto dds = [&](const char* name, ozmDdsWriteOptions options) {
        Bytes bytes;
        if (ozmWriteDds(*RunsPictureFor(32, w, h), options, bytes))
            files.push_back({name, bytes, &ozmDdsReader::Decode, &ozmDdsReader::Decode});
        else
            ADD_FAILURE() << "cannot write " << name;
    };
    dds("DDS DXT1", {ozmDdsCoding::DXT1, false});
    dds("DDS DXT5 with mips", {ozmDdsCoding::DXT5, true});
    dds("DDS A8R8G8B8 with mips", {ozmDdsCoding::A8R8G8B8, true});
    dds("DDS X8R8G8B8", {ozmDdsCoding::X8R8G8B8, false});
    return files;
}

TEST(ByteSource, FilesDecodeAsFromMemoryThroughAnyWindow)
{
    zmtest::TempDir dir;
    // Odd sizes: rows of 24-bit and palette pictures carry padding, and the windows below
    // split rows, run-length packets and pixels at every kind of place.
    for (const FileCase& file : Files(37, 11)) {
        const std::string path = dir / "picture";
        zmtest::WriteBytes(path, file.bytes.data(), file.bytes.size());
        std::unique_ptr<ozmImage> want(file.fromMemory(file.bytes.data(), file.bytes.size()));
        ASSERT_TRUE(want) << file.name;
        for (size_t window : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64}, size_t{148},
                              size_t{149}, size_t{1000}, ozmByteSource::kDefaultWindow}) {
            SCOPED_TRACE(file.name + ", window " + std::to_string(window));
            EXPECT_EQ(Same(DecodeFile(path, window, file.fromSource).get(), want.get()), "");
        }
    }
}

TEST(ByteSource, LargeFilesLoadByNameAsFromMemory)
{
    // Larger than the reader's buffer and the source's window: rows come straight from the
    // file into the picture, and the window is refilled many times.
    zmtest::TempDir dir;
    const std::vector<FileCase> files = Files(301, 257);
    for (const FileCase& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = dir / "picture";
        zmtest::WriteBytes(path, file.bytes.data(), file.bytes.size());
        std::unique_ptr<ozmImage> want(file.fromMemory(file.bytes.data(), file.bytes.size()));
        ASSERT_TRUE(want);
        EXPECT_EQ(Same(DecodeFile(path, ozmByteSource::kDefaultWindow, file.fromSource).get(), want.get()),
                  "");
        EXPECT_EQ(Same(DecodeFile(path, 4093, file.fromSource).get(), want.get()), "");
    }
    // The readers' own entry by name takes the same path.
    const Bytes& bmp = files[4].bytes; // 24-bit
    zmtest::WriteBytes(dir / "a.bmp", bmp.data(), bmp.size());
    std::unique_ptr<ozmImage> want(ozmBmpReader::Decode(bmp.data(), bmp.size()));
    ozmBmpReader reader;
    std::unique_ptr<ozmImage> got(reader.Load((dir / "a.bmp").c_str()));
    EXPECT_EQ(Same(got.get(), want.get()), "");
}

TEST(ByteSource, FilesCutShortAnywhereAreRejected)
{
    // Files cut in every section, through windows that split everything: each length in the
    // headers and palettes (the first 140 bytes), then every third one through the gap
    // before the pixels, the rows and the packets, and the last few. Only a run-length BMP
    // missing no more than its end marker still holds a whole picture.
    zmtest::TempDir dir;
    for (const FileCase& file : Files(7, 3)) {
        SCOPED_TRACE(file.name);
        const bool rleBmp = file.name == "BMP 8-bit RLE";
        const size_t size = file.bytes.size();
        for (size_t length = 0; length < size; length += length < 140 || length + 4 > size ? 1 : 3) {
            std::unique_ptr<ozmImage> fromMemory(file.fromMemory(file.bytes.data(), length));
            if (!rleBmp || length + 2 < size) {
                EXPECT_FALSE(fromMemory) << "memory decode took a file cut at " << length;
            }
            // A new file each time: cutting short a file just written can wait for the disk.
            const std::string path = dir / (file.name + " cut at " + std::to_string(length));
            zmtest::WriteBytes(path, file.bytes.data(), length);
            for (size_t window : {size_t{5}, size_t{64}}) {
                std::unique_ptr<ozmImage> fromFile = DecodeFile(path, window, file.fromSource);
                const std::string where = "cut at " + std::to_string(length) + " of " + std::to_string(size);
                if (fromMemory)
                    EXPECT_EQ(Same(fromFile.get(), fromMemory.get()), "") << where;
                else
                    EXPECT_FALSE(fromFile) << where << ", window " << window;
            }
        }
    }
}

// A cube-map DDS of six square faces, each its own picture, coded alike.
Bytes CubeFile(int size, ozmDdsWriteOptions options)
{
    constexpr size_t kHeader = 128;
    Bytes file;
    for (uint32_t face = 0; face < 6; ++face) {
        auto picture = imgtest::MakeImage(size, size, [face](int x, int y) -> uint32_t {
            return imgtest::Busy(x, y) ^ (face * 0x00203040u);
        });
        Bytes one;
        if (!ozmWriteDds(*picture, options, one) || one.size() <= kHeader)
            return {};
        file.insert(file.end(), one.begin() + (face == 0 ? 0 : static_cast<std::ptrdiff_t>(kHeader)),
                    one.end());
    }
    file[113] |= 0xFE; // a cube map with all six faces (0x200 | 0xFC00)
    return file;
}

TEST(ByteSource, CubeMapFilesDecodeAsFromMemoryThroughAnyWindowAndFailCutShort)
{
    zmtest::TempDir dir;
    for (ozmDdsWriteOptions options :
         {ozmDdsWriteOptions{ozmDdsCoding::A8R8G8B8, true}, ozmDdsWriteOptions{ozmDdsCoding::DXT1, false}}) {
        const Bytes file = CubeFile(9, options);
        ASSERT_FALSE(file.empty());
        std::unique_ptr<ozmImage> want[6];
        ASSERT_TRUE(ozmDdsReader::DecodeCubeFaces(file.data(), file.size(), want));
        const std::string path = dir / "sky.dds";
        zmtest::WriteBytes(path, file.data(), file.size());
        for (size_t window : {size_t{1}, size_t{7}, size_t{149}, ozmByteSource::kDefaultWindow}) {
            ozmFileReader reader;
            ASSERT_TRUE(reader.Open(path.c_str()));
            ozmByteSource source(reader, window);
            std::unique_ptr<ozmImage> got[6];
            ASSERT_TRUE(ozmDdsReader::DecodeCubeFaces(source, got)) << "window " << window;
            for (int face = 0; face < 6; ++face)
                EXPECT_EQ(Same(got[face].get(), want[face].get()), "")
                    << "face " << face << ", window " << window;
        }
        // Cut anywhere, the file is no cube map: a face or a level would be missing.
        for (size_t length = 0; length < file.size(); length += length < 140 ? 1 : 5) {
            const std::string cut = dir / ("cut at " + std::to_string(length));
            zmtest::WriteBytes(cut, file.data(), length);
            ozmFileReader reader;
            ASSERT_TRUE(reader.Open(cut.c_str()));
            ozmByteSource source(reader, 5);
            std::unique_ptr<ozmImage> faces[6];
            EXPECT_FALSE(ozmDdsReader::DecodeCubeFaces(source, faces)) << "cut at " << length;
        }
    }
}

TEST(ByteSource, TakesTheBytesInOrderAndNeverPastTheEnd)
{
    zmtest::TempDir dir;
    Bytes bytes(1000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    const std::string path = dir / "bytes";
    zmtest::WriteBytes(path, bytes.data(), bytes.size());

    // The same steps through memory and through files with small and large windows.
    std::vector<std::function<std::unique_ptr<ozmByteSource>()>> makers = {
        [&] { return std::make_unique<ozmByteSource>(bytes.data(), bytes.size()); },
    };
    std::vector<std::unique_ptr<ozmFileReader>> readers;
    for (size_t window : {size_t{1}, size_t{10}, size_t{4096}})
        makers.push_back([&, window] {
            readers.push_back(std::make_unique<ozmFileReader>());
            EXPECT_TRUE(readers.back()->Open(path.c_str()));
            return std::make_unique<ozmByteSource>(*readers.back(), window);
        });
    for (size_t m = 0; m < makers.size(); ++m) {
        SCOPED_TRACE("source " + std::to_string(m));
        auto src = makers[m]();
        EXPECT_EQ(src->Left(), 1000u);
        const uint8_t* p = src->Need(20);
        ASSERT_TRUE(p);
        EXPECT_GE(src->Held(), 20u);
        EXPECT_EQ(std::memcmp(p, bytes.data(), 20), 0);
        src->Take(15);
        ASSERT_TRUE(src->Skip(100)); // now at 115
        Bytes copy(600);
        ASSERT_TRUE(src->Copy(copy.data(), copy.size())); // 115 to 715
        EXPECT_EQ(std::memcmp(copy.data(), bytes.data() + 115, copy.size()), 0);
        EXPECT_EQ(src->Position(), 715u);
        p = src->Need(285);
        ASSERT_TRUE(p) << "the last bytes in one piece";
        EXPECT_EQ(std::memcmp(p, bytes.data() + 715, 285), 0);
        // Nothing past the end, and a refusal takes nothing.
        EXPECT_FALSE(src->Need(286));
        EXPECT_FALSE(src->Copy(copy.data(), 286));
        EXPECT_FALSE(src->Skip(286));
        EXPECT_EQ(src->Position(), 715u);
        src->Take(285);
        EXPECT_EQ(src->Left(), 0u);
        EXPECT_FALSE(src->Need(1));
        EXPECT_TRUE(src->Skip(0));
    }
}

} // namespace

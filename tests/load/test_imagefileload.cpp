// The readers' file entry: names opened through the engine's reader, the whole file decoded.
#include "engine/load/ozmbmpreader.h"
#include "engine/load/ozmbmpwriter.h"
#include "engine/load/ozmddsreader.h"
#include "engine/load/ozmddswriter.h"
#include "engine/load/ozmtgareader.h"
#include "engine/load/ozmtgawriter.h"
#include "imagetestutil.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A 150×40 picture written as 32-bit BMP, TGA and A8R8G8B8 DDS must come back pixel for pixel when
// each file is loaded by name. Wrong-format, missing, empty and null names must all give null.
TEST(ImageFileLoad, ReadsFilesByName)
{
    zmtest::TempDir dir;
    // Bigger than the reader's default buffer, so a file that came in pieces would show.
    auto src = imgtest::MakeImage(150, 40, imgtest::Busy);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ozmWriteBmp(*src, {32, false, false}, bytes));
    zmtest::WriteBytes(dir / "a.bmp", bytes.data(), bytes.size());
    ASSERT_TRUE(ozmWriteTga(*src, {32, true, true}, bytes));
    zmtest::WriteBytes(dir / "a.tga", bytes.data(), bytes.size());
    ASSERT_TRUE(ozmWriteDds(*src, {ozmDdsCoding::A8R8G8B8, false}, bytes));
    zmtest::WriteBytes(dir / "a.dds", bytes.data(), bytes.size());

    ozmBmpReader bmp;
    std::unique_ptr<ozmImage> img(bmp.Load((dir / "a.bmp").c_str()));
    ASSERT_TRUE(img);
    EXPECT_EQ(imgtest::ComparePixels(*img, *src), "");
    // Loading by name leaves the reader out of memory mode.
    EXPECT_FALSE(bmp.IsMemoryMode());

    ozmTgaReader tga;
    img.reset(tga.Load((dir / "a.tga").c_str()));
    ASSERT_TRUE(img);
    EXPECT_EQ(imgtest::ComparePixels(*img, *src), "");
    // The readers reject each other's files, so the texture loader can try them in turn.
    img.reset(tga.Load((dir / "a.bmp").c_str()));
    EXPECT_FALSE(img);

    ozmDdsReader dds;
    img.reset(dds.Load((dir / "a.dds").c_str()));
    ASSERT_TRUE(img);
    EXPECT_EQ(imgtest::ComparePixels(*img, *src), "");

    EXPECT_FALSE(std::unique_ptr<ozmImage>(bmp.Load((dir / "missing.bmp").c_str())));
    EXPECT_FALSE(std::unique_ptr<ozmImage>(bmp.Load(""))); // nothing open
    EXPECT_FALSE(std::unique_ptr<ozmImage>(tga.Load("")));
    // A null name with no file already open gives null.
    EXPECT_FALSE(std::unique_ptr<ozmImage>(dds.Load(nullptr)));
}

// Load(nullptr) reads a file opened earlier with Open, and LoadFromMemory reads a caller's block.
TEST(ImageFileLoad, AlreadyOpenFileAndMemory)
{
    zmtest::TempDir dir;
    auto src = imgtest::MakeImage(5, 3, imgtest::Busy);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ozmWriteBmp(*src, {24, false, true}, bytes));
    zmtest::WriteBytes(dir / "b.bmp", bytes.data(), bytes.size());
    ozmBmpReader bmp;
    ASSERT_TRUE(bmp.Open((dir / "b.bmp").c_str()));
    std::unique_ptr<ozmImage> img(bmp.Load(nullptr));
    ASSERT_TRUE(img);
    // The BMP has 24 bits, so alpha is masked off; Busy's alpha varies and would not survive.
    EXPECT_EQ(imgtest::ComparePixels(*img, *src, 0x00FFFFFF), "");

    ASSERT_TRUE(ozmWriteTga(*src, {32, false, false}, bytes));
    ozmTgaReader tga;
    img.reset(tga.LoadFromMemory(bytes.data(), static_cast<int>(bytes.size())));
    ASSERT_TRUE(img);
    EXPECT_EQ(imgtest::ComparePixels(*img, *src), "");
    EXPECT_FALSE(tga.IsMemoryMode()) << "the caller's block is let go";
    // The first 10 bytes alone are too short to hold the picture, so nothing is returned.
    EXPECT_FALSE(std::unique_ptr<ozmImage>(tga.LoadFromMemory(bytes.data(), 10)));
}

} // namespace

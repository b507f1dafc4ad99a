// Where a texture finds its picture: the search through the engine's folders, ".tsc"
// redirection files and the DDS of the same title.
#include "engine/load/ozmbmpwriter.h"
#include "engine/load/ozmddswriter.h"
#include "engine/load/ozmimagefile.h"
#include "engine/load/ozmtgawriter.h"
#include "imagetestutil.h"
#include "testsupport/testsupport.h"
#include "texturetestutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class TextureLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ozmRegisterStandardImageReaders();
        std::filesystem::create_directories(dir.Path() / "textures");
        std::filesystem::create_directories(dir.Path() / "base");
        std::filesystem::create_directories(dir.Path() / "walls");
        std::filesystem::create_directories(dir.Path() / "shared");
        ozmTextureEnvironment& env = ozmGetTextureEnvironment();
        saved = env;
        env.textureFolder = dir / "textures";
        env.baseFolder = dir / "base";
    }
    void TearDown() override { ozmGetTextureEnvironment() = saved; }

    // A 2 x 1 picture whose first pixel tells the files apart.
    void WriteBmp(const std::string& path, uint32_t mark)
    {
        auto img = imgtest::MakeImage(2, 1, [mark](int x, int) { return x ? 0u : mark; });
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ozmWriteBmp(*img, {24, false, false}, bytes));
        zmtest::WriteBytes(path, bytes.data(), bytes.size());
    }
    void WriteTga(const std::string& path, uint32_t mark)
    {
        auto img = imgtest::MakeImage(2, 1, [mark](int x, int) { return x ? 0u : mark; });
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ozmWriteTga(*img, {32, false, false}, bytes));
        zmtest::WriteBytes(path, bytes.data(), bytes.size());
    }
    void WriteDds(const std::string& path)
    {
        auto img = imgtest::MakeImage(4, 4, imgtest::Busy);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ozmWriteDds(*img, {ozmDdsCoding::DXT5, false}, bytes));
        zmtest::WriteBytes(path, bytes.data(), bytes.size());
    }
    static uint32_t Mark(const ozmTextureBase& t)
    {
        return imgtest::PixelAt(*t.GetImage(), 0, 0) & 0x00FFFFFF;
    }

    zmtest::TempDir dir;
    ozmTextureEnvironment saved;
};

TEST_F(TextureLoad, SearchOrderThroughTheFolders)
{
    WriteBmp(dir / "textures/wall.bmp", 0x000001);
    WriteBmp(dir / "base/floor.bmp", 0x000002);
    WriteBmp(dir / "walls/door.bmp", 0x000003);
    struct Case {
        std::string name;
        std::string found; // the texture's name afterwards, "" when the load fails
        uint32_t mark;
    } cases[] = {
        {dir / "walls/door.bmp", dir / "walls/door.bmp", 3},   // the name as given
        {"wall.bmp", dir / "textures/wall.bmp", 1},            // texture folder + name
        {"models/old/wall.bmp", dir / "textures/wall.bmp", 1}, // texture folder + file part
        {"floor.bmp", dir / "base/floor.bmp", 2},              // base folder + name
        {"nowhere/missing.bmp", "", 0},
    };
    for (const Case& c : cases) {
        FakeTexture t;
        const bool ok = t.LoadFromFile(c.name.c_str(), 7, 0, 3);
        EXPECT_EQ(ok, !c.found.empty()) << c.name;
        if (!ok)
            continue;
        EXPECT_EQ(t.GetName(), c.found);
        EXPECT_EQ(Mark(t), c.mark) << c.name;
        EXPECT_EQ(t.GetId(), 3);
        EXPECT_EQ(t.GetCreationParameter(), 7);
    }
}

TEST_F(TextureLoad, RedirectionFileRelativeToItsFolder)
{
    WriteTga(dir / "shared/brick.tga", 0x0000AA);
    WriteBmp(dir / "walls/wall.bmp", 0x0000BB); // the redirection wins over the file itself
    // A backslash path, a Windows line break and trailing blanks, as the data may hold them.
    zmtest::WriteText(dir / "walls/wall.tsc", "..\\shared\\brick.tga  \r\n");
    FakeTexture t;
    ASSERT_TRUE(t.LoadFromFile((dir / "walls/wall.bmp").c_str(), 0, 0, -1));
    EXPECT_EQ(Mark(t), 0x0000AAu);

    // A redirection to another redirection is followed; a cycle ends in failure.
    zmtest::WriteText(dir / "walls/a.tsc", "b.bmp\n");
    zmtest::WriteText(dir / "walls/b.tsc", "a.bmp\n");
    FakeTexture cycle;
    EXPECT_FALSE(cycle.LoadImage((dir / "walls/a.bmp").c_str()));
    zmtest::WriteText(dir / "walls/c.tsc", "wall.bmp"); // no line break: wall.tsc then brick.tga
    FakeTexture chain;
    ASSERT_TRUE(chain.LoadImage((dir / "walls/c.bmp").c_str()));
    EXPECT_EQ(Mark(chain), 0x0000AAu);
}

TEST_F(TextureLoad, DdsOfTheSameTitleAndNamesWithoutADot)
{
    WriteDds(dir / "walls/stone.dds");
    FakeTexture t;
    ASSERT_TRUE(t.LoadImage((dir / "walls/stone.bmp").c_str()));
    EXPECT_TRUE(t.GetImage()->raw);
    EXPECT_EQ(t.GetImage()->format.compression, 5u);
    EXPECT_TRUE(t.HasAlpha());

    // Without a dot neither the redirection nor the DDS is looked for.
    WriteDds(dir / "walls/plain.dds");
    zmtest::WriteText(dir / "walls/plain.tsc", "stone.dds\n");
    FakeTexture none;
    EXPECT_FALSE(none.LoadImage((dir / "walls/plain").c_str()));
    WriteTga(dir / "walls/raw", 0x000011);
    FakeTexture bare;
    ASSERT_TRUE(bare.LoadImage((dir / "walls/raw").c_str()));
    EXPECT_EQ(Mark(bare), 0x000011u);
}

TEST_F(TextureLoad, CubeMapKeepsAnEmptyImage)
{
    WriteDds(dir / "textures/sky.dds");
    FakeTexture t;
    ASSERT_TRUE(t.LoadFromFile("sky.dds", 0, OZM_TEX_CUBE_MAP, -1));
    EXPECT_TRUE(t.IsCubeMap());
    EXPECT_EQ(t.GetImage(), nullptr);
    FakeTexture missing;
    EXPECT_FALSE(missing.LoadFromFile("cloud.dds", 0, OZM_TEX_CUBE_MAP, -1));
}

TEST_F(TextureLoad, RecreateUploadsAndDropsTheImage)
{
    WriteBmp(dir / "textures/wall.bmp", 0x000001);
    FakeTexture t;
    ASSERT_TRUE(t.LoadFromFile("wall.bmp", 0, 0, -1));
    ASSERT_TRUE(t.Recreate(4, true));
    EXPECT_EQ(t.GetId(), 4);
    EXPECT_TRUE(t.HasDeviceTexture());
    EXPECT_NE(t.GetImage(), nullptr) << "kept when asked";
    ASSERT_TRUE(t.Recreate(-1, false));
    EXPECT_EQ(t.GetId(), 4);
    EXPECT_EQ(t.GetImage(), nullptr) << "dropped after upload by default";
    EXPECT_EQ(t.GetSystemMemorySize(), 4u);
    // Made again after a reset: the image is read from the name once more.
    t.ReleaseDevice();
    ASSERT_TRUE(t.Recreate(-1, true));
    EXPECT_EQ(t.copies, 3);
    EXPECT_EQ(Mark(t), 1u);
}

} // namespace

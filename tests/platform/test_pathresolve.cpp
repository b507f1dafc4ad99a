#include "platform/system/inputfile.h"
#include "platform/system/pathresolve.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class PathResolve : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.Path().string();
        fs::create_directories(dir.Path() / "Art" / "Textures");
        fs::create_directories(dir.Path() / "sounds");
        zmtest::WriteText(dir / "Art/Textures/Wall.TGA", "wall");
        zmtest::WriteText(dir / "sounds/music01.mp3", "song");
        zmtest::WriteText(dir / "MusicSync.txt", "3");
    }

    zmtest::TempDir dir;
    std::string root;
};

TEST_F(PathResolve, FindsWhatTheDataNames)
{
    struct Case {
        std::string name;     // below the root
        std::string resolved; // below the root; empty: not found, the name comes back with '/'
    } cases[] = {
        {"/Art/Textures/Wall.TGA", "/Art/Textures/Wall.TGA"}, // exists as written
        {"\\Art\\Textures\\Wall.TGA", "/Art/Textures/Wall.TGA"},
        {"/art/textures/wall.tga", "/Art/Textures/Wall.TGA"},
        {"\\ART\\textures/WALL.tga", "/Art/Textures/Wall.TGA"},
        {"/sounds/MUSIC01.MP3", "/sounds/music01.mp3"},
        {"/musicsync.TXT", "/MusicSync.txt"},
        {"/art//textures/./wall.tga", "/Art/Textures/./Wall.TGA"},
        {"/art/textures/", "/Art/Textures/"},
        {"/art/textures/floor.tga", ""},
        {"\\missing\\wall.tga", ""},
        {"/Art/Textures/Wall.TGA/inside", ""},
    };
    for (const auto& c : cases) {
        std::string expected = root + c.resolved;
        if (c.resolved.empty()) {
            expected = root + c.name;
            for (char& ch : expected)
                ch = ch == '\\' ? '/' : ch;
        }
        EXPECT_EQ(platform::ResolvePath(root + c.name), expected) << c.name;
    }
}

TEST_F(PathResolve, RelativeNamesResolveFromTheCurrentFolder)
{
    fs::path previous = fs::current_path();
    fs::current_path(dir.Path());
    std::string resolved = platform::ResolvePath("art\\TEXTURES\\wall.tga");
    std::string missing = platform::ResolvePath("art\\none.tga");
    fs::current_path(previous);
    EXPECT_EQ(resolved, "Art/Textures/Wall.TGA");
    EXPECT_EQ(missing, "art/none.tga");
}

TEST_F(PathResolve, AmongSeveralCaseVariantsTheFirstInOrderIsTaken)
{
    zmtest::WriteText(dir / "readme.txt", "lower");
    zmtest::WriteText(dir / "README.txt", "upper");
    EXPECT_EQ(platform::ResolvePath(root + "/Readme.txt"), root + "/README.txt");
}

TEST_F(PathResolve, InputFileOpensResolvedRegularFilesOnly)
{
    platform::InputFile file;
    ASSERT_TRUE(file.Open((root + "\\art\\textures\\WALL.tga").c_str()));
    EXPECT_EQ(file.Size(), 4);
    char bytes[8] = {};
    EXPECT_EQ(file.Read(bytes, sizeof bytes), 4u);
    EXPECT_EQ(std::string(bytes, 4), "wall");
    ASSERT_TRUE(file.Seek(2));
    EXPECT_EQ(file.Read(bytes, 1), 1u);
    EXPECT_EQ(bytes[0], 'l');

    EXPECT_FALSE(file.Open((root + "/art").c_str())) << "a folder";
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Open((root + "/nothing").c_str()));
    EXPECT_FALSE(file.Open(""));
    EXPECT_FALSE(file.Open(nullptr));
}

} // namespace

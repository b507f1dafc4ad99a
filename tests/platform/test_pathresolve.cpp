/*
 * Checks that ResolvePath finds the entry on disk for a name written with either slash and in any
 * letter case, and gives back the name with '/' when nothing matches. InputFile opens files
 * through the same lookup. While a FolderListingScope lives, lookups reuse the folder listings it
 * has already made instead of asking the file system each time; PathQuestionsAsked counts those
 * questions. Each test gets a fresh temporary tree with mixed-case names.
 */
#include "platform/system/inputfile.h"
#include "platform/system/pathresolve.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

class PathResolve : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root has no trailing separator, because every case name starts with '/' or '\\' and
        // is appended to it.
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
        // A link to nothing does not exist, yet is the entry its name stands for.
        {"/Art/Textures/Gone.tga", "/Art/Textures/Gone.tga"},
        {"/art/TEXTURES/gone.TGA", "/Art/Textures/Gone.tga"},
    };
    // The link points at an entry that is never made, so the link dangles. It is made after the
    // tree, before any lookup.
    fs::create_symlink(dir.Path() / "nowhere", dir.Path() / "Art/Textures/Gone.tga");
    // The same names come out whether the folders are listed for each name or once in a scope.
    for (const bool listedOnce : {false, true}) {
        SCOPED_TRACE(listedOnce ? "listed once" : "listed for each name");
        // Optional, so that the same loop runs once with a scope and once without.
        std::optional<platform::FolderListingScope> scope;
        if (listedOnce)
            scope.emplace();
        // The second round repeats the names. Inside a scope it runs on listings learned in the
        // first round and must give the same answers.
        for (int round = 0; round < 2; ++round)
            for (const auto& c : cases) {
                // The doubled slash collapses and "." stays: "/art//textures/./wall.tga" gives
                // "/Art/Textures/./Wall.TGA".
                std::string expected = root + c.resolved;
                // When nothing is found, the name comes back in its own case with each '\\' turned
                // to '/': "\\missing\\wall.tga" gives root + "/missing/wall.tga".
                if (c.resolved.empty()) {
                    expected = root + c.name;
                    for (char& ch : expected)
                        ch = ch == '\\' ? '/' : ch;
                }
                EXPECT_EQ(platform::ResolvePath(root + c.name), expected) << c.name;
            }
    }
}

TEST_F(PathResolve, RelativeNamesResolveFromTheCurrentFolder)
{
    // The current folder belongs to the whole process, so it is put back right after resolving,
    // before any check.
    fs::path previous = fs::current_path();
    fs::current_path(dir.Path());
    std::string resolved = platform::ResolvePath("art\\TEXTURES\\wall.tga");
    std::string missing = platform::ResolvePath("art\\none.tga");
    fs::current_path(previous);
    // A relative name stays relative: no root is put in front, only the case and separators
    // change.
    EXPECT_EQ(resolved, "Art/Textures/Wall.TGA");
    EXPECT_EQ(missing, "art/none.tga");
}

TEST_F(PathResolve, AmongSeveralCaseVariantsTheFirstInOrderIsTaken)
{
    zmtest::WriteText(dir / "readme.txt", "lower");
    zmtest::WriteText(dir / "README.txt", "upper");
    zmtest::WriteText(dir / "ReadMe.txt", "mixed");
    // In byte order "README.txt" comes before "ReadMe.txt" and "readme.txt", because upper-case
    // letters sort before lower-case ones. It is chosen with and without a scope.
    EXPECT_EQ(platform::ResolvePath(root + "/Readme.txt"), root + "/README.txt");
    platform::FolderListingScope scope;
    EXPECT_EQ(platform::ResolvePath(root + "/Readme.txt"), root + "/README.txt");
    EXPECT_EQ(platform::ResolvePath(root + "/readme.TXT"), root + "/README.txt");
}

TEST_F(PathResolve, InAScopeTheQuestionsToTheFileSystemDoNotGrowWithTheNames)
{
    // Names in other case, present and missing, each resolved as without a scope.
    const auto resolve = [&](int names) {
        for (int i = 0; i < names; ++i) {
            const std::string gone = "/art/textures/gone" + std::to_string(i) + ".tga";
            EXPECT_EQ(platform::ResolvePath(root + gone), root + gone);
            EXPECT_EQ(platform::ResolvePath(root + "\\ART\\Textures\\wall.tga"),
                      root + "/Art/Textures/Wall.TGA");
            EXPECT_EQ(platform::ResolvePath(root + "/Art/Textures/Wall.TGA"),
                      root + "/Art/Textures/Wall.TGA");
        }
    };
    const auto questions = [&](int names, bool scoped) {
        const uint64_t start = platform::PathQuestionsAsked();
        std::optional<platform::FolderListingScope> scope;
        if (scoped)
            scope.emplace();
        resolve(names);
        return platform::PathQuestionsAsked() - start;
    };
    // Inside a scope, 100 rounds ask no more questions than 50, because each folder is listed
    // once. Without a scope, 50 rounds of three names ask at least 150 questions, at least one per
    // name.
    EXPECT_EQ(questions(100, true), questions(50, true));
    EXPECT_GE(questions(50, false), 150u) << "without a scope every name asks again";
}

TEST_F(PathResolve, AScopeSeesTheFoldersAsTheyWereFirstListed)
{
    const std::string asked = root + "/art/textures/floor.tga";
    const std::string made = root + "/Art/Textures/Floor.tga";
    {
        platform::FolderListingScope scope;
        {
            // The inner scope ends, yet the outer one keeps the listing made while the inner was
            // alive.
            platform::FolderListingScope inner; // the outer scope keeps what it learns
            EXPECT_EQ(platform::ResolvePath(asked), asked);
        }
        // The file is made after the folder was listed. While the scope lives, both the lookup and
        // InputFile::Open still miss it.
        zmtest::WriteText(made, "floor");
        EXPECT_EQ(platform::ResolvePath(asked), asked);
        platform::InputFile file;
        EXPECT_FALSE(file.Open(made.c_str())) << "a file the listing lacks is opened";
    }
    // Once the scope is gone, the folder is listed again and the new file is found.
    EXPECT_EQ(platform::ResolvePath(asked), made);
    platform::InputFile file;
    EXPECT_TRUE(file.Open(made.c_str()));
}

TEST_F(PathResolve, InputFileOpensResolvedRegularFilesOnly)
{
    platform::InputFile file;
    // Open resolves backslashes and the wrong case itself. Its size of 4 comes from the text
    // "wall".
    ASSERT_TRUE(file.Open((root + "\\art\\textures\\WALL.tga").c_str()));
    EXPECT_EQ(file.Size(), 4);
    char bytes[8] = {};
    EXPECT_EQ(file.Read(bytes, sizeof bytes), 4u);
    EXPECT_EQ(std::string(bytes, 4), "wall");
    // After seeking to byte 2 of "wall", the next byte read is 'l'.
    ASSERT_TRUE(file.Seek(2));
    EXPECT_EQ(file.Read(bytes, 1), 1u);
    EXPECT_EQ(bytes[0], 'l');

    EXPECT_FALSE(file.Open((root + "/art").c_str())) << "a folder";
    // A failed Open leaves the file closed, though the earlier Open had succeeded.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Open((root + "/nothing").c_str()));
    EXPECT_FALSE(file.Open(""));
    EXPECT_FALSE(file.Open(nullptr));
}

} // namespace

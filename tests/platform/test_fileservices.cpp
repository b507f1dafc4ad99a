#include "platform/system/fileservices.h"

#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(FileServices, RefusesTheRootAndEntriesInIt)
{
    struct Case {
        const char* path;
        bool unsafe;
    };
    const Case cases[] = {
        {"", true}, {"/", true}, {"//", true}, {"/tmp.mp3", true}, {"/./x", true}, {"/a/../b", true},
        {"/tmp/x", false}, {"relative.txt", false}, {"a/b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::IsUnsafeWritePath(c.path), c.unsafe) << c.path;
    EXPECT_FALSE(platform::WriteWholeFile("/zm-should-not-exist", "x", 1));
    EXPECT_FALSE(platform::DeleteOneFile("/"));
    EXPECT_FALSE(platform::MakeFolder("/zm-should-not-exist"));
    EXPECT_FALSE(std::filesystem::exists("/zm-should-not-exist"));
}

TEST(FileServices, DeletesOneFileAndNeverAFolder)
{
    zmtest::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "sub");
    zmtest::WriteText(dir / "sub/keep.txt", "k");
    zmtest::WriteText(dir / "one.txt", "1");
    EXPECT_FALSE(platform::DeleteOneFile(dir / "sub"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "sub/keep.txt"));
    EXPECT_TRUE(platform::DeleteOneFile(dir / "one.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "one.txt"));
    EXPECT_FALSE(platform::DeleteOneFile(dir / "one.txt"));
}

TEST(FileServices, WritesReadsAndReplaces)
{
    zmtest::TempDir dir;
    const std::string a = dir / "a.txt", b = dir / "b.txt";
    ASSERT_TRUE(platform::WriteWholeFile(a, "new", 3));
    zmtest::WriteText(b, "old contents");
    ASSERT_TRUE(platform::ReplaceFile(a, b));
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(b, text));
    EXPECT_EQ(text, "new");
    EXPECT_FALSE(platform::PathExists(a));
    EXPECT_FALSE(platform::ReadWholeFile(a, text));
    EXPECT_FALSE(platform::ReadWholeFile(dir.Path().string(), text)) << "a folder is not a file";
    EXPECT_TRUE(platform::MakeFolder(dir / "f"));
    EXPECT_TRUE(platform::MakeFolder(dir / "f")) << "an existing folder is fine";
    EXPECT_FALSE(platform::MakeFolder(dir / "missing/f")) << "one level only";
}

}  // namespace

/*
 * Checks the platform file helpers against the real filesystem. A write path counts as unsafe when
 * it is empty, the root, or an entry straight in the root, and every writing helper refuses such a
 * path. Deleting takes one file and never a folder. Writes, reads and replaces round-trip through
 * a temporary folder, and reading stops at anything that is not a regular file or is over the
 * caller's limit. Each test works in its own TempDir, so the tests share no state.
 */
#include "platform/system/fileservices.h"
#include "platform/system/inputfile.h"

#include "testsupport/specialfiles.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(FileServices, RefusesTheRootAndEntriesInIt)
{
    struct Case {
        const char* path;
        bool unsafe;
    };
    // "/./x" and "/a/../b" come to "/x" and "/b" once their dots are resolved, so the table
    // expects them to count as root entries too; relative paths pass.
    const Case cases[] = {
        {"", true},     {"/", true},       {"//", true},      {"/tmp.mp3", true},
        {"/./x", true}, {"/a/../b", true}, {"/tmp/x", false}, {"relative.txt", false},
        {"a/b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::IsUnsafeWritePath(c.path), c.unsafe) << c.path;
    // The writing helpers themselves refuse root paths as well as IsUnsafeWritePath, and the
    // exists check afterwards proves that nothing was made.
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
    // A folder is refused even though it only holds one ordinary file, and that file is left in
    // place.
    EXPECT_FALSE(platform::DeleteOneFile(dir / "sub"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "sub/keep.txt"));
    EXPECT_TRUE(platform::DeleteOneFile(dir / "one.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "one.txt"));
    // Deleting a file that is already gone reports failure rather than success.
    EXPECT_FALSE(platform::DeleteOneFile(dir / "one.txt"));
}

TEST(FileServices, WritesReadsAndReplaces)
{
    zmtest::TempDir dir;
    const std::string a = dir / "a.txt", b = dir / "b.txt";
    ASSERT_TRUE(platform::WriteWholeFile(a, "new", 3));
    zmtest::WriteText(b, "old contents");
    // ReplaceFile moves a over b: afterwards b reads "new" and a no longer exists.
    ASSERT_TRUE(platform::ReplaceFile(a, b));
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(b, text));
    EXPECT_EQ(text, "new");
    EXPECT_FALSE(platform::PathExists(a));
    EXPECT_FALSE(platform::ReadWholeFile(a, text));
    EXPECT_FALSE(platform::ReadWholeFile(dir.Path().string(), text)) << "a folder is not a file";
    EXPECT_TRUE(platform::MakeFolder(dir / "f"));
    EXPECT_TRUE(platform::MakeFolder(dir / "f")) << "an existing folder is fine";
    // MakeFolder makes one level only, so it fails when the parent is missing.
    EXPECT_FALSE(platform::MakeFolder(dir / "missing/f")) << "one level only";
}

// Only regular files are read, and never more than the caller's limit: a FIFO would block the
// open for ever, a device like /dev/zero never ends, and both can hide behind a link.
TEST(FileServices, ReadsOnlyRegularFilesWithinTheirLimit)
{
    zmtest::TempDir dir;
    const std::string fifo = dir / "fifo.txt";
    ASSERT_TRUE(zmtest::MakeFifo(fifo));
    zmtest::WriteText(dir / "ten.txt", "0123456789");
    std::filesystem::create_symlink(dir / "ten.txt", dir.Path() / "link-to-ten.txt");
    std::filesystem::create_symlink("/dev/zero", dir.Path() / "link-to-zero.txt");
    std::filesystem::create_symlink(fifo, dir.Path() / "link-to-fifo.txt");
    struct Case {
        const char* what;
        std::string path;
        size_t limit;
        bool read;
    };
    // The ten-byte file is read at a limit of 10 and refused at 9, so the limit includes its own
    // value.
    const Case cases[] = {
        {"regular file", dir / "ten.txt", 100, true},
        {"regular file of exactly the limit", dir / "ten.txt", 10, true},
        {"regular file over the limit", dir / "ten.txt", 9, false},
        {"link to a regular file", dir / "link-to-ten.txt", 100, true},
        {"FIFO", fifo, 100, false},
        {"link to a FIFO", dir / "link-to-fifo.txt", 100, false},
        {"/dev/zero", "/dev/zero", 100, false},
        {"link to /dev/zero", dir / "link-to-zero.txt", 100, false},
        {"folder", dir.Path().string(), 100, false},
        {"missing", dir / "missing.txt", 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The text starts as "stale" so that each failed read can be seen to empty it rather than
        // leave it as it was.
        std::string text = "stale";
        bool read = false;
        // Opening the FIFO with no writer would block, so every read runs inside
        // zmtest::FinishesWithoutWriter on the FIFO's path, and the assertion requires that call
        // to return true.
        ASSERT_TRUE(zmtest::FinishesWithoutWriter(
            fifo, [&] { read = platform::ReadWholeFile(c.path, text, c.limit); }));
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(text, c.read ? "0123456789" : "");
        // IsRegularFile ignores the limit. For the limit-9 case, c.limit > 9 is false, so it still
        // expects true; every other case must agree with the read.
        EXPECT_EQ(platform::IsRegularFile(c.path), c.limit > 9 ? c.read : true);

        platform::InputFile file;
        bool opened = false;
        ASSERT_TRUE(zmtest::FinishesWithoutWriter(fifo, [&] { opened = file.Open(c.path.c_str()); }));
        // InputFile::Open has no limit either, so it opens the ten-byte file in the limit-9 case
        // too.
        EXPECT_EQ(opened, c.limit > 9 ? c.read : true);
        if (opened) {
            char bytes[16] = {};
            // The zeroed 16-byte buffer keeps a terminator after the 10 bytes read, so the string
            // stops at "0123456789".
            EXPECT_EQ(file.Read(bytes, sizeof bytes), 10u);
            EXPECT_EQ(std::string(bytes), "0123456789");
        }
    }
}

} // namespace

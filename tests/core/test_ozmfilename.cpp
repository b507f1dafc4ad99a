#include "engine/core/ozmfilename.h"

#include <gtest/gtest.h>

namespace {

TEST(FileName, FindFileNameStart)
{
    struct Case {
        const char* path;
        int start;
    } cases[] = {
        {"folder\\file.bmp", 7}, {"file.bmp", 0},  {"folder\\", 0}, {"a/b/c.txt", 4},
        {"c:file", 2},           {"..\\x.ozm", 3}, {"../x", 3},     {"..x", 1}, // a dot followed by a dot
        {"dir.d/file", 6},       {"", 0},          {nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindFileNameStart(c.path), c.start) << (c.path ? c.path : "(null)");
}

TEST(FileName, ReplaceExtension)
{
    struct Case {
        const char* path;
        const char* ext;
        const char* result; // null: none
    } cases[] = {
        {"art/textures/wall.tga", "dds", "art/textures/wall.dds"},
        {"photo.tiff", "dds", nullptr}, // four-letter extension
        {"noext", "dds", nullptr},
        {"a.bc", "x", "a.x"},
        {"a.b", "dds", "a.dds"},
        {"ab.", "tga", nullptr}, // the dot is the last character
        {".b", "tga", ".tga"},
        {"x.bmp", "ddss", nullptr}, // extension too long
        {"x.bmp", "", "x."},
        // Names shorter than four characters.
        {"", "dds", nullptr},
        {"a", "dds", nullptr},
        {".", "dds", nullptr},
        {"ab", "dds", nullptr},
        {nullptr, "dds", nullptr},
        {"x.bmp", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        auto result = ReplaceExtension(c.path, c.ext);
        std::string label = std::string(c.path ? c.path : "(null)") + " + " + (c.ext ? c.ext : "(null)");
        if (c.result) {
            ASSERT_NE(result, nullptr) << label;
            EXPECT_STREQ(result.get(), c.result) << label;
            EXPECT_EQ(ReplaceExtensionStr(c.path, c.ext), c.result) << label;
        } else {
            EXPECT_EQ(result, nullptr) << label;
            EXPECT_EQ(ReplaceExtensionStr(c.path, c.ext), "") << label;
        }
    }
}

TEST(FileName, ExtractFileTitle)
{
    struct Case {
        const char* path;
        const char* title;
    } cases[] = {
        {"art\\textures\\buttons\\play.bmp", "play"},
        {"art/ozm/box.tar.ozm", "box.tar"},
        {"songs.d/music01", nullptr}, // only dot in a folder name
        {"readme", "readme"},
        {".profile", ".profile"}, // a dot in the first character does not count
        {"./file", "file"},
        {"folder/", "folder/"}, // a path ending in a separator is a name as a whole
        {"a.", "a"},
        {".", "."},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases) {
        auto title = ExtractFileTitle(c.path);
        const char* label = c.path ? c.path : "(null)";
        if (c.title) {
            ASSERT_NE(title, nullptr) << label;
            EXPECT_STREQ(title.get(), c.title) << label;
            EXPECT_EQ(ExtractFileTitleStr(c.path), c.title) << label;
        } else {
            EXPECT_EQ(title, nullptr) << label;
            EXPECT_EQ(ExtractFileTitleStr(c.path), "") << label;
        }
    }
}

} // namespace

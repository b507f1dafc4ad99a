#include "engine/core/ozmfilename.h"

#include <gtest/gtest.h>

namespace {

TEST(FileName, FindFileNameStart)
{
    struct Case {
        const char* path;
        size_t start;
        const char* fileName;
    } cases[] = {
        {"folder\\file.bmp", 7, "file.bmp"},
        {"file.bmp", 0, "file.bmp"},
        {"folder\\", 0, "folder\\"},
        {"a/b/c.txt", 4, "c.txt"},
        {"c:file", 2, "file"},
        {"..\\x.ozm", 3, "x.ozm"},
        {"../x", 3, "x"},
        {"..x", 1, ".x"}, // a dot followed by a dot
        {"dir.d/file", 6, "file"},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindFileNameStart(c.path), c.start) << c.path;
        EXPECT_EQ(FileNamePart(c.path), c.fileName) << c.path;
    }
}

TEST(FileName, ReplaceExtension)
{
    struct Case {
        const char* path;
        const char* ext;
        const char* result; // "": none
    } cases[] = {
        {"art/textures/wall.tga", "dds", "art/textures/wall.dds"},
        {"photo.tiff", "dds", ""}, // four-letter extension
        {"noext", "dds", ""},
        {"a.bc", "x", "a.x"},
        {"a.b", "dds", "a.dds"},
        {"ab.", "tga", ""}, // the dot is the last character
        {".b", "tga", ".tga"},
        {"x.bmp", "ddss", ""}, // extension too long
        {"x.bmp", "", "x."},
        // Names shorter than four characters.
        {"", "dds", ""},
        {"a", "dds", ""},
        {".", "dds", ""},
        {"ab", "dds", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceExtension(c.path, c.ext), c.result) << c.path << " + " << c.ext;
}

TEST(FileName, ExtractFileTitle)
{
    struct Case {
        const char* path;
        const char* title; // "": none
    } cases[] = {
        {"art\\textures\\buttons\\play.bmp", "play"},
        {"art/ozm/box.tar.ozm", "box.tar"},
        {"songs.d/music01", ""}, // only dot in a folder name
        {"readme", "readme"},
        {".profile", ".profile"}, // a dot in the first character does not count
        {"./file", "file"},
        {"folder/", "folder/"}, // a path ending in a separator is a name as a whole
        {"a.", "a"},
        {".", "."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractFileTitle(c.path), c.title) << c.path;
}

// A name is looked up in a folder unless it is rooted; the folder and the name get exactly one
// separator between them.
TEST(FileName, JoinPathKeepsRootedNamesAndPutsOneSeparator)
{
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"art/textures", "a.bmp", "art/textures/a.bmp"},
        {"", "a.bmp", "a.bmp"},
        {"x", "b", "x/b"},
        // A folder that already ends in a separator gets no second one.
        {"x/", "b", "x/b"},
        {"x\\", "b", "x\\b"},
        {"/", "b", "/b"},
        {"D:/game/", "art/a.bmp", "D:/game/art/a.bmp"},
        // Rooted names stand as they are: from the root, a drive, "./", "../" and dot names.
        {"art", "C:/x.bmp", "C:/x.bmp"},
        {"x", "/abs/b", "/abs/b"},
        {"x", "\\abs\\b", "\\abs\\b"},
        {"x", "./b", "./b"},
        {"x/", "./b", "./b"},
        {"x", "..\\b", "..\\b"},
        {"x", "../b", "../b"},
        {"x", ".hidden", ".hidden"},
        {"x", "ab:c", "ab:c"},
        // Not rooted: one-character names, a colon further in, an empty name.
        {"x", ".", "x/."},
        {"x", "/", "x//"},
        {"x", "a", "x/a"},
        {"x", "abc:d", "x/abc:d"},
        {"x", "b/./c", "x/b/./c"},
        {"x", "", "x/"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << '"' << c.folder << "\" + \"" << c.name << '"';
}

// A name read from a file names a file beside it: "./" and "../" count from that file's folder,
// and only a name from the root stands as it is.
TEST(FileName, SiblingPathCountsFromTheFilesFolder)
{
    struct Case {
        const char* path;
        const char* name;
        const char* sibling;
    } cases[] = {
        {"walls/wall.tsc", "brick.tga", "walls/brick.tga"},
        {"walls/wall.tsc", "..\\shared\\brick.tga", "walls/..\\shared\\brick.tga"},
        {"walls/wall.tsc", "./brick.tga", "walls/./brick.tga"},
        {"art\\walls\\wall.tsc", "b.bmp", "art\\walls\\b.bmp"},
        {"wall.tsc", "../b.bmp", "../b.bmp"}, // no folder part
        {"c:wall.tsc", "b.bmp", "c:b.bmp"},
        {"walls/wall.tsc", "/abs/b.bmp", "/abs/b.bmp"},
        {"walls/wall.tsc", "\\abs\\b.bmp", "\\abs\\b.bmp"},
        {"walls/wall.tsc", "D:/b.bmp", "D:/b.bmp"},
        {"walls/", "b.bmp", "b.bmp"}, // a path ending in a separator is a name as a whole
        {"walls/wall.tsc", "", "walls/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SiblingPath(c.path, c.name), c.sibling) << '"' << c.path << "\" + \"" << c.name << '"';
}

} // namespace

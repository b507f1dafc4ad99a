// The whole demo tree, both the pages' pictures and the 3D sets, written twice: every file of
// the first run is in the second with the same bytes, and nothing more.
#include "tools/generatedtree.h"

#include "testsupport/testsupport.h"
#include "tools/datagen/datagen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace zmtest;
namespace fs = std::filesystem;

namespace {

// Every file of a folder, by path relative to it.
std::map<std::string, std::vector<uint8_t>> ReadTree(const std::string& root)
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = ReadBytes(entry.path().string());
    return files;
}

TEST(DatagenTree, TwoRunsWriteTheSameBytes)
{
    const std::string& root = GeneratedTree();
    ASSERT_FALSE(root.empty());
    TempDir again;
    std::string error;
    ASSERT_TRUE(datagen::WriteDataTree(again.Path().string(), &error)) << error;
    const auto first = ReadTree(root);
    const auto second = ReadTree(again.Path().string());
    // Both halves are in it: a page layout and a location model.
    ASSERT_TRUE(first.contains("art/layout/MainMenu.bmp"));
    ASSERT_TRUE(first.contains("locations/kv_basketball1/geom.ozm"));
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        auto it = second.find(name);
        ASSERT_NE(it, second.end()) << name << " missing in the second run";
        EXPECT_TRUE(bytes == it->second) << name << " differs between runs";
    }
}

} // namespace

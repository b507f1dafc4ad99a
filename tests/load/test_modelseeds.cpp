// The fuzz corpora of the model readers start from writer output. The saved seeds must stay
// what the writers make today; ZM_UPDATE_SEEDS=1 writes them anew.
#include "load/assemblytestsupport.h"
#include "load/modeltestsupport.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace zmtest;

namespace {

struct Seed {
    const char* file;
    ozmModelDesc (*make)();
};

const Seed kSeeds[] = {{"character", MakeCharacterDesc},
                       {"location", MakeLocationDesc},
                       {"assembled_character", MakeAssembledCharacterDesc}};

// tests/fuzz/corpus/<name>, found beside the test data folder.
std::string CorpusPath(const std::string& name)
{
    std::filesystem::path data(DataPath(""));
    return (data.parent_path().parent_path() / "fuzz" / "corpus" / name).string();
}

void CheckSeed(const std::string& path, const std::vector<uint8_t>& expected)
{
    if (std::getenv("ZM_UPDATE_SEEDS")) {
        WriteBytes(path, expected.data(), expected.size());
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_TRUE(ReadBytes(path) == expected) << path << " is not what the writer makes now";
}

TEST(ModelSeeds, AreWriterOutput)
{
    for (const Seed& seed : kSeeds) {
        std::string text;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ozmWriteModelText(seed.make(), text));
        ASSERT_TRUE(ozmWriteModelBinary(seed.make(), bytes));
        CheckSeed(CorpusPath(std::string("ozmtext/") + seed.file + ".ozm"),
                  std::vector<uint8_t>(text.begin(), text.end()));
        CheckSeed(CorpusPath(std::string("ozmbinary/") + seed.file + ".ozm"), bytes);
    }
}

} // namespace

// The generated tree read back through the program's own readers: catalogues, tuning files and
// the song.
#include "tools/generatedtree.h"

#include "app/files/datapaths.h"
#include "app/files/tuningfiles.h"
#include "app/project/modulecatalog.h"
#include "platform/media/songdecoder.h"
#include "testsupport/testsupport.h"
#include "tools/datagen/cast.h"
#include "tools/datagen/datagen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

using namespace zmtest;
namespace fs = std::filesystem;

namespace {

// Joins the generated root, the modules folder and the demo module into the folder that each
// catalogue test passes to ModuleCatalog::Load along with a catalogue name.
std::string ModulesFolder(const std::string& root)
{
    return root + "/" + datapaths::kModulesFolder + "/" + datapaths::kDemoModule;
}

// The four expected keys happen to be in alphabetical order, so the catalogue must list them in
// exactly that order within its single group.
TEST(DatagenCatalogues, LocationsListTheFourScenesInKeyOrderInOneGroup)
{
    const std::string& root = GeneratedTree();
    ASSERT_FALSE(root.empty());
    ModuleCatalog locations;
    ASSERT_TRUE(locations.Load(ModulesFolder(root), "locations"));
    EXPECT_EQ(locations.Title(), "Locations");
    ASSERT_EQ(locations.GroupCount(), 1);
    const CatalogGroup* group = locations.GetGroup(0);
    ASSERT_EQ(group->items.size(), 4u);
    const char* keys[] = {"kv_basketball1", "kv_graffiti1", "kv_street1", "warehouse2"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(group->items[i].name, keys[i]);
}

// Walks every scene's cast table in order and expects group g to be both the g-th group and the
// one FindGroupByKey returns for "_i_attach_" plus the group's first item name.
TEST(DatagenCatalogues, ActorGroupsFollowTheCastTable)
{
    const std::string& root = GeneratedTree();
    ASSERT_FALSE(root.empty());
    ModuleCatalog actors;
    ASSERT_TRUE(actors.Load(ModulesFolder(root), "actors"));
    EXPECT_EQ(actors.Title(), "Actors");
    ASSERT_EQ(actors.GroupCount(), 12);
    // Holds every item name met so far, so a name that sits in two groups makes insert return
    // false.
    std::set<std::string> seen;
    int g = 0;
    for (const datagen::DemoScene& scene : datagen::kDemoScenes)
        for (const datagen::CastGroup& cast : scene.cast) {
            SCOPED_TRACE(std::string(cast.first.name));
            const std::string key = "_i_attach_" + std::string(cast.first.name);
            CatalogGroup* group = actors.FindGroupByKey(key);
            // g is post-incremented here, so from this line on the current group's index is g - 1,
            // which FindGroupOfItem must return below.
            ASSERT_EQ(group, actors.GetGroup(g++)) << "groups in table order, found by their key";
            ASSERT_EQ(static_cast<int>(group->items.size()), cast.ItemCount()) << "the last item is kept";
            EXPECT_EQ(group->items[0].name, cast.first.name) << "the first item is the cast key";
            EXPECT_EQ(group->GetChosenItemName(), cast.first.name);
            // Only groups whose ItemCount is above 1 have a second item, so the second name is
            // checked just for them.
            if (cast.ItemCount() > 1) {
                EXPECT_EQ(group->items[1].name, cast.second.name);
            }
            EXPECT_EQ(group->hashText, cast.hash);
            for (const CatalogItem& item : group->items) {
                EXPECT_TRUE(seen.insert(item.name).second) << item.name << " is in two groups";
                EXPECT_EQ(actors.FindGroupOfItem(item.name, false), g - 1);
            }
        }
    // The performer groups, one per scene, carry the hash text.
    int performers = 0;
    // The comparison adds 0 or 1 per group, so performers counts the groups whose hashText is
    // exactly "korvane".
    for (int i = 0; i < actors.GroupCount(); ++i)
        performers += actors.GetGroup(i)->hashText == "korvane";
    EXPECT_EQ(performers, 4);
}

TEST(DatagenCatalogues, PropsHaveATitleAndNoGroups)
{
    const std::string& root = GeneratedTree();
    ASSERT_FALSE(root.empty());
    ModuleCatalog props;
    ASSERT_TRUE(props.Load(ModulesFolder(root), "props"));
    EXPECT_EQ(props.Title(), "Props");
    EXPECT_EQ(props.GroupCount(), 0);
}

TEST(DatagenTuning, FilesHoldTheKeyStepAndTheMusicOffset)
{
    const std::string& root = GeneratedTree();
    ASSERT_FALSE(root.empty());
    // Both values start at -5, a value the checks below never accept, so a reader that reports
    // success without writing either value still fails.
    int step = -5, offset = -5;
    ASSERT_TRUE(ReadTuningNumber((root + "/" + datapaths::kAnimStepsFile).c_str(), step));
    ASSERT_TRUE(ReadTuningNumber((root + "/" + datapaths::kMusicSyncFile).c_str(), offset));
    EXPECT_EQ(step, 1);
    EXPECT_EQ(offset, 0);
}

TEST(DatagenSong, OnlyTheMp3IsShippedAndItDecodesToAMinuteOfMusic)
{
    const std::string& root = GeneratedTree();
    ASSERT_FALSE(root.empty());
    EXPECT_FALSE(fs::exists(root + "/sounds/music04.wav"));
    EXPECT_FALSE(fs::exists(root + "/sounds/music04.snd"));
    const std::string path = root + "/sounds/music04.mp3";
    // The size check below expects 128000 / 8 × 60 = 960000 bytes, give or take 20000, for the
    // whole file.
    ASSERT_TRUE(fs::exists(path));
    // 128 kbit/s over a minute.
    EXPECT_NEAR(static_cast<double>(fs::file_size(path)), 128000.0 / 8.0 * 60.0, 20000.0);
    // MPEG-1 Layer III frame header, 128 kbit/s, 44.1 kHz, no ID3 tag before it.
    const std::vector<uint8_t> bytes = ReadBytes(path);
    // The header checks read bytes 0 to 3, so at least four bytes are required before indexing.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1] & 0xFE, 0xFA) << "MPEG-1 Layer III";
    EXPECT_EQ(bytes[2] >> 4, 9) << "128 kbit/s";
    EXPECT_EQ((bytes[2] >> 2) & 3, 0) << "44.1 kHz";
    EXPECT_NE(bytes[3] >> 6, 3) << "stereo";

    std::vector<int16_t> stereo;
    std::string error;
    // The song decodes to interleaved 16-bit samples, two per sample frame; on failure the error
    // text is printed with the assertion.
    ASSERT_TRUE(platform::DecodeSong(path, 44100, stereo, error)) << error;
    // Samples alternate left and right, so the frame count is size / 2; for example, 5292000
    // samples give 5292000 / 2 / 44100 = 60.0 s.
    const double seconds = static_cast<double>(stereo.size()) / 2.0 / 44100.0;
    EXPECT_NEAR(seconds, 60.0, 0.1);

    // Loud in every second but the fades, and a beat: energy every half second, the kick's
    // attack well above the quiet just before the next beat.
    const size_t second = 44100;
    // Seconds 1 to 58 are checked, which leaves out the first and the last second; only the left
    // channel (even indices) is summed, and its mean absolute value must exceed 1000.
    for (size_t s = 1; s + 1 < 60; ++s) {
        double sum = 0.0;
        for (size_t i = s * second; i < (s + 1) * second; ++i)
            sum += std::abs(static_cast<double>(stereo[2 * i]));
        EXPECT_GT(sum / second, 1000.0) << "second " << s << " is nearly silent";
    }
    double attack = 0.0, tail = 0.0;
    // Beats fall every 22050 samples (half a second), so beats 4 to 99 cover 2 s to 50 s. Each
    // 2000-sample attack window starts 1500 samples after its beat, and each tail window starts
    // 2500 samples before the next beat (19550 after this one). The summed attack must be more
    // than twice the summed tail.
    for (int beat = 4; beat < 100; ++beat) {
        const size_t at = static_cast<size_t>(beat) * second / 2;
        for (size_t i = 0; i < 2000; ++i) {
            attack += std::abs(static_cast<double>(stereo[2 * (at + 1500 + i)]));
            tail += std::abs(static_cast<double>(stereo[2 * (at + second / 2 - 2500 + i)]));
        }
    }
    EXPECT_GT(attack, 2.0 * tail) << "no beat at 120 a minute";
}

} // namespace

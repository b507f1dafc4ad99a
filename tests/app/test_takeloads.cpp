// A take loaded after another is the take loaded first: nothing of the take before it (camera
// order and switches, lighting, fire strength, cast, scene switches) stays where the later
// take's files say nothing. Loading B after A gives what loading B first after a start gives:
// the same values in every scene, the same picture on the play screen (though A played on for
// a while there), and the same files when it is saved.
#include "app/project/takefilecompare.h"
#include "app/project/takefiles.h"
#include "app/project/videoproject.h"
#include "app/screenfixture.h"
#include "engine/core/ozmframe.h"
#include "testsupport/pictureoutput.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

namespace zmtest {
namespace {

namespace fs = std::filesystem;

// The takes of the table, by slot.
constexpr int kDefaultTake = 0;
constexpr int kNewTake = -1;
constexpr int kEdited = 1;          // every value a take's files hold changed from the default
constexpr int kEditedBare = 2;      // edited otherwise, saved without camera edits, light or option
constexpr int kSceneSwitchOnly = 3; // edited, saved with no file of its scenes but the switches
constexpr int kSnapshotSlot = 6;
const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr int kPlayPlay =
    2; // the play screen's Play    // where a loaded take is saved to read its files back

const char* const kSceneKinds[] = {"actor", "actor_status", "camsel", "prop", "camedit", "light", "option"};

// What a loaded take holds, as it is used and as it is saved.
struct Loaded {
    std::vector<std::string> scenes; // per scene, the values its files do not all show
    std::map<std::string, std::string> files;
    std::vector<uint8_t> picture;
    int width = 0, height = 0;
};

struct Case {
    const char* what;
    int first; // take A
    int then;  // take B
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

class TakeLoadTest : public ScreenTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        loadDefaultTake = false;
        ScreenTest::SetUp();
    }

    VideoProject& Project() { return app->project; }

    // Every scene of the take in memory changed as a user's edits change it; salt tells one edit
    // from another.
    void Edit(int salt)
    {
        VideoProject& project = Project();
        ASSERT_GT(project.sceneCount, 1);
        for (int i = 0; i < project.sceneCount; ++i) {
            VideoScene& scene = project.scenes[i];
            ASSERT_NE(scene.model, nullptr) << "scene " << i;
            for (int k = 0; k < 5; ++k)
                scene.cameraOrder[k] = salt == 1 ? 4 - k : (k + 1) % 5;
            ASSERT_TRUE(scene.SetUpCameraPaths(false)) << "scene " << i;
            scene.cameraTrack.InsertExact(100000 * salt + 1000 * i, 1 + salt);
            scene.SetLightingOption(salt + 1);
            scene.ApplySetOptionValue(salt == 1 ? 3.5f : 0.25f);
            if (!scene.actorStatus.empty())
                scene.actorStatus[0][0] = 0;
            // The first cast member in its other look, where the catalogue lists one.
            const CatalogGroup* group =
                scene.cast.empty()
                    ? nullptr
                    : project.actors.GetGroup(project.actors.FindGroupOfItem(scene.cast[0].key, false));
            if (salt == 1 && group && group->items.size() > 1) {
                ASSERT_TRUE(scene.AddActor(0, group->items[1].name)) << group->items[1].name;
            }
        }
        project.sceneTrack.Insert(400000 + 100000 * salt, 1);
    }

    fs::path TakeFile(int slot, const char* kind, const std::string& key)
    {
        const VideoProject& project = Project();
        return GetTakeFilePath(MakeTakePlace(project.songIndex, slot, project.name), kind, key);
    }

    // The three edited slots, saved in the program's first run, which then ends.
    void SaveSlots()
    {
        VideoProject& project = Project();
        ASSERT_TRUE(project.SelectTake(kDefaultTake));
        Edit(1);
        ASSERT_TRUE(project.SaveTake(kEdited));
        ASSERT_TRUE(project.SelectTake(kDefaultTake));
        Edit(2);
        ASSERT_TRUE(project.SaveTake(kEditedBare));
        ASSERT_TRUE(project.SaveTake(kSceneSwitchOnly));
        for (int i = 0; i < project.sceneCount; ++i) {
            const std::string& key = project.scenes[i].locationKey;
            for (const char* kind : {"camedit", "light", "option"})
                ASSERT_TRUE(fs::remove(TakeFile(kEditedBare, kind, key))) << kind << " " << key;
            for (const char* kind : kSceneKinds)
                ASSERT_TRUE(fs::remove(TakeFile(kSceneSwitchOnly, kind, key))) << kind << " " << key;
        }
        RestartProgram();
    }

    std::map<std::string, std::string> SavedFiles(int slot)
    {
        const fs::path song = TakeFile(slot, "misc", "").parent_path();
        std::error_code error;
        const fs::path generation = song / fs::read_symlink(song / (".take" + std::to_string(slot)), error);
        EXPECT_FALSE(error) << "slot " << slot << " saved in " << song;
        return ReadableTakeFiles(generation);
    }

    // Loads the take, looks at it on the play screen (playing it on for that many seconds) and
    // saves it.
    Loaded Load(int slot, const std::string& picture, float playFor = 0.0f)
    {
        Loaded loaded;
        VideoProject& project = Project();
        Enter(kMainMenuPage);
        Step();
        EXPECT_TRUE(project.SelectTake(slot));
        for (int i = 0; i < project.sceneCount; ++i) {
            const VideoScene& scene = project.scenes[i];
            std::ostringstream values;
            values << scene.locationKey << " set option " << scene.setOption << " fire frames "
                   << scene.fireFrames.size() << " cameras " << scene.cameraCount;
            for (int k = 0; k < 5; ++k)
                values << " " << scene.cameraOrder[k] << ":"
                       << (scene.cameraPaths[k].savedSettings.eyeFrame
                               ? scene.cameraPaths[k].savedSettings.eyeFrame->name
                               : "-");
            loaded.scenes.push_back(values.str());
        }
        Enter(kPlayVideoPage);
        // The pointer rests where it lights no button.
        MoveMouse(0, 0);
        Step(2);
        loaded.picture = ReadFrame(loaded.width, loaded.height);
        WritePng(OutputPath(picture + ".png", "take_loads"), loaded.picture.data(), loaded.width,
                 loaded.height);
        if (playFor > 0.0f) {
            Click(kGrey, kPlayPlay);
            PlayUntil(playFor);
            EXPECT_GE(SongSeconds(), playFor);
        }
        Enter(kMainMenuPage);
        Step();
        EXPECT_TRUE(project.SaveTake(kSnapshotSlot));
        loaded.files = SavedFiles(kSnapshotSlot);
        return loaded;
    }
};

TEST_P(TakeLoadTest, TheLaterTakeIsAsItsOwnFilesSay)
{
    const Case& c = GetParam();
    SaveSlots();
    if (HasFatalFailure())
        return;
    const Loaded alone = Load(c.then, std::string(c.what) + "_alone");
    const Loaded first = Load(c.first, std::string(c.what) + "_first", 2.0f);
    if (c.first != c.then) {
        EXPECT_NE(Difference(first.files, alone.files), "") << "the first take is another";
    }
    const Loaded after = Load(c.then, std::string(c.what) + "_after");

    EXPECT_EQ(after.scenes, alone.scenes);
    ASSERT_FALSE(alone.files.empty());
    EXPECT_EQ(Difference(after.files, alone.files), "") << "the take saved again";
    ASSERT_EQ(after.picture.size(), alone.picture.size());
    size_t differing = 0;
    for (size_t i = 0; i + 3 < alone.picture.size(); i += 4)
        if (!std::equal(&alone.picture[i], &alone.picture[i] + 3, &after.picture[i]))
            ++differing;
    EXPECT_EQ(differing, 0u) << "pixels of the play screen";
}

INSTANTIATE_TEST_SUITE_P(
    Takes, TakeLoadTest,
    ::testing::Values(Case{"default_after_edited_slot", kEdited, kDefaultTake},
                      Case{"new_take_after_edited_slot", kEdited, kNewTake},
                      Case{"slot_without_camera_light_option_after_edited", kEdited, kEditedBare},
                      Case{"slot_with_only_scene_switches_after_edited", kEdited, kSceneSwitchOnly},
                      Case{"edited_slot_after_slot_without_camera_light_option", kEditedBare, kEdited},
                      Case{"default_after_default", kDefaultTake, kDefaultTake}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

} // namespace
} // namespace zmtest

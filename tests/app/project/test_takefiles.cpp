/*
 * Tests saving and loading a take: the set of text files that records a project's scenes for one
 * save slot of one song inside a saved-projects folder. A save writes its files into a new hidden
 * generation folder and then switches a hidden pointer link to it. A failed write, a failed rename
 * or a killed process therefore leaves the previous take readable, and the slot's next save
 * removes leftover generations. Readers parse each file into scene, catalogue and track values,
 * leave values alone when a file is missing, malformed or not a regular file, and read and write
 * numbers with a decimal point whatever the locale. Fault hooks, forked children and special files
 * drive the failure paths.
 */
#include "app/project/takefileio.h"
#include "app/project/takefiles.h"

#include "testsupport/specialfiles.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// A saved-projects folder of its own and a project of one scene, with catalogues that match.
class TakeFixture : public ::testing::Test {
protected:
    // Each test starts with an empty temporary saved-projects folder, slot 3, one scene at
    // location warehouse2, a scene track of two pairs, and catalogues whose chosen and look values
    // show up in the saved files.
    void SetUp() override
    {
        place.savedFolder = dir.Path().string();
        place.slot = 3;
        actors.Parse("Actors $_i_attach_dancer korvane glasses . $_i_attach_crowd extra .");
        locations.Parse("Locations warehouse2 desert_sp . $x a b .");
        // Group 1's choice is 1, which the locations selection file writes as its second value
        // after the group count.
        locations.GetGroup(1)->chosen = 1;
        // Look index 2 of the glasses item becomes the "1 2" line of the actor status file.
        actors.GetGroup(0)->items[1].lookIndex = 2;

        scene.locationKey = "warehouse2";
        // The crowd member has an empty look and is disabled, so saving writes its key in place of
        // the look and a 0 status.
        scene.cast = {{"dancer", "glasses", 0, true}, {"crowd", "", 0, false}};
        scene.cameraTrack.Reset();
        scene.cameraTrack.Insert(250000, -1);
        scene.cameraOrder = {4, 0, 1, 2, 3};
        scene.lightingOption = 3;
        scene.setOptionValue = 2.5f;
        CameraPathTake& p = scene.cameraPaths[0];
        // Ones where i % 5 == 0, that is at 0, 5, 10 and 15, so every key matrix starts as the
        // identity.
        for (int k = 0; k < 5; ++k)
            for (int i = 0; i < 16; ++i)
                p.keyMatrices[k][i] = (i % 5 == 0) ? 1.0f : 0.0f;
        // Element 12 is the translation row's x, which kCameraPath0 shows as 10.5 in its last
        // line.
        p.keyMatrices[0][12] = 10.5f;
        p.targetMatrix = p.keyMatrices[1];
        p.keyUsed = {true, true, false, false, false};
        p.keyTimes = {0.0f, 30.0f, 0.0f, 0.0f, 0.0f};
        p.keyCount = 2;
        p.lastKeyTime = 30.0f;
        p.fieldOfViewA = 0.785398f;
        p.fieldOfViewB = 1.5f;
        p.targetOffset = {0.0f, -2.25f, 0.0f};
        p.inUse = true;

        sceneTrack.Reset();
        sceneTrack.Insert(400000, 2);
    }

    // Reads one file of the song folder music04, where all this fixture's take files land.
    std::string File(const std::string& name) const { return zmtest::ReadText(dir / ("music04/" + name)); }

    // What a reader of the song folder sees: each take file that can be read, by name.
    std::map<std::string, std::string> Visible() const
    {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(dir.Path() / "music04")) {
            const std::string name = e.path().filename().string();
            // Skips the pointer, the generation folders and the lock file, which all start with a
            // dot. is_regular_file follows links, so take files that are links into a generation
            // folder count as visible.
            if (name[0] != '.' && fs::is_regular_file(e.path()))
                files[name] = zmtest::ReadText(e.path().string());
        }
        return files;
    }
    // The save's own entries (the pointer and generation folders), and any name left by a
    // save anywhere in the song folder: every entry that is not a visible take file, but the
    // folder's lock file, which stays.
    std::set<std::string> Hidden() const
    {
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir.Path() / "music04")) {
            const std::string name = e.path().lexically_relative(dir.Path() / "music04").string();
            if (name == ".takes.lock")
                continue;
            // Top-level dot entries are the save's own bookkeeping.
            if (name[0] == '.' && name.find('/') == std::string::npos)
                names.insert(name);
            else if (name.find(".saving") != std::string::npos || !fs::exists(e.path()))
                names.insert(name);
        }
        return names;
    }

    zmtest::TempDir dir;
    TakePlace place;
    ModuleCatalog actors, locations;
    SceneTake scene;
    SelectTrack sceneTrack;
};

const char* const kCameraPath0 = "1.000000 0.000000 0.000000 0.000000\n"
                                 "0.000000 1.000000 0.000000 0.000000\n"
                                 "0.000000 0.000000 1.000000 0.000000\n"
                                 "10.500000 0.000000 0.000000 1.000000\n"; // key 0 has a position

TEST_F(TakeFixture, SavedFilesAreByteExact)
{
    // Each file is checked byte for byte; the per-scene names are the location key followed by the
    // slot number.
    ASSERT_TRUE(SaveTake(place, {&scene}, sceneTrack, actors, locations));

    // Count, then one "key look" line per cast member. The crowd's empty look is written as its
    // key.
    EXPECT_EQ(File("actor_warehouse23.txt"), "2\ndancer glasses\ncrowd crowd\n");
    EXPECT_EQ(File("actor_status_warehouse23.txt"), "2\n1 2\n0 0\n")
        << "glasses has look index 2; crowd is in no group";
    // The camera track in the camera form, ending with the 0.00 trailer.
    EXPECT_EQ(File("camsel_warehouse23.txt"), "2\n0 0\n250000 -1\n0.00");
    EXPECT_EQ(File("prop_warehouse23.txt"), "");
    // A version line, then the lighting option.
    EXPECT_EQ(File("light_warehouse23.txt"), "1.200000\n3");
    EXPECT_EQ(File("option_warehouse23.txt"), "0.000000\n2.500000");
    // The group count, then the chosen value of each group.
    EXPECT_EQ(File("locationssel3.txt"), "2\n0\n1\n");
    EXPECT_EQ(File("scenesel_korvane_3.txt"), "2\n0 0\n400000 2\n");
    EXPECT_EQ(File("misc3.txt"), "");

    const std::string camedit = File("camedit_warehouse23.txt");
    // Version 1.71, the camera order with a trailing space, then the number of camera paths.
    const std::string head = "1.710000\n4 0 1 2 3 \n5\n";
    ASSERT_EQ(camedit.compare(0, head.size(), head), 0) << camedit.substr(0, 40);
    // The first path block, line by line.
    std::string block = std::string(kCameraPath0);
    for (int k = 1; k < 5; ++k)
        block += "1.000000 0.000000 0.000000 0.000000\n0.000000 1.000000 0.000000 0.000000\n"
                 "0.000000 0.000000 1.000000 0.000000\n0.000000 0.000000 0.000000 1.000000\n";
    block += "1.000000 0.000000 0.000000 0.000000\n0.000000 1.000000 0.000000 0.000000\n"
             "0.000000 0.000000 1.000000 0.000000\n0.000000 0.000000 0.000000 1.000000\n";
    block += "0.000000 0.000000 0.000000\n";
    // One line per key: its used flag and its time.
    block += "1 0.000000\n1 30.000000\n0 0.000000\n0 0.000000\n0 0.000000\n";
    block += "2\n30.000000\n0.785398\n1.500000\n0\n-1\n1\n0\n0\n0.000000 -2.250000 0.000000\n0\n1\n";
    EXPECT_EQ(camedit.substr(head.size(), block.size()), block);
    // A reset path: no keys in use but key 0, last key time 1000000.
    const std::string resetTail =
        "1\n1000000.000000\n0.000000\n0.000000\n0\n-1\n1\n0\n0\n0.000000 0.000000 0.000000\n0\n0\n";
    EXPECT_EQ(camedit.substr(camedit.size() - resetTail.size()), resetTail);
    // Three header lines, plus five path blocks of 42 lines each: 20 key-matrix lines, 4
    // target-matrix lines, 1 offset-like line of three numbers, 5 key lines and 12 single-value
    // lines.
    EXPECT_EQ(std::count(camedit.begin(), camedit.end(), '\n'), 3 + 5 * 42);
}

TEST_F(TakeFixture, SlotOfTwoScenesHoldsSeventeenFilesAndNoLeftovers)
{
    SceneTake second;
    second.locationKey = "desert_sp";
    second.cameraTrack.Reset();
    ASSERT_TRUE(SaveTake(place, {&scene, &second}, sceneTrack, actors, locations));
    ASSERT_TRUE(SaveTake(place, {&scene, &second}, sceneTrack, actors, locations)) << "and again over it";
    // Seven files per scene (actor, actor status, camsel, prop, light, option and camedit) for two
    // scenes make 14. The locations selection, scene selection and misc files of the slot make 3
    // more.
    EXPECT_EQ(Visible().size(), 14u + 3u);
    // After the second save only the pointer and the generation it names remain; the first
    // generation was removed.
    EXPECT_EQ(Hidden(), (std::set<std::string>{".take3", ".take3.2"}));
    EXPECT_TRUE(TakeExists(place, 3));
    // Slot 2 was never saved.
    EXPECT_FALSE(TakeExists(place, 2));
}

TEST_F(TakeFixture, SaveAndLoadRoundTrip)
{
    ASSERT_TRUE(SaveTake(place, {&scene}, sceneTrack, actors, locations));

    SceneTake loaded;
    loaded.locationKey = "warehouse2";
    // The enabled flags are set opposite to the saved ones so that the load must overwrite them.
    loaded.cast = {{"dancer", "", 0, false}, {"crowd", "", 0, true}};
    ModuleCatalog loadedActors;
    loadedActors.Parse("Actors $_i_attach_dancer korvane glasses . $_i_attach_crowd extra .");
    // With three texture sets the saved look index 2 is in range, so loading calls the switch. The
    // callback receives 3 while the item's look index becomes 2.
    loadedActors.GetGroup(0)->items[1].textureSets = {"set1", "set2", "set3"};
    std::string switchedKey;
    int switchedSet = 0;
    TextureSetSwitch sw = [&](const std::string& key, int32_t set) {
        switchedKey = key;
        switchedSet = set;
        return true;
    };
    EXPECT_TRUE(LoadSceneTake(place, loaded, loadedActors, sw));
    EXPECT_EQ(loaded.cast[0].lookName, "glasses");
    EXPECT_TRUE(loaded.cast[0].enabled);
    // The crowd line was written as "crowd crowd", so its look reads back as the key.
    EXPECT_EQ(loaded.cast[1].lookName, "crowd");
    EXPECT_FALSE(loaded.cast[1].enabled);
    EXPECT_EQ(switchedKey, "glasses");
    EXPECT_EQ(switchedSet, 3);
    EXPECT_EQ(loadedActors.GetGroup(0)->items[1].lookIndex, 2);
    EXPECT_EQ(loaded.cameraTrack.FormatCameraTrack(), scene.cameraTrack.FormatCameraTrack());
    EXPECT_EQ(loaded.cameraOrder, scene.cameraOrder);
    EXPECT_EQ(loaded.lightingOption, 3);
    EXPECT_FLOAT_EQ(loaded.setOptionValue, 2.5f);

    ModuleCatalog loadedLocations;
    loadedLocations.Parse("Locations warehouse2 desert_sp . $x a b .");
    LoadLocationsSelection(place, loadedLocations);
    EXPECT_EQ(loadedLocations.GetGroup(1)->chosen, 1);
    SelectTrack loadedTrack;
    LoadSceneSelection(place, loadedTrack);
    EXPECT_EQ(loadedTrack.FormatSceneTrack(), sceneTrack.FormatSceneTrack());
}

TEST_F(TakeFixture, MissingFilesLeaveValuesAndResetTracks)
{
    SceneTake s;
    // A location with no files in the slot: loading still reports success, keeps the cast look,
    // order and lighting, and leaves the camera track reset to (0, 0).
    s.locationKey = "nowhere";
    s.cast = {{"dancer", "hat", 1, true}};
    s.cameraOrder = {1, 2, 3, 4, 0};
    s.lightingOption = 5;
    EXPECT_TRUE(LoadSceneTake(place, s, actors, nullptr));
    EXPECT_EQ(s.cast[0].lookName, "hat");
    EXPECT_EQ(s.cameraTrack.FormatSceneTrack(), "1\n0 0\n");
    EXPECT_EQ(s.cameraOrder, (std::array<int32_t, 5>{1, 2, 3, 4, 0}));
    EXPECT_EQ(s.lightingOption, 5);
    SelectTrack t;
    LoadSceneSelection(place, t);
    EXPECT_EQ(t.FormatSceneTrack(), "1\n0 0\n");
}

// Switches LC_NUMERIC to a locale with a decimal comma: one the system has, else one made
// for the test with localedef (only its number category) under a private LOCPATH.
class CommaLocale {
public:
    // Remembers the current numeric locale name, falling back to "C", so the destructor can
    // restore it.
    CommaLocale()
    {
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        saved_ = old ? old : "C";
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
            active_ = true;
            return;
        }
        zmtest::WriteText(
            dir_ / "comma.src",
            "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n");
        // Compiles a locale with only a numeric category into the temporary folder. The exit
        // status is ignored because success is judged by setlocale below.
        std::string cmd = "localedef -c -i '" + (dir_ / "comma.src") + "' -f UTF-8 '" +
                          (dir_ / "zz_ZZ.UTF-8") + "' >/dev/null 2>&1";
        // localedef may warn and still write the locale: whether it worked shows below.
        const int built = std::system(cmd.c_str());
        (void)built;
        // Makes setlocale look for the compiled locale in the temporary folder.
        setenv("LOCPATH", dir_.Path().c_str(), 1);
        active_ = std::setlocale(LC_NUMERIC, "zz_ZZ.UTF-8") != nullptr;
    }
    // Restores the numeric locale and removes LOCPATH whether or not a comma locale was found.
    ~CommaLocale()
    {
        std::setlocale(LC_NUMERIC, saved_.c_str());
        unsetenv("LOCPATH");
    }
    bool Active() const { return active_; }

private:
    zmtest::TempDir dir_;
    std::string saved_;
    bool active_ = false;
};

TEST_F(TakeFixture, NumbersIgnoreTheUsersLocale)
{
    CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma available";
    char printed[16];
    // Confirms that printf really prints a comma before relying on the locale being in effect.
    std::snprintf(printed, sizeof printed, "%.1f", 2.5);
    ASSERT_STREQ(printed, "2,5") << "the test locale is not in effect";

    ASSERT_TRUE(SaveTake(place, {&scene}, sceneTrack, actors, locations));
    // Written with decimal points although the process locale uses commas.
    EXPECT_EQ(File("option_warehouse23.txt"), "0.000000\n2.500000");
    EXPECT_EQ(File("light_warehouse23.txt"), "1.200000\n3");
    EXPECT_EQ(File("camedit_warehouse23.txt").substr(0, 9), "1.710000\n");
    SceneTake loaded;
    loaded.locationKey = "warehouse2";
    EXPECT_TRUE(LoadSceneTake(place, loaded, actors, nullptr)) << "the camedit version reads as 1.71";
    EXPECT_EQ(loaded.cameraOrder, scene.cameraOrder);
    EXPECT_EQ(loaded.lightingOption, 3);
    EXPECT_FLOAT_EQ(loaded.setOptionValue, 2.5f);
}

TEST(TakeFiles, PathsAndNames)
{
    zmtest::TempDir dir;
    TakePlace place{dir.Path().string(), 3, 2, "korvane"};
    // Song index 3 gives the folder music04, and the scene-select name carries the name and slot
    // 2. Asking for the path creates the song folder.
    EXPECT_EQ(MakeTakeFilePath(place, SceneSelectName(place)), dir / "music04/scenesel_korvane_2.txt");
    EXPECT_TRUE(fs::is_directory(dir.Path() / "music04")) << "the song folder is made on demand";
    place.slot = 1;
    EXPECT_EQ(GetTakeFilePath(place, "camsel", "warehouse2"), dir / "music04/camsel_warehouse21.txt");
    // A key containing a path step gives no path.
    EXPECT_EQ(GetTakeFilePath(place, "camsel", "../x"), "");
    place.songIndex = 99;
    // Song index 99 gives music100.
    EXPECT_EQ(MakeTakeFilePath(place, "misc"), dir / "music100/misc1.txt");

    TakePlace nowhere{"", 3, 0, "korvane"};
    // An empty saved-projects folder gives empty paths, and saving or asking about a slot fails.
    EXPECT_EQ(MakeTakeFilePath(nowhere, "misc"), "") << "no saved-projects folder: never a path at the root";
    EXPECT_EQ(GetTakeFilePath(nowhere, "actor", "a"), "");
    EXPECT_FALSE(SaveTake(nowhere, {}, SelectTrack{}, ModuleCatalog{}, ModuleCatalog{}));
    EXPECT_FALSE(TakeExists(nowhere, 0));
}

TEST(TakeFiles, TakesLieInTheSavedProjectsFolder)
{
    zmtest::TempDir home;
    const char* old = std::getenv("HOME");
    std::string saved = old ? old : "";
    // HOME is pointed at a temporary folder so the default saved-projects folder is made beneath
    // it, and it is restored at the end.
    setenv("HOME", home.Path().c_str(), 1);
    TakePlace place = MakeTakePlace(3, 2, "korvane");
    EXPECT_EQ(MakeTakeFilePath(place, SceneSelectName(place)),
              home / "Documents/ZelvoMaker/My Zelvos/music04/scenesel_korvane_2.txt");
    unsetenv("HOME");
    // Without HOME the place has no folder, which the tests above show turns every path empty.
    EXPECT_EQ(MakeTakePlace(3, 2, "korvane").savedFolder, "") << "no home: no folder";
    if (old)
        setenv("HOME", saved.c_str(), 1);
}

TEST(TakeFiles, TakeExistsCountsSlotMinusOneAsOne)
{
    zmtest::TempDir dir;
    TakePlace place{dir.Path().string(), 3, 0, "korvane"};
    fs::create_directories(dir.Path() / "music04");
    // Only slot 1 has a scene-select file, so asking for slot -1 finds it the same way as slot 1.
    zmtest::WriteText(dir / "music04/scenesel_korvane_1.txt", "1\n0 0\n");
    EXPECT_TRUE(TakeExists(place, -1));
    EXPECT_TRUE(TakeExists(place, 1));
    EXPECT_FALSE(TakeExists(place, 0));
}

// Asking whether a slot holds a take, and clearing a slot, where the song has no folder yet
// create nothing on the disk (the save and load screens ask for every slot button).
TEST(TakeFiles, AskingAboutASlotCreatesNothing)
{
    zmtest::TempDir dir;
    TakePlace place{dir.Path().string(), 3, 0, "korvane"};
    // Each step must report false and leave the temporary folder empty, since the song folder does
    // not exist yet.
    const struct {
        const char* what;
        std::function<bool()> step;
    } cases[] = {
        {"TakeExists", [&] { return TakeExists(place, 1); }},
        {"TakeExists of slot -1", [&] { return TakeExists(place, -1); }},
        {"DeleteTake", [&] { return DeleteTake(place, 2); }},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.step()) << c.what;
        EXPECT_TRUE(fs::is_empty(dir.Path())) << c.what << " made something";
    }
}

// Malformed input: each reader with the value it leaves.
TEST(TakeFiles, MalformedInputTable)
{
    struct ActorCase {
        const char* what;
        std::string text;
        std::string look0, look1;
        int variant0;
    };
    // A 256-character look word, which stops reading.
    const std::string longWord(256, 'g');
    // Each case gives the actor file text and the looks and first variant it leaves in a
    // two-member cast whose looks start as "-". A look ending in "(digit)" splits into look and
    // variant, an unknown key is skipped, and any case marked stops leaves both members unchanged.
    const ActorCase actorCases[] = {
        {"plain", "2\na glasses\nb b\n", "glasses", "b", 0},
        {"variant", "1\na glasses(2)\n", "glasses", "-", 2},
        {"too short for a variant", "1\na ab)\n", "ab)", "-", 0},
        {"variant that is not a digit", "1\na hat(x)\n", "hat(x)", "-", 0},
        {"CRLF", "2\r\na glasses\r\nb hat\r\n", "glasses", "hat", 0},
        {"unknown key skipped", "2\nzz hat\nb cap\n", "-", "cap", 0},
        {"short count", "5\na x\n", "x", "-", 0},
        {"count is not a number", "two\na x\n", "-", "-", 0},
        {"over-long word stops", "2\na " + longWord + "\nb cap\n", "-", "-", 0},
        {"look with a slash stops", "2\na ../../x\nb cap\n", "-", "-", 0},
        {"look with a backslash stops", "2\na x\\y\nb cap\n", "-", "-", 0},
        {"key with dots stops", "2\na.. x\nb cap\n", "-", "-", 0},
    };
    for (const auto& c : actorCases) {
        // A fresh cast for each case, so one case's values cannot leak into the next.
        std::vector<TakeActor> cast = {{"a", "-", 0, true}, {"b", "-", 0, true}};
        ParseActorFile(c.text, cast);
        EXPECT_EQ(cast[0].lookName, c.look0) << c.what;
        EXPECT_EQ(cast[1].lookName, c.look1) << c.what;
        EXPECT_EQ(cast[0].variant, c.variant0) << c.what;
    }

    struct HeaderCase {
        const char* what;
        const char* text;
        bool cameraResult;
        std::array<int32_t, 5> order;
        int light;
        float option;
    };
    // The camera edit header must carry version 1.71 for the reader to return true. Order values
    // are read one by one until a bad one, so "4 3 x" sets only the first two positions and keeps
    // 2, 3, 4 after them.
    const HeaderCase headerCases[] = {
        {"right headers", "1.710000\n4 3 2 1 0 \n5\n", true, {4, 3, 2, 1, 0}, 0, 0},
        {"CRLF", "1.710000\r\n4 3 2 1 0 \r\n", true, {4, 3, 2, 1, 0}, 0, 0},
        {"old camedit version", "1.700000\n4 3 2 1 0 \n", false, {0, 1, 2, 3, 4}, 0, 0},
        {"garbled order stops", "1.71\n4 3 x 1 0\n", true, {4, 3, 2, 3, 4}, 0, 0},
        {"empty", "", false, {0, 1, 2, 3, 4}, 0, 0},
        {"not a number", "abc", false, {0, 1, 2, 3, 4}, 0, 0},
        {"nan is not a number", "nan\n1 1 1 1 1", false, {0, 1, 2, 3, 4}, 0, 0},
    };
    for (const auto& c : headerCases) {
        std::array<int32_t, 5> order{0, 1, 2, 3, 4};
        EXPECT_EQ(ParseCameraEditFile(c.text, order), c.cameraResult) << c.what;
        EXPECT_EQ(order, c.order) << c.what;
    }

    struct LightCase {
        const char* text;
        int32_t option;
    };
    // The light file needs version 1.2 on its first line. A wrong version, a bad option, empty
    // text or a decimal comma all leave the starting 7.
    const LightCase lightCases[] = {
        {"1.200000\n3", 3}, {"1.200000\r\n3", 3}, {"1.000000\n3", 7}, {"1.2\nx", 7}, {"", 7},
        {"1,200000\n3", 7},
    };
    for (const auto& c : lightCases) {
        int32_t option = 7;
        ParseLightFile(c.text, option);
        EXPECT_EQ(option, c.option) << c.text;
    }

    struct OptionCase {
        const char* text;
        float value;
    };
    // Any number is accepted on the first line, and the second must be a finite number, otherwise
    // the starting 1.0 stays.
    const OptionCase optionCases[] = {
        {"0.000000\n2.500000", 2.5f},
        {"9\n-1.5", -1.5f},
        {"0.000000\n", 1.0f},
        {"x\n2.0", 1.0f},
        {"0\ninf", 1.0f},
    };
    for (const auto& c : optionCases) {
        float value = 1.0f;
        ParseOptionFile(c.text, value);
        EXPECT_FLOAT_EQ(value, c.value) << c.text;
    }

    ModuleCatalog locations;
    // Two groups, each starting with choice 0.
    locations.Parse("L a b . c d .");
    // A count of 5, then 1 for group 0, then q, which stops the reading before group 1.
    ParseLocationsFile("5\n1\nq\n", locations);
    EXPECT_EQ(locations.GetGroup(0)->chosen, 1);
    EXPECT_EQ(locations.GetGroup(1)->chosen, 0) << "the garbled second value stops the reading";
    // The count 3 exceeds the catalogue's two groups, so only two values are applied.
    ParseLocationsFile("3\n1\n1\n1\n", locations);
    EXPECT_EQ(locations.GetGroup(1)->chosen, 1) << "a longer count stops at the catalogue's groups";
}

TEST(TakeFiles, ActorStatusSwitchesOnlyListedSets)
{
    ModuleCatalog actors;
    actors.Parse("A korvane glasses .");
    CatalogItem& item = actors.GetGroup(0)->items[1];
    std::vector<TakeActor> cast = {{"dancer", "glasses", 0, true}};
    int calls = 0;
    TextureSetSwitch sw = [&](const std::string&, int32_t) { return ++calls, true; };

    // Status 0 disables the member, and the item has no texture sets, so index 1 switches nothing.
    ParseActorStatusFile("1\n0 1\n", cast, actors, sw);
    EXPECT_FALSE(cast[0].enabled);
    EXPECT_EQ(calls, 0) << "an item with one texture set or none is not switched";

    // With two sets, index 1 is in range: the switch is called once and the look index follows.
    item.textureSets = {"set1", "set2"};
    ParseActorStatusFile("1\n1 1\n", cast, actors, sw);
    EXPECT_TRUE(cast[0].enabled);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(item.lookIndex, 1);

    // Indices outside the two sets are ignored: no call and no change.
    for (const char* text : {"1\n1 2\n", "1\n1 -1\n", "1\n1 2147483647\n"}) {
        ParseActorStatusFile(text, cast, actors, sw);
        EXPECT_EQ(calls, 1) << text;
        EXPECT_EQ(item.lookIndex, 1) << text;
    }
    TextureSetSwitch failing = [](const std::string&, int32_t) { return false; };
    // The switch reports failure, so the look index stays at its earlier 1.
    ParseActorStatusFile("1\n1 0\n", cast, actors, failing);
    EXPECT_EQ(item.lookIndex, 1) << "a failed switch keeps the look index";
}

// Runs the body in a child process that cannot bypass file permissions (root can).
template <typename Body> int RunAsUnprivileged(Body body)
{
    // The body runs in a forked child, so dropping privileges and any state it changes stay out of
    // the test process. The return value is the child's exit code: 0 when the body returned true,
    // 1 when it returned false, 99 when dropping privileges failed, and -1 when the child did not
    // exit normally.
    pid_t pid = fork();
    if (pid == 0) {
        // Only a root child switches user and group, which puts it under the read and walk
        // permission bits set by the caller.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(99);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(TakeFixture, SaveIntoReadOnlyFolderFailsAndKeepsThePreviousTake)
{
    // The first save goes through, and its visible and hidden names are recorded for comparison.
    ASSERT_TRUE(SaveTake(place, {&scene}, sceneTrack, actors, locations));
    const auto before = Visible();
    const auto hiddenBefore = Hidden();
    // Open for everyone to read and walk, but not to write.
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec |
                                    fs::perms::group_read | fs::perms::group_exec);
    fs::permissions(dir.Path() / "music04", fs::perms::owner_all | fs::perms::others_read |
                                                fs::perms::others_exec | fs::perms::group_read |
                                                fs::perms::group_exec);

    // Changes that would show in the files if the failing save had replaced anything.
    scene.lightingOption = 9;
    sceneTrack.Insert(800000, 1);
    int result = RunAsUnprivileged([&] { return SaveTake(place, {&scene}, sceneTrack, actors, locations); });
    EXPECT_EQ(result, 1) << "the save must report failure (99: could not drop privileges)";

    EXPECT_EQ(Visible(), before);
    EXPECT_EQ(Hidden(), hiddenBefore);
}

TEST_F(TakeFixture, FailingFileLeavesTheWholeSlotUnchanged)
{
    ASSERT_TRUE(SaveTake(place, {&scene}, sceneTrack, actors, locations));
    const auto before = Visible();
    // The last file of the slot cannot be written (a full disk).
    SetTakeFileFaultForTesting(
        [](const std::string& path) { return path.find("/misc3.txt") != std::string::npos; });
    scene.lightingOption = 9;
    sceneTrack.Insert(800000, 1);
    EXPECT_FALSE(SaveTake(place, {&scene}, sceneTrack, actors, locations));
    // The hook is cleared before the checks, so it cannot affect later tests.
    SetTakeFileFaultForTesting(nullptr);
    EXPECT_EQ(Visible(), before) << "files before the failing one are not replaced";
    // Only the first save's pointer and its generation remain; nothing of the failed save is left.
    EXPECT_EQ(Hidden(), (std::set<std::string>{".take3", ".take3.1"}))
        << "nothing of the failed save is left";
}

// Switching from the old take to the new one happens whole or not at all: whichever rename
// fails, the old take reads as it was (also a take saved before the links, whose files were
// plain files), and nothing of the failed save is left. The same save then goes through.
TEST_F(TakeFixture, FailingRenameLeavesTheOldTakeWhole)
{
    SceneTake second;
    second.locationKey = "desert_sp";
    second.cameraTrack.Reset();
    second.lightingOption = 5;
    // Each case names the path ending whose rename fails, and whether the old take is first
    // rewritten as plain files.
    struct Case {
        const char* what;
        bool plainFiles;   // the old take was saved as plain files
        const char* fails; // the end of the path whose rename fails
    } cases[] = {
        {"the switch", false, "/.take3"},
        {"the link of a file the new take adds", false, "/light_desert_sp3.txt"},
        {"plain files: the switch", true, "/.take3"},
        {"plain files: a name turning into a link", true, "/camsel_warehouse23.txt"},
        {"plain files: the first pointer", true, "/.take3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh song folder holding one saved take.
        fs::remove_all(dir.Path() / "music04");
        scene.lightingOption = 3;
        ASSERT_TRUE(SaveTake(place, {&scene}, sceneTrack, actors, locations));
        if (c.plainFiles) {
            // The same take as plain files, as saves wrote it before.
            const auto files = Visible();
            fs::remove_all(dir.Path() / "music04");
            fs::create_directory(dir.Path() / "music04");
            for (const auto& [name, text] : files)
                zmtest::WriteText(dir / ("music04/" + name), text);
        }
        const auto before = Visible();

        // The n-th rename of that path fails: the first pointer is the first rename of
        // ".take3" for plain files, the switch the second.
        int seen = 0;
        // For plain files the first rename of .take3 creates the pointer and the second switches
        // it, so that case fails the second match. Every other case fails the first.
        const int failAt = std::string(c.what) == "plain files: the switch" ? 2 : 1;
        // Matches on the end of the path and counts matches, so exactly one rename fails.
        SetTakeFileFaultForTesting([&](const std::string& path) {
            const std::string end = c.fails;
            return path.size() >= end.size() &&
                   path.compare(path.size() - end.size(), end.size(), end) == 0 && ++seen == failAt;
        });
        scene.lightingOption = 9;
        EXPECT_FALSE(SaveTake(place, {&scene, &second}, sceneTrack, actors, locations));
        SetTakeFileFaultForTesting(nullptr);
        EXPECT_EQ(Visible(), before);
        const auto hidden = Hidden();
        for (const std::string& name : hidden)
            EXPECT_TRUE(name == ".take3" || name.compare(0, 7, ".take3.") == 0) << "left over: " << name;
        // At most the pointer and one generation folder may remain after the failure.
        EXPECT_LE(hidden.size(), 2u);
        EXPECT_EQ(File("light_warehouse23.txt"), "1.200000\n3");

        // With the hook cleared, the same two-scene save succeeds and its new values are read.
        ASSERT_TRUE(SaveTake(place, {&scene, &second}, sceneTrack, actors, locations));
        EXPECT_EQ(File("light_warehouse23.txt"), "1.200000\n9");
        EXPECT_EQ(File("light_desert_sp3.txt"), "1.200000\n5");
        EXPECT_EQ(Visible().size(), 17u);
        // The failed attempt left nothing behind that the successful save did not collect.
        EXPECT_EQ(Hidden().size(), 2u) << "the pointer and the take in force";
    }
}

// Clearing a slot takes away only its scene-select name: the slot reads as empty at once, its
// other files and the other slots stay, a clear that cannot remove the name leaves the slot as
// it was, and the slot's next save puts a whole take in force and leaves no generation of the
// cleared one behind. A slot saved as plain files clears the same way.
TEST_F(TakeFixture, ClearingEmptiesTheSlotAndItsNextSaveIsWhole)
{
    TakePlace other = place;
    other.slot = 2;
    // Slot 2 is saved too, to show that clearing slot 3 leaves it alone.
    ASSERT_TRUE(SaveTake(other, {&scene}, sceneTrack, actors, locations));
    ASSERT_TRUE(SaveTake(place, {&scene}, sceneTrack, actors, locations));
    const auto before = Visible();

    // Removing the scene-select name fails, so the clear must report false and change nothing.
    SetTakeFileFaultForTesting(
        [](const std::string& path) { return path.find("scenesel") != std::string::npos; });
    EXPECT_FALSE(DeleteTake(place, 3)) << "a clear that fails says so";
    SetTakeFileFaultForTesting(nullptr);
    EXPECT_TRUE(TakeExists(place, 3));
    EXPECT_EQ(Visible(), before);

    EXPECT_TRUE(DeleteTake(place, 3));
    EXPECT_FALSE(TakeExists(place, 3));
    EXPECT_TRUE(TakeExists(place, 2));
    // The expected view is the earlier one minus slot 3's scene-select name; its other files stay
    // visible.
    auto after = before;
    after.erase("scenesel_korvane_3.txt");
    EXPECT_EQ(Visible(), after) << "only the scene-select name goes";
    EXPECT_FALSE(DeleteTake(place, 3)) << "nothing left to clear";

    sceneTrack.Reset();
    sceneTrack.Insert(600000, 1);
    scene.lightingOption = 6;
    // The next save of the cleared slot writes a whole take with the new track and lighting.
    ASSERT_TRUE(SaveTake(place, {&scene}, sceneTrack, actors, locations));
    EXPECT_TRUE(TakeExists(place, 3));
    EXPECT_EQ(File("scenesel_korvane_3.txt"), "2\n0 0\n600000 1\n");
    EXPECT_EQ(File("light_warehouse23.txt"), "1.200000\n6");
    // Slot 2 keeps its pointer and first generation. Slot 3 has its second generation in force,
    // and the cleared one is gone.
    EXPECT_EQ(Hidden(), (std::set<std::string>{".take2", ".take2.1", ".take3", ".take3.2"}));

    // The same slot as plain files, as saves wrote it before the links.
    const auto files = Visible();
    // The same files rewritten as plain files, to show that a clear removes a plain scene-select
    // file just as it removes a link.
    fs::remove_all(dir.Path() / "music04");
    fs::create_directory(dir.Path() / "music04");
    for (const auto& [name, text] : files)
        zmtest::WriteText(dir / ("music04/" + name), text);
    EXPECT_TRUE(DeleteTake(place, 3));
    EXPECT_FALSE(TakeExists(place, 3));
    EXPECT_TRUE(TakeExists(place, 2));
    EXPECT_EQ(Visible().size(), files.size() - 1);
}

// What saves killed part-way leave is collected by the slot's next save: a kill after the switch
// leaves the old generation folder, a kill just before it the new one, unnamed. Either way the
// take in force reads whole after the kill, and after the next save only the pointer and the
// generation folder it names are left.
TEST_F(TakeFixture, TheNextSaveCollectsWhatKilledSavesLeft)
{
    SceneTake second;
    second.locationKey = "desert_sp";
    second.cameraTrack.Reset();
    const fs::path folder = dir.Path() / "music04";
    // The name of the generation folder the pointer link currently names.
    auto inForce = [&] { return fs::read_symlink(folder / ".take3").string(); };
    auto save = [&](int lighting) {
        scene.lightingOption = lighting;
        return SaveTake(place, {&scene, &second}, sceneTrack, actors, locations);
    };
    // The save goes through, then its old generation folder is put back as it was.
    auto killAfterTheSwitch = [&](int lighting) {
        // Copies the generation in force aside, saves, then puts the copy back under its old name.
        // The folder then looks as if the save died after switching the pointer and before
        // removing the old generation.
        const std::string old = inForce();
        fs::copy(folder / old, dir.Path() / "kept");
        ASSERT_TRUE(save(lighting));
        fs::rename(dir.Path() / "kept", folder / old);
    };
    // The save is killed as it is about to switch the pointer.
    auto killBeforeTheSwitch = [&](int lighting) {
        // A child saves with a hook that exits the process with status 0 when the rename of .take3
        // is reached. An exit status of 1 or 2 means the save finished instead of being killed.
        const pid_t pid = fork();
        if (pid == 0) {
            SetTakeFileFaultForTesting([](const std::string& path) {
                if (path.size() >= 7 && path.compare(path.size() - 7, 7, "/.take3") == 0)
                    _exit(0);
                return false;
            });
            _exit(save(lighting) ? 1 : 2);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save was killed at its switch";
    };
    enum Kill { kAfter, kBefore };
    struct Case {
        const char* what;
        std::vector<Kill> kills;
    } cases[] = {
        {"killed after the switch", {kAfter}},
        {"killed after the switch three times", {kAfter, kAfter, kAfter}},
        {"killed before the switch", {kBefore}},
        {"killed after, then before the switch", {kAfter, kBefore}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        ASSERT_TRUE(save(1));
        int lighting = 1;
        for (Kill kill : c.kills) {
            if (kill == kAfter) {
                // Each successful save raises the lighting by one, so the light file shows which
                // save is in force.
                killAfterTheSwitch(++lighting);
            } else {
                const auto before = Visible();
                // Lighting 10 higher, which must never show because the killed save never switched
                // the pointer.
                killBeforeTheSwitch(lighting + 10);
                EXPECT_EQ(Visible(), before) << "the old take reads as it was";
            }
            // After each kill the visible take is whole: all 17 files, with the lighting of the
            // last save that completed.
            EXPECT_EQ(Visible().size(), 17u);
            EXPECT_EQ(File("light_warehouse23.txt"), "1.200000\n" + std::to_string(lighting));
        }
        EXPECT_GT(Hidden().size(), 2u) << "the kills left generation folders";

        ASSERT_TRUE(save(7));
        // The next complete save removes every leftover generation, keeping only the pointer and
        // the folder it names.
        EXPECT_EQ(Hidden(), (std::set<std::string>{".take3", inForce()}));
        EXPECT_EQ(Visible().size(), 17u);
        SceneTake loaded;
        loaded.locationKey = "warehouse2";
        EXPECT_TRUE(LoadSceneTake(place, loaded, actors, nullptr));
        EXPECT_EQ(loaded.lightingOption, 7);
        EXPECT_EQ(loaded.cameraTrack.FormatCameraTrack(), scene.cameraTrack.FormatCameraTrack());
        SelectTrack loadedTrack;
        LoadSceneSelection(place, loadedTrack);
        EXPECT_EQ(loadedTrack.FormatSceneTrack(), sceneTrack.FormatSceneTrack());
    }
}

// A take file that is a FIFO, a link to a device or far larger than any take counts as missing:
// loading neither waits, nor reads for ever, nor tries to hold it in memory.
TEST_F(TakeFixture, TakeFilesThatAreNotRegularOrTooLargeCountAsMissing)
{
    ASSERT_TRUE(SaveTake(place, {&scene}, sceneTrack, actors, locations));
    const fs::path folder = dir.Path() / "music04";
    fs::remove(folder / "camsel_warehouse23.txt");
    // The camera file becomes a link to a device that never ends.
    fs::create_symlink("/dev/zero", folder / "camsel_warehouse23.txt");
    fs::remove(folder / "light_warehouse23.txt");
    // The light file becomes a FIFO with no writer.
    ASSERT_TRUE(zmtest::MakeFifo((folder / "light_warehouse23.txt").string()));
    // The option file grows to 40 MiB without changing its start.
    fs::resize_file(folder / "option_warehouse23.txt", 40u << 20); // sparse: no disk used

    SceneTake loaded;
    loaded.locationKey = "warehouse2";
    // Values that differ from the saved ones, so reading any of the replaced files would show up
    // as a change.
    loaded.lightingOption = 7;
    loaded.setOptionValue = 4.0f;
    // Inserted into an empty track, so the track holds (5000, 3). The reset to (0, 0) checked
    // below proves the unreadable camera file was treated as missing.
    loaded.cameraTrack.Insert(5000, 3);
    loaded.cast = {{"dancer", "", 0, true}, {"crowd", "", 0, false}};
    ASSERT_TRUE(zmtest::FinishesWithoutWriter((folder / "light_warehouse23.txt").string(), [&] {
        LoadSceneTake(place, loaded, actors, [](const std::string&, int32_t) { return true; });
    }));
    // Lighting and option stay as they were, so neither the FIFO nor the oversized file was read.
    EXPECT_EQ(loaded.lightingOption, 7);
    EXPECT_EQ(loaded.setOptionValue, 4.0f);
    ASSERT_EQ(loaded.cameraTrack.Count(), 1) << "a camera file that cannot be read leaves the reset track";
    EXPECT_EQ(loaded.cameraTrack.Pair(0).time, 0);
    EXPECT_EQ(loaded.cameraTrack.Pair(0).value, 0);
    // The actor file, still a regular file, is read as usual.
    EXPECT_EQ(loaded.cast[0].lookName, "glasses") << "the regular files of the take are read";

    // The next save puts take files in their places again.
    ASSERT_TRUE(SaveTake(place, {&scene}, sceneTrack, actors, locations));
    EXPECT_EQ(File("light_warehouse23.txt"), "1.200000\n3");
    EXPECT_EQ(File("camsel_warehouse23.txt"), "2\n0 0\n250000 -1\n0.00");
    EXPECT_EQ(File("option_warehouse23.txt"), "0.000000\n2.500000");
}

} // namespace

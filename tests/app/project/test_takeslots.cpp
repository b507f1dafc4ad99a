// One take slot against other writers and against a pointer the program did not make: two
// programs saving the same slot, and a slot whose pointer leads somewhere else.
#include "app/project/takefilecompare.h"
#include "app/project/takefileio.h"
#include "app/project/takefiles.h"

#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using zmtest::Difference;
using zmtest::ReadableTakeFiles;

// Temporary folders made while it lives are in memory where the system has a place for that:
// every save flushes its files to the disk, and these tests save hundreds of times.
class InMemory {
public:
    InMemory()
    {
        if (fs::is_directory("/dev/shm"))
            tmpdir_.emplace("TMPDIR", "/dev/shm");
    }

private:
    std::optional<zmtest::ScopedEnv> tmpdir_;
};

// A take of two scenes whose every file with content tells one tag from another.
struct TaggedTake {
    explicit TaggedTake(int tag)
    {
        actors.Parse("Actors $_i_attach_dancer korvane glasses . $_i_attach_crowd extra .");
        locations.Parse("Locations warehouse2 desert_sp . $x a b .");
        locations.GetGroup(1)->chosen = tag;
        for (const char* key : {"warehouse2", "desert_sp"}) {
            SceneTake scene;
            scene.locationKey = key;
            scene.cast = {{"dancer", "look" + std::to_string(tag), 0, tag % 2 == 0}};
            scene.cameraTrack.Reset();
            scene.cameraTrack.Insert(1000 + tag, 1);
            scene.cameraOrder = {tag, 0, 1, 2, 3};
            scene.lightingOption = tag;
            scene.setOptionValue = static_cast<float>(tag);
            scenes.push_back(scene);
        }
        sceneTrack.Reset();
        sceneTrack.Insert(2000 + tag, 1);
    }

    bool SaveTo(const TakePlace& place) const
    {
        std::vector<const SceneTake*> pointers;
        for (const SceneTake& scene : scenes)
            pointers.push_back(&scene);
        return SaveTake(place, pointers, sceneTrack, actors, locations);
    }

    std::vector<SceneTake> scenes;
    SelectTrack sceneTrack;
    ModuleCatalog actors, locations;
};

// The generation folders of a slot's set in the song folder (".take1.<n>").
std::set<std::string> Generations(const fs::path& songFolder, const std::string& set)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(songFolder)) {
        const std::string name = e.path().filename().string();
        if (name.compare(0, set.size() + 2, "." + set + ".") == 0)
            names.insert(name);
    }
    return names;
}

// What a tag's take reads as once saved, saved alone into a folder of its own.
std::map<std::string, std::string> FilesOf(const TaggedTake& take, int slot)
{
    zmtest::TempDir alone;
    TakePlace place{alone.Path().string(), 3, slot, "korvane"};
    EXPECT_TRUE(take.SaveTo(place));
    return ReadableTakeFiles(alone.Path() / "music04");
}

// What stands in the song folder's lock file's place as a round of saves starts.
struct LockCase {
    const char* what;
    bool linked; // a link to a file elsewhere, made anew each round
};

void PrintTo(const LockCase& c, std::ostream* out)
{
    *out << c.what;
}

class TakeSlotWriters : public ::testing::TestWithParam<LockCase> {};

// Two programs save slot 1 of the same song at once, eight times each, round after round. Each
// reports every save done, and after every round the slot reads back whole: every file there,
// all of one take, and that the last one committed (the last save of one of the two). No
// generation folder is left but the one in force. A link in the lock file's place gives way to
// a lock file of the folder's own, and what it led to is left as it was.
TEST_P(TakeSlotWriters, TwoProgramsSavingOneSlotLeaveItWhole)
{
    const LockCase& lockCase = GetParam();
    zmtest::TempDir outside;
    zmtest::WriteText(outside / "file", "someone's");
    constexpr int kRounds = 30;
    constexpr int kSavesEach = 8;
    const InMemory inMemory;
    zmtest::TempDir home;
    zmtest::ScopedEnv homeEnv("HOME", home.Path().c_str());
    zmtest::ScopedEnv configEnv("XDG_CONFIG_HOME", nullptr);
    const TakePlace place = MakeTakePlace(3, 1, "korvane");
    ASSERT_FALSE(place.savedFolder.empty());
    const fs::path songFolder = fs::path(place.savedFolder) / "music04";

    std::deque<TaggedTake> takes[2]; // a take does not move
    for (int writer = 0; writer < 2; ++writer)
        for (int i = 0; i < kSavesEach; ++i)
            takes[writer].emplace_back(100 * (writer + 1) + i);
    const std::map<std::string, std::string> last[2] = {FilesOf(takes[0].back(), 1),
                                                        FilesOf(takes[1].back(), 1)};
    ASSERT_NE(last[0], last[1]);
    ASSERT_EQ(last[0].size(), 17u);

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fs::path lockFile = songFolder / ".takes.lock";
        if (lockCase.linked) {
            fs::create_directories(songFolder);
            fs::remove(lockFile);
            fs::create_symlink(outside / "file", lockFile);
        }
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        pid_t writers[2];
        for (int writer = 0; writer < 2; ++writer) {
            writers[writer] = fork();
            if (writers[writer] == 0) {
                close(start[1]);
                char go = 0;
                if (read(start[0], &go, 1) != 1)
                    _exit(3);
                int failed = 0;
                for (const TaggedTake& take : takes[writer])
                    failed += take.SaveTo(place) ? 0 : 1;
                _exit(failed == 0 ? 0 : 1);
            }
        }
        close(start[0]);
        // Both start together.
        EXPECT_EQ(write(start[1], "gg", 2), 2);
        close(start[1]);
        for (pid_t pid : writers) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every save reported done";
        }

        const auto files = ReadableTakeFiles(songFolder);
        EXPECT_TRUE(files == last[0] || files == last[1])
            << "against the first's last save:" << Difference(files, last[0])
            << "\nagainst the second's last save:" << Difference(files, last[1]);
        std::error_code error;
        const std::string inForce = fs::read_symlink(songFolder / ".take1", error).string();
        EXPECT_EQ(Generations(songFolder, "take1"), std::set<std::string>{inForce});
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lockFile)));
        EXPECT_EQ(zmtest::ReadText(outside / "file"), "someone's");
        if (HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(LockFile, TakeSlotWriters,
                         ::testing::Values(LockCase{"made_by_the_saves", false},
                                           LockCase{"a_link_elsewhere", true}),
                         [](const ::testing::TestParamInfo<LockCase>& info) {
                             return std::string(info.param.what);
                         });

// Everything under a folder, by path relative to it: a file's text, a folder or a link's text.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = e.path().lexically_relative(folder).string();
        if (e.is_symlink())
            entries[name] = "link to " + fs::read_symlink(e.path()).string();
        else if (e.is_directory())
            entries[name] = "folder";
        else
            entries[name] = zmtest::ReadText(e.path().string());
    }
    return entries;
}

// A slot whose pointer is not one the program made: a link out of the song folder (even to a
// folder holding a take of its own, or to the root), a loop, a dangling link, a plain file, a
// generation name that is itself such a link or file. Each is replaced by the slot's next save,
// or taken away by a clear, and the slot then saves and reads back whole; what the pointer led
// to is never touched. A real folder in the pointer's place is someone's: the save fails and
// leaves it and the slot's take as they were, and a clear only empties the slot.
TEST(TakeSlotPointers, APointerThatIsNotTheProgramsOwnGivesWayToTheNextSave)
{
    const InMemory inMemory;
    zmtest::TempDir saved, outside;
    const TakePlace place{saved.Path().string(), 3, 1, "korvane"};
    const fs::path song = saved.Path() / "music04";
    const fs::path pointer = song / ".take1";
    // Another take's files, outside the user's folder.
    zmtest::WriteText(outside / "scenesel_korvane_1.txt", "1\n0 0\n");
    zmtest::WriteText(outside / "light_warehouse21.txt", "1.200000\n77");
    const std::string outsideRelative = "../../" + outside.Path().filename().string();

    enum What { kLink, kFile, kFolder };
    struct Part {
        const char* name; // in the song folder
        What what;
        std::string content; // a link's text or a file's text
    };
    struct Case {
        const char* what;
        std::vector<Part> parts; // the pointer and what it leads to, replacing the saved pointer
        bool saves;              // false: the pointer's place is a real folder
    };
    const Case cases[] = {
        {"a link out of the song folder", {{".take1", kLink, outsideRelative}}, true},
        {"a link to a folder elsewhere", {{".take1", kLink, outside.Path().string()}}, true},
        {"a link to the root", {{".take1", kLink, "/"}}, true},
        {"a loop", {{".take1", kLink, ".take1"}}, true},
        {"a dangling link", {{".take1", kLink, "gone/nowhere"}}, true},
        {"a plain file", {{".take1", kFile, "not a pointer"}}, true},
        {"a generation that links elsewhere",
         {{".take1", kLink, ".take1.4"}, {".take1.4", kLink, outside.Path().string()}},
         true},
        {"a generation that loops", {{".take1", kLink, ".take1.4"}, {".take1.4", kLink, ".take1"}}, true},
        {"a generation that is a plain file",
         {{".take1", kLink, ".take1.4"}, {".take1.4", kFile, "x"}},
         true},
        {"a real folder", {{".take1", kFolder, ""}, {".take1/keep.txt", kFile, "someone's"}}, false},
    };
    const TaggedTake first(1), second(2);
    const auto secondFiles = FilesOf(second, 1);
    for (const Case& c : cases) {
        for (const bool clearFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (clearFirst ? ", cleared first" : ", saved over"));
            fs::remove_all(song);
            ASSERT_TRUE(first.SaveTo(place));
            fs::remove_all(song / fs::read_symlink(pointer));
            fs::remove(pointer);
            for (const Part& part : c.parts) {
                if (part.what == kLink)
                    fs::create_symlink(part.content, song / part.name);
                else if (part.what == kFile)
                    zmtest::WriteText((song / part.name).string(), part.content);
                else
                    fs::create_directory(song / part.name);
            }
            const auto outsideBefore = Snapshot(outside.Path());
            const auto before = ReadableTakeFiles(song);

            if (clearFirst) {
                DeleteTake(place, 1);
                EXPECT_FALSE(TakeExists(place, 1)) << "the slot reads as empty after a clear";
                EXPECT_EQ(fs::exists(fs::symlink_status(pointer)), !c.saves)
                    << "a clear takes away a pointer that is not ours, but not a folder";
            }
            EXPECT_EQ(second.SaveTo(place), c.saves);
            if (c.saves) {
                EXPECT_EQ(Difference(ReadableTakeFiles(song), secondFiles), "")
                    << "the slot reads back whole";
                EXPECT_TRUE(fs::is_symlink(pointer));
                EXPECT_TRUE(fs::is_directory(fs::symlink_status(song / fs::read_symlink(pointer))));
                EXPECT_TRUE(TakeExists(place, 1));
            } else {
                auto kept = before;
                if (clearFirst)
                    kept.erase("scenesel_korvane_1.txt");
                EXPECT_EQ(Difference(ReadableTakeFiles(song), kept), "") << "the failed save changes nothing";
                EXPECT_EQ(zmtest::ReadText((song / ".take1/keep.txt").string()), "someone's");
            }
            EXPECT_EQ(Snapshot(outside.Path()), outsideBefore) << "nothing outside is touched";
            EXPECT_FALSE(fs::exists(fs::symlink_status("/scenesel_korvane_1.txt")));
            // What the pointer led to in the song folder stays as it was.
            for (const Part& part : c.parts) {
                if (std::string(part.name) == ".take1" || part.what == kFolder)
                    continue;
                if (part.what == kLink)
                    EXPECT_EQ(fs::read_symlink(song / part.name).string(), part.content) << part.name;
                else
                    EXPECT_EQ(zmtest::ReadText((song / part.name).string()), part.content) << part.name;
            }
        }
    }
}

} // namespace

// Damaged files of a saved take and of the data tree: the program goes on, the screen names the
// file that could not be read, and an export that cannot run names the same file.
//
// A take's camera edits (or a location's model) are damaged after the take in memory has been
// played, so the scenes' camera paths and the screens' cameras have been set up from locations
// that the load of the damaged take releases.
#include "app/exportscreenfixture.h"
#include "app/project/videoproject.h"
#include "engine/core/ozmfile.h"
#include "tools/generatedtree.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace zmtest {
namespace {

namespace fs = std::filesystem;

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kCyan{0.5f, 1.0f, 1.0f, 1.0f};
// Regions: the main menu's play and load, the play screen's play, back and small export, the
// load screen's slot 1, the export screen's export.
constexpr int kMenuPlay = 0, kMenuLoad = 2;
constexpr int kPlayPlay = 2, kPlayBack = 5, kPlayExport = 1;
constexpr int kLoadSlot1 = 0, kLoadDefault = 7;
constexpr int kExportExport = 4;
// The scene whose camera edits are damaged: the one shown first.
constexpr int kDamagedScene = 0;

enum class Where {
    Take,    // slot 1's camera edits of the first scene (a file name in the song folder)
    Tree,    // a file of the data tree (a path relative to it)
    Running, // a file of the data tree, damaged after the take in memory played
};

struct Case {
    const char* what;
    Where where;
    const char* file;                          // the tree's file (the take's is found by the test)
    std::string (*damage)(const std::string&); // what the file holds instead of what it held
    int scenes;                                // scenes of the take
    std::vector<int> empty;                    // scenes left without their location
    bool plays;                                // the take plays from the play screen
    const char* exportFailure;                 // the export's line; empty: no export is tried
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

std::string RandomBytes(const std::string&)
{
    std::mt19937 random(43);
    std::string bytes(4096, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random() & 0xFF);
    return bytes;
}

// The text with line n (from 0) replaced.
std::string WithLine(const std::string& text, size_t n, const std::string& line)
{
    std::istringstream in(text);
    std::string out;
    size_t i = 0;
    for (std::string l; std::getline(in, l); ++i)
        out += (i == n ? line : l) + "\n";
    return out;
}

std::string Nothing(const std::string&)
{
    return {};
}

// Camera edits of a version no program wrote.
std::string UnknownVersion(const std::string& text)
{
    return WithLine(text, 0, "9.99");
}

// Camera edits whose order puts camera slot 7 (no location has eight cameras) first.
std::string MissingCamera(const std::string& text)
{
    return WithLine(text, 1, "7 1 2 3 4 ");
}

// A catalogue cut in the middle of the first word after its title: it lists no location.
std::string CutInFirstItem(const std::string& text)
{
    const size_t first = text.find(' ') + 1;
    return text.substr(0, first + (text.find(' ', first) - first) / 2);
}

std::string NotASong(const std::string&)
{
    return "not a song\n";
}

class DamagedFileTest : public ExportScreenTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        loadDefaultTake = false;
        const Case& c = GetParam();
        if (c.where != Where::Take) {
            // The file of the tree is a copy of its own, not a link into the generated tree.
            linked = std::make_unique<TempDir>();
            tree = linked->Path() / "tree";
            LinkTreeWithout(GeneratedTree(), tree, {c.file});
            original = Read(fs::path(GeneratedTree()) / c.file);
            std::ofstream(tree / c.file, std::ios::binary)
                << (c.where == Where::Tree ? c.damage(original) : original);
        }
        ExportScreenTest::SetUp();
    }

    static std::string Read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void ClickTo(const ozmLayoutColour& key, int region, int page)
    {
        Click(key, region);
        Step();
        ASSERT_EQ(app->current, app->pages[page]);
    }

    // Whether the screen's notice names the file unreadable, in a line that fits the window: the
    // whole path, or its end from a folder on with "..." for the folders before.
    void ExpectNamedUnreadable(const std::string& file)
    {
        const std::string label = "Cannot be read: ";
        const MenuPage* page = Current();
        ASSERT_NE(page, nullptr);
        const std::vector<std::string> lines = page->NoticeLines();
        const auto names = [&](const std::string& line) {
            if (line.rfind(label, 0) != 0)
                return false;
            const std::string path = line.substr(label.size());
            if (path.rfind(".../", 0) == 0)
                return file.ends_with(path.substr(3));
            return path == file;
        };
        const auto line = std::find_if(lines.begin(), lines.end(), names);
        ASSERT_NE(line, lines.end()) << ::testing::PrintToString(lines) << " name " << file;
        const MenuPage::NoticeBand band = page->BandForNotice(static_cast<int>(lines.size()));
        EXPECT_LE(page->font.TextWidth(line->c_str(), MenuPage::kNoticeTextSize),
                  band.right - band.left - 2 * MenuPage::kNoticeMargin)
            << *line << ": the whole line stands beside the screen's buttons";
    }

    std::unique_ptr<TempDir> linked;
    std::string original;
};

TEST_P(DamagedFileTest, TheScreenNamesTheFileAndTheTakeGoesOn)
{
    const Case& c = GetParam();
    VideoProject& project = app->project;
    std::string named = c.file ? c.file : "";
    // Per scene, the names of the eye frames of its five camera paths in the default take.
    std::vector<std::vector<std::string>> eyes;
    if (c.where == Where::Take) {
        ASSERT_TRUE(project.SelectTake(0));
        ASSERT_TRUE(project.SaveTake(1));
        for (int i = 0; i < project.sceneCount; ++i) {
            eyes.emplace_back();
            for (const CameraPath& path : project.scenes[i].cameraPaths) {
                ASSERT_NE(path.savedSettings.eyeFrame, nullptr) << "scene " << i;
                eyes.back().push_back(path.savedSettings.eyeFrame->name);
            }
        }
        const fs::path file = docs / "ZelvoMaker" / "My Zelvos" / "music04" /
                              ("camedit_" + project.scenes[kDamagedScene].locationKey + "1.txt");
        ASSERT_TRUE(fs::is_regular_file(file));
        named = file.string();
        const std::string damaged = c.damage(Read(file));
        // Written through the name's link: the file in the slot's generation folder changes.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        ASSERT_EQ(Read(file), damaged);
    }

    // The take in memory (the default one from a fresh start) plays first.
    ClickTo(kGrey, kMenuPlay, kPlayVideoPage);
    if (c.where != Where::Tree) {
        ClickTo(kGrey, kPlayBack, kMainMenuPage);
        if (c.where == Where::Running) {
            std::ofstream(tree / c.file, std::ios::binary | std::ios::trunc) << c.damage(original);
        }
        ClickTo(kGrey, kMenuLoad, kLoadVideoPage);
        if (c.where == Where::Take) {
            ClickTo(kGrey, kLoadSlot1, kPlayVideoPage);
        } else {
            ClickTo(kGrey, kLoadDefault, kMainMenuPage);
            ClickTo(kGrey, kMenuPlay, kPlayVideoPage);
        }
        EXPECT_EQ(project.takeSlot, c.where == Where::Take ? 1 : 0);
    }
    Step(2);
    ExpectNamedUnreadable(named);
    const NoticePixels notice = RedPixelsOfTheNotice(std::string("damaged_") + c.what);
    EXPECT_GT(notice.red, 150) << "the line is drawn";
    EXPECT_EQ(notice.onButtons, 0) << "the notice runs over a button";

    ASSERT_EQ(project.sceneCount, c.scenes);
    for (int i = 0; i < project.sceneCount; ++i) {
        const bool empty = std::find(c.empty.begin(), c.empty.end(), i) != c.empty.end();
        EXPECT_EQ(project.scenes[i].model == nullptr, empty) << "scene " << i;
    }
    // Every scene's cameras are its location's own, as in the default take (the damaged scene's
    // too), and its paths point into the location as it is loaded now.
    for (size_t i = 0; i < eyes.size(); ++i) {
        const VideoScene& scene = project.scenes[i];
        ASSERT_NE(scene.model, nullptr);
        if (static_cast<int>(i) == kDamagedScene) {
            EXPECT_THAT(scene.cameraOrder, ::testing::ElementsAre(0, 1, 2, 3, 4));
        }
        for (size_t k = 0; k < eyes[i].size(); ++k) {
            const ozmFrame* eye = scene.model->FindFrame(eyes[i][k].c_str());
            EXPECT_NE(eye, nullptr) << "scene " << i << " camera " << k;
            EXPECT_EQ(scene.cameraPaths[k].savedSettings.eyeFrame, eye) << "scene " << i << " camera " << k;
        }
    }

    if (c.plays) {
        Click(kGrey, kPlayPlay);
        PlayUntil(1.0f);
    }
    if (*c.exportFailure) {
        ClickTo(kCyan, kPlayExport, kExportVideoPage);
        Step();
        {
            SCOPED_TRACE("on the export screen");
            ExpectNamedUnreadable(named);
        }
        Click(kGrey, kExportExport);
        Step(2);
        EXPECT_FALSE(Exporter()->exporting);
        EXPECT_EQ(Exporter()->errorText, c.exportFailure);
        EXPECT_TRUE(Videos().empty());
    }
}

const char* const kCatalogue = "modules/korvane/locations.txt";
const char* const kFirstModel = "locations/kv_basketball1/geom.ozm";
const char* const kSecondModel = "locations/kv_graffiti1/geom.ozm";
const char* const kSong = "sounds/music04.mp3";
const char* const kNoCatalogue = "Export failed: modules/korvane/locations.txt cannot be read";
const char* const kNoFirstModel = "Export failed: locations/kv_basketball1/geom.ozm cannot be read";
const char* const kNoSong = "Export failed: the song sounds/music04.mp3 cannot be read";

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFileTest,
    ::testing::Values(
        Case{"camedit_unknown_version", Where::Take, nullptr, UnknownVersion, 4, {}, true, ""},
        Case{"camedit_empty", Where::Take, nullptr, Nothing, 4, {}, true, ""},
        Case{"camedit_random_bytes", Where::Take, nullptr, RandomBytes, 4, {}, true, ""},
        Case{"camedit_missing_camera", Where::Take, nullptr, MissingCamera, 4, {}, true, ""},
        Case{"locations_catalogue_cut", Where::Tree, kCatalogue, CutInFirstItem, 0, {}, false, kNoCatalogue},
        Case{"locations_catalogue_empty", Where::Tree, kCatalogue, Nothing, 0, {}, false, kNoCatalogue},
        Case{"first_location_model", Where::Tree, kFirstModel, RandomBytes, 4, {0}, false, kNoFirstModel},
        Case{"second_location_model", Where::Tree, kSecondModel, RandomBytes, 4, {1}, true, ""},
        Case{"song", Where::Tree, kSong, NotASong, 4, {}, false, kNoSong},
        Case{"first_location_model_since_played",
             Where::Running,
             kFirstModel,
             RandomBytes,
             4,
             {0},
             false,
             kNoFirstModel}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

} // namespace
} // namespace zmtest

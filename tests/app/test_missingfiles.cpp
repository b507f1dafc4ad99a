// A data tree with a file missing: the screen that needs it names it at the bottom left instead
// of staying black or silent (a layout, a page background, the song, the locations catalogue or
// a location's model, which the take loaded on the way needs). A song without sound is named
// the same way.
#include "app/export/exporttestsupport.h"
#include "app/screenfixture.h"
#include "tools/generatedtree.h"

#include <algorithm>

namespace zmtest {
namespace {

namespace fs = std::filesystem;

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr int kMenuPlay = 0, kMenuRemake = 1;
constexpr int kHubNext = 9;

struct Case {
    const char* what;
    std::set<std::string> omit;
    bool throughTheHub; // the screen: the hub's Next leads to it; else the first screen
    const char* named;  // what the screen names missing
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

class MissingFileTest : public ScreenTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        linked = std::make_unique<TempDir>();
        tree = linked->Path() / "tree";
        LinkTreeWithout(GeneratedTree(), tree, GetParam().omit);
        ScreenTest::SetUp();
    }
    std::unique_ptr<TempDir> linked;
};

TEST_P(MissingFileTest, TheScreenNamesTheMissingFile)
{
    const Case& c = GetParam();
    if (c.throughTheHub) {
        Click(kGrey, kMenuRemake);
        Step();
        ASSERT_EQ(app->current, app->pages[kRemakeVideoPage]);
        Click(kGrey, kHubNext);
        Step();
        EXPECT_EQ(app->current, app->pages[kEditVideoPage]) << "Next leads on";
    }
    Step(2);
    MenuPage* page = Current();
    ASSERT_NE(page, nullptr);
    EXPECT_NE(std::find(page->missingFiles.begin(), page->missingFiles.end(), c.named),
              page->missingFiles.end())
        << c.named;
    const NoticePixels notice = RedPixelsOfTheNotice(std::string("missing_") + GetParam().what);
    EXPECT_GT(notice.red, 150) << "the name is drawn";
    EXPECT_EQ(notice.onButtons, 0) << "the notice runs over a button";
}

INSTANTIATE_TEST_SUITE_P(
    Tree, MissingFileTest,
    ::testing::Values(
        Case{"edit_layout", {"art/layout/dl_EditVideo.bmp"}, true, "art/layout/dl_EditVideo.bmp"},
        Case{"layouts_folder", {"art/layout"}, false, "art/layout/MainMenu.bmp"},
        Case{"menu_background",
             {"art/textures/menus/w_MainMenu.bmp"},
             false,
             "art/textures/menus/w_MainMenu.bmp"},
        Case{"song", {"sounds"}, false, "sounds/music04.wav, .mp3 or .snd"},
        Case{"locations_catalogue", {"modules/korvane/locations.txt"}, true, "modules/korvane/locations.txt"},
        Case{"location_model", {"locations/kv_graffiti1/geom.ozm"}, true, "locations/kv_graffiti1/geom.ozm"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

// A song that is only a WAV header: the play screen and the edit screen say the song has no
// sound, where the take would otherwise play in silence without a word.
class SoundlessSongTest : public ScreenTest {
protected:
    void SetUp() override
    {
        linked = std::make_unique<TempDir>();
        tree = linked->Path() / "tree";
        LinkTreeWithout(GeneratedTree(), tree, {"sounds/music04.mp3"});
        exporttest::WriteToneWav((tree / "sounds/music04.wav").string(), 0.0, 44100, 2, 440.0);
        ScreenTest::SetUp();
    }

    void ExpectNamed(const char* picture)
    {
        Step(2);
        MenuPage* page = Current();
        ASSERT_NE(page, nullptr);
        const std::vector<std::string> lines = page->NoticeLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "No sound: sounds/music04.wav"), lines.end())
            << ::testing::PrintToString(lines);
        const NoticePixels notice = RedPixelsOfTheNotice(picture);
        EXPECT_GT(notice.red, 150) << "the name is drawn";
        EXPECT_EQ(notice.onButtons, 0) << "the notice runs over a button";
    }
    std::unique_ptr<TempDir> linked;
};

TEST_F(SoundlessSongTest, ThePlayAndEditScreensSayTheSongHasNoSound)
{
    Click(kGrey, kMenuPlay);
    Step();
    ASSERT_EQ(app->current, app->pages[kPlayVideoPage]);
    EXPECT_EQ(SongLength(), 0.0f);
    ExpectNamed("soundless_song_play");

    Enter(kMainMenuPage);
    Step();
    Click(kGrey, kMenuRemake);
    Step();
    ASSERT_EQ(app->current, app->pages[kRemakeVideoPage]);
    Click(kGrey, kHubNext);
    Step();
    ASSERT_EQ(app->current, app->pages[kEditVideoPage]);
    ExpectNamed("soundless_song_edit");
}

} // namespace
} // namespace zmtest

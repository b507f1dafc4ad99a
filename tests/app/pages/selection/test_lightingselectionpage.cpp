// The lighting screen of the hub's selected scene: a pick lights the scene at once, accept
// keeps it (and the take saves it), back and Escape; the song is wound to the scene's play
// window, and nothing is wound without a song.
#include "app/pages/remakevideopage.h"
#include "app/pages/selection/lightingselectionpage.h"
#include "app/pages/selection/optionscreenfixture.h"
#include "platform/input/keyboard.h"

#include <cmath>

namespace zmtest {
namespace {

// The regions of the two lighting choices (0 and 1), back and accept.
constexpr int kLighting2 = 1, kBack = 2, kAccept = 3;

class LightingScreenTest : public OptionScreenTest {
protected:
    LightingSelectionPage* Screen()
    {
        return dynamic_cast<LightingSelectionPage*>(app->pages[kLightingSelectionPage]);
    }
    RemakeVideoPage* Hub() { return dynamic_cast<RemakeVideoPage*>(app->pages[kRemakeVideoPage]); }
    int Lighting(int scene) { return app->project.scenes[scene].lightingOption; }
};

TEST_F(LightingScreenTest, APickLightsTheSceneAcceptKeepsItBackPutsItBack)
{
    constexpr int kScene = 1;
    ASSERT_EQ(Lighting(kScene), 0);
    Open(kLightingSelectionPage, kScene);
    LightingSelectionPage* screen = Screen();
    ASSERT_EQ(screen->categoryCount, 2);
    EXPECT_TRUE(screen->categoryButtons[0].selected) << "the scene's lighting shows on entry";
    EXPECT_FALSE(screen->categoryButtons[1].selected);

    Act(kOptionGrey, kLighting2);
    EXPECT_EQ(Lighting(kScene), 1) << "a pick lights the scene at once";
    EXPECT_TRUE(screen->categoryButtons[1].selected);
    Act(kOptionGrey, kBack);
    EXPECT_TRUE(On(kRemakeVideoPage));
    EXPECT_EQ(Lighting(kScene), 0) << "back puts the lighting of the entry back";

    Open(kLightingSelectionPage, kScene);
    Act(kOptionGrey, kLighting2);
    Act(kOptionGrey, kAccept);
    EXPECT_TRUE(On(kRemakeVideoPage));
    EXPECT_EQ(Lighting(kScene), 1);
    EXPECT_EQ(Lighting(0), 0) << "another scene's lighting changed";

    // The next entry shows the accepted lighting; back from there keeps it.
    Open(kLightingSelectionPage, kScene);
    EXPECT_TRUE(screen->categoryButtons[1].selected);
    EXPECT_FALSE(screen->categoryButtons[0].selected);
    Act(kOptionGrey, kBack);
    EXPECT_EQ(Lighting(kScene), 1);

    // The take carries the lighting into its files and back.
    ASSERT_TRUE(app->project.SaveTake(3));
    app->project.scenes[kScene].SetLightingOption(0);
    ASSERT_TRUE(app->project.SelectTake(3));
    EXPECT_EQ(Lighting(kScene), 1) << "the saved take lost the lighting";
}

TEST_F(LightingScreenTest, EscapeReturnsToTheHubWithThePick)
{
    Open(kLightingSelectionPage, 0);
    Act(kOptionGrey, kLighting2);
    Key(platform::VK_ESCAPE);
    Step();
    EXPECT_TRUE(On(kRemakeVideoPage));
    EXPECT_EQ(Lighting(0), 1);
}

TEST_F(LightingScreenTest, TheRowIsClampedToTheRowsThatExist)
{
    for (int scene : {0, 3, 5, 7}) {
        SCOPED_TRACE(scene);
        app->project.currentScene = scene;
        Enter(kLightingSelectionPage);
        Step();
        EXPECT_EQ(Screen()->StripRow(), scene < kStripRows ? scene : 0);
        EXPECT_EQ(Screen()->categoryCount, 2);
        app->project.currentScene = 0;
        Enter(kRemakeVideoPage);
    }
}

TEST_F(LightingScreenTest, EntryWindsTheSongToThePlayWindowStart)
{
    Hub()->playWindowStart = 3.0f;
    Open(kLightingSelectionPage, 0);
    ASSERT_GT(SongLength(), 4.0f) << "the screen opens the song";
    EXPECT_NEAR(SongSeconds(), 3.0f, 0.3f);
}

TEST_F(LightingScreenTest, WithoutASongEntryWindsNothing)
{
    // No player, and the clock counting seconds (as while exporting): the song length is 0.
    MusicPlayer* music = app->project.music;
    app->project.music = nullptr;
    app->project.transport.StartExport(0.0);
    Hub()->playWindowStart = 3.0f;
    Open(kLightingSelectionPage, 0);
    EXPECT_TRUE(std::isfinite(app->project.transport.Seconds())) << app->project.transport.Seconds();
    EXPECT_LT(app->project.transport.Seconds(), 1.0f);
    app->project.music = music;
    app->project.transport.EndExport();
}

TEST_F(LightingScreenTest, Picture)
{
    app->project.scenes[0].SetLightingOption(1);
    Open(kLightingSelectionPage, 0);
    Step(3);
    EXPECT_TRUE(Picture("lighting")) << "the screen is mostly dark";
}

} // namespace
} // namespace zmtest

// The character choice of the hub's selected scene on the demo tree: the rows each scene offers,
// picks, the swap of a character two rows want, accept (only the changed characters load, and
// the scene shows them) and back, a character that cannot load, and the scene switch around it.
#include "app/hubscreenfixture.h"
#include "app/pages/selection/castinglocationpage.h"

#include <array>

namespace zmtest {
namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kBlue{0.0f, 0.0f, 1.0f, 1.0f};
const ozmLayoutColour kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr int kBack = 0, kAccept = 1;
constexpr int kHubCharacters = 4;

class CastingChoiceTest : public HubScreenTest {
protected:
    CastingLocationPage* Page()
    {
        return dynamic_cast<CastingLocationPage*>(app->pages[kCastingLocationPage]);
    }

    // From the hub with the scene's tab picked, through its characters button.
    void OpenFromHub(int scene)
    {
        PickScene(scene);
        if (HasFatalFailure())
            return;
        Click(kGrey, kHubCharacters);
        ASSERT_EQ(app->current, app->pages[kCastingLocationPage]) << "the hub's characters button";
        ASSERT_EQ(Page()->selectedScene, scene);
    }
    // Replaces the actors catalogue the page works on.
    void UseCatalogue(const char* text) { app->project.actors.Parse(text); }
    CatalogGroup& GroupOf(int row)
    {
        CatalogGroup* group = Page()->RowGroup(row);
        EXPECT_NE(group, nullptr) << "row " << row;
        static CatalogGroup none;
        return group ? *group : none;
    }
    // The hub's scene view, written as a picture; counts the pixels that pass the colour test
    // and their mean column.
    template <typename Test> int ViewPixels(const std::string& picture, Test test, double* meanX = nullptr)
    {
        return HubScreenTest::ViewPixels(picture, "casting", test, meanX);
    }
    // The glasses look's yellow shirt.
    static bool Yellow(int r, int g, int b) { return r > 110 && g > 80 && r > b + 70 && g > b + 50; }
    // The performer's red shirt.
    static bool Red(int r, int g, int b) { return r > 120 && g < 70 && b < 70; }
};

TEST_F(CastingChoiceTest, EachDemoSceneOffersThePerformerAndTheDancerWithItsLayoutAndBackground)
{
    struct Row {
        const char* layout;
        const char* background;
        std::array<const char*, 4> labels; // row 0 then row 1
    };
    const std::array<Row, 4> scenes{{
        {"w_casting_Buttons_BBall_SCorner_WHouse",
         "menus/w_castingBBall.bmp",
         {"kv_korvane_bb", "kv_korvane_glasses_bb", "kv_dancer_bb", "kv_dancer_alt_bb"}},
        {"w_casting_Buttons_GraffWall",
         "menus/w_castingGrafWall.bmp",
         {"kv_korvane_gw", "kv_korvane_glasses_gw", "kv_dancer_gw", "kv_dancer_alt_gw"}},
        {"w_casting_Buttons_BBall_SCorner_WHouse",
         "menus/w_castingSCorner.bmp",
         {"kv_korvane_sc", "kv_korvane_glasses_sc", "kv_dancer_sc", "kv_dancer_alt_sc"}},
        {"w_casting_Buttons_BBall_SCorner_WHouse",
         "menus/w_castingWHouse.bmp",
         {"kv_korvane_wh", "kv_korvane_glasses_wh", "kv_dancer_wh", "kv_dancer_alt_wh"}},
    }};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE("scene " + std::to_string(s + 1));
        OpenFromHub(s);
        CastingLocationPage* page = Page();
        EXPECT_EQ(page->layoutName, scenes[s].layout);
        EXPECT_EQ(page->backgroundName, scenes[s].background);
        // The extra's group has one character: it gets no row.
        ASSERT_EQ(page->RowCount(), 2);
        EXPECT_EQ(page->castSlots.size(), Scene(s).cast.size());
        EXPECT_EQ(page->castSlots[2], -1);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                EXPECT_EQ(page->labels[r][c], scenes[s].labels[static_cast<size_t>(2 * r + c)]);
                EXPECT_TRUE(page->characterButtons[r][c].valid) << "row " << r << " column " << c;
            }
        EXPECT_TRUE(page->labels[0][2].empty());
        EXPECT_TRUE(page->labels[2][0].empty());
        // Each row's own character is the chosen one, and only row 0 is current.
        EXPECT_TRUE(page->characterButtons[0][0].selected && page->characterButtons[1][0].selected);
        EXPECT_TRUE(page->slotButtons[0][0].selected);
        EXPECT_FALSE(page->slotButtons[1][0].selected);
        EXPECT_EQ(app->project.currentScene, s);
        Step(2);
        int w = 0, h = 0;
        const std::vector<uint8_t> frame = ReadFrame(w, h);
        EXPECT_TRUE(WritePng(OutputPath("choice_scene" + std::to_string(s + 1) + ".png", "casting"),
                             frame.data(), w, h, 1));
        // Both rows' chosen characters and the current row's characters are drawn.
        EXPECT_EQ(page->characterButtons[0][0].shownState, 3);
        EXPECT_EQ(page->characterButtons[0][1].shownState, 0);
        EXPECT_EQ(page->slotButtons[1][0].shownState, 0);
        EXPECT_EQ(page->characterButtons[1][1].shownState, -1) << "another row's characters stay hidden";
        Act(kGrey, kBack);
        ASSERT_TRUE(OnHub());
    }
}

TEST_F(CastingChoiceTest, ASceneWithoutChoicesShowsTheNoOptionsPictureAndOnlyBackAndAccept)
{
    UseCatalogue("Actors kv_korvane_bb $_i_attach_kv_korvane_bb . kv_dancer_bb $_i_attach_kv_dancer_bb . "
                 "kv_extra_bb $_i_attach_kv_extra_bb .");
    Scene(0).cast[1].lookName = "-";
    OpenFromHub(0);
    CastingLocationPage* page = Page();
    EXPECT_EQ(page->RowCount(), 0);
    EXPECT_EQ(page->backgroundName, "menus/d_CharacterSelection_nooptions.bmp");
    EXPECT_EQ(page->castSlots, (std::vector<int>{-1, -1, -1}));
    for (int r = 0; r < kCastRows; ++r)
        for (int c = 0; c < kCastColumns; ++c)
            EXPECT_FALSE(page->characterButtons[r][c].valid || page->slotButtons[r][c].valid);
    EXPECT_TRUE(page->pageButtons[HubChoicePage::kBack].valid);
    EXPECT_TRUE(page->pageButtons[HubChoicePage::kAccept].valid);
    Step(2);
    int w = 0, h = 0;
    const std::vector<uint8_t> frame = ReadFrame(w, h);
    EXPECT_TRUE(WritePng(OutputPath("choice_nooptions.png", "casting"), frame.data(), w, h, 1));
    Act(kGrey, kAccept);
    EXPECT_TRUE(OnHub());
    EXPECT_EQ(Scene(0).cast[0].lookName, "kv_korvane_bb");
}

TEST_F(CastingChoiceTest, AcceptLoadsOnlyTheChangedCharacterAndTheSceneShowsIt)
{
    Enter(kRemakeVideoPage);
    Step(2);
    const int yellowBefore = ViewPixels("scene1_before.png", Yellow);
    const ModelEntity* performer = Scene(0).GetActor(0);
    const ModelEntity* dancer = Scene(0).GetActor(1);
    const ModelEntity* extra = Scene(0).GetActor(2);
    OpenFromHub(0);
    Act(kBlue, 1); // the performer's glasses look
    EXPECT_EQ(GroupOf(0).second, 1);
    EXPECT_EQ(GroupOf(0).chosen, 0) << "nothing changes before accept";
    EXPECT_EQ(Scene(0).GetActor(0), performer);
    Act(kGrey, kAccept);
    ASSERT_TRUE(OnHub());
    EXPECT_EQ(Scene(0).cast[0].lookName, "kv_korvane_glasses_bb");
    EXPECT_NE(Scene(0).GetActor(0), performer);
    EXPECT_EQ(Scene(0).GetActor(1), dancer) << "an unchanged character is not loaded again";
    EXPECT_EQ(Scene(0).GetActor(2), extra);
    EXPECT_EQ(app->project.actors.GetGroup(0)->chosen, 1);
    Step(2);
    const int yellowAfter = ViewPixels("scene1_after_glasses.png", Yellow);
    EXPECT_GT(yellowAfter, yellowBefore + 200) << "the performer now wears the glasses look's yellow shirt";
}

TEST_F(CastingChoiceTest, ChoosingAnotherRowsCharacterSwapsThemAndAcceptPlacesBoth)
{
    // The performer's and the dancer's groups offer each other.
    UseCatalogue("Actors kv_korvane_bb kv_dancer_bb #korvane $_i_attach_kv_korvane_bb . "
                 "kv_dancer_bb kv_korvane_bb $_i_attach_kv_dancer_bb . kv_extra_bb $_i_attach_kv_extra_bb .");
    Enter(kRemakeVideoPage);
    Step(2);
    double performerX = 0.0;
    ASSERT_GT(ViewPixels("swap_before.png", Red, &performerX), 100);
    const ModelEntity* extra = Scene(0).GetActor(2);
    OpenFromHub(0);
    CastingLocationPage* page = Page();
    ASSERT_EQ(page->RowCount(), 2);
    Act(kBlue, 1); // row 1 takes the dancer, whom row 2 shows
    EXPECT_TRUE(page->characterButtons[0][1].selected);
    EXPECT_FALSE(page->characterButtons[0][0].selected);
    EXPECT_TRUE(page->characterButtons[1][1].selected) << "row 2 takes the performer row 1 gave up";
    EXPECT_FALSE(page->characterButtons[1][0].selected);
    EXPECT_EQ(GroupOf(0).second, 1);
    EXPECT_EQ(GroupOf(1).second, 1);
    // Row 2 becomes current through its red button: its characters show in the blue regions.
    Act(kRed, 1);
    EXPECT_EQ(page->currentRow, 1);
    EXPECT_TRUE(page->slotButtons[1][1].selected);
    EXPECT_FALSE(page->slotButtons[0][1].selected);
    Act(kGrey, kAccept);
    ASSERT_TRUE(OnHub());
    EXPECT_EQ(Scene(0).cast[0].lookName, "kv_dancer_bb");
    EXPECT_EQ(Scene(0).cast[1].lookName, "kv_korvane_bb");
    EXPECT_EQ(Scene(0).GetActor(2), extra);
    Step(2);
    // The red-shirted performer now stands where the dancer stood, left of his old place.
    double movedX = 0.0;
    EXPECT_GT(ViewPixels("swap_after.png", Red, &movedX), 100);
    EXPECT_LT(movedX, performerX - 40.0);
}

TEST_F(CastingChoiceTest, BackAfterSeveralPicksChangesNothing)
{
    const ModelEntity* actors[3] = {Scene(1).GetActor(0), Scene(1).GetActor(1), Scene(1).GetActor(2)};
    const std::string looks[3] = {Scene(1).cast[0].lookName, Scene(1).cast[1].lookName,
                                  Scene(1).cast[2].lookName};
    OpenFromHub(1);
    Act(kBlue, 1);
    Act(kRed, 1);
    Act(kBlue, 1);
    Act(kBlue, 0);
    Act(kBlue, 1);
    EXPECT_EQ(GroupOf(0).second, 1);
    EXPECT_EQ(GroupOf(1).second, 1);
    Act(kGrey, kBack);
    ASSERT_TRUE(OnHub());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Scene(1).GetActor(i), actors[i]);
        EXPECT_EQ(Scene(1).cast[static_cast<size_t>(i)].lookName, looks[i]);
    }
    for (int g : {3, 4}) {
        const CatalogGroup* group = app->project.actors.GetGroup(g);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->chosen, 0);
        EXPECT_EQ(group->second, 0) << "the picks are forgotten";
    }
    // The next entry starts from the scene's cast again.
    Click(kGrey, kHubCharacters);
    ASSERT_EQ(app->current, app->pages[kCastingLocationPage]);
    EXPECT_TRUE(Page()->characterButtons[0][0].selected);
    EXPECT_FALSE(Page()->characterButtons[0][1].selected);
}

TEST_F(CastingChoiceTest, ACharacterThatFailsToLoadKeepsThePreviousOne)
{
    // The second look has a button picture but no model.
    UseCatalogue(
        "Actors kv_korvane_bb y_empty #korvane $_i_attach_kv_korvane_bb . "
        "kv_dancer_bb kv_dancer_alt_bb $_i_attach_kv_dancer_bb . kv_extra_bb $_i_attach_kv_extra_bb .");
    const ModelEntity* performer = Scene(0).GetActor(0);
    OpenFromHub(0);
    Act(kBlue, 1);
    Act(kRed, 1);
    Act(kBlue, 1); // the dancer's other look loads
    Act(kGrey, kAccept);
    ASSERT_TRUE(OnHub());
    EXPECT_EQ(Scene(0).GetActor(0), performer);
    EXPECT_EQ(Scene(0).cast[0].lookName, "kv_korvane_bb");
    const CatalogGroup* group = app->project.actors.GetGroup(0);
    EXPECT_EQ(group->chosen, 0);
    EXPECT_EQ(group->second, 0);
    EXPECT_EQ(Scene(0).cast[1].lookName, "kv_dancer_alt_bb");
    EXPECT_EQ(app->project.actors.GetGroup(1)->chosen, 1);
}

TEST_F(CastingChoiceTest, TheSelectedSceneIsEditedAndTheCurrentSceneComesBack)
{
    struct Case {
        int selected;
        int rows;
        const char* firstLabel;
    };
    // A selected scene the project does not have offers nothing.
    for (const Case& c : {Case{2, 2, "kv_korvane_sc"}, Case{7, 0, ""}, Case{-1, 0, ""}}) {
        SCOPED_TRACE("selected scene " + std::to_string(c.selected));
        app->project.currentScene = 0;
        app->selectedScene = c.selected;
        Enter(kCastingLocationPage);
        EXPECT_EQ(Page()->RowCount(), c.rows);
        EXPECT_EQ(Page()->labels[0][0], c.firstLabel);
        EXPECT_EQ(app->project.currentScene, 0);
        if (c.rows > 0)
            Act(kBlue, 1);
        Act(kGrey, kAccept);
        EXPECT_EQ(app->project.currentScene, 0);
        EXPECT_EQ(Scene(0).cast[0].lookName, "kv_korvane_bb");
    }
    EXPECT_EQ(Scene(2).cast[0].lookName, "kv_korvane_glasses_sc");
}

} // namespace
} // namespace zmtest

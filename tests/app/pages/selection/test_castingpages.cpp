// The dancers' character selection, the casting options and the location set-up on the demo tree
// (no screen of the flow leads to them; the tests enter them directly): what each offers, picks
// and their rules, and what accept and back leave in the scene.
#include "app/hubscreenfixture.h"
#include "app/pages/selection/castingpage.h"
#include "app/pages/selection/characterselectionpage.h"
#include "app/pages/selection/setuppage.h"

namespace zmtest {
namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
// Layout key of the regions whose bright pixels LitPixels counts: the portraits on the character
// screen and the location picture on the set-up screen.
const ozmLayoutColour kLightYellow{1.0f, 1.0f, 0.5f, 1.0f};

class CastingPagesTest : public HubScreenTest {
protected:
    // Runs two frames first so the page's latest changes are drawn, then writes the back buffer as
    // a PNG in the castingpages output folder; the frame is moved out only when the caller passes
    // out.
    void Picture(const std::string& name, std::vector<uint8_t>* out = nullptr)
    {
        Step(2);
        int w = 0, h = 0;
        std::vector<uint8_t> frame = ReadFrame(w, h);
        EXPECT_TRUE(WritePng(OutputPath(name, "castingpages"), frame.data(), w, h, 1));
        if (out)
            *out = std::move(frame);
    }
    // Pixels of the region that are not the page's dark background.
    int LitPixels(const std::vector<uint8_t>& frame, const ozmLayoutColour& key, int n)
    {
        // With no current page, or no region of that key and number, r stays null: EXPECT_NE fails
        // the test and both loops stop at once, so the count is 0.
        const ozmLayoutRect* r = Current() ? Current()->layout.GetRect(key, n) : nullptr;
        EXPECT_NE(r, nullptr);
        // Rows are indexed with the back buffer width, so frame must be a read of that buffer at
        // four bytes a pixel.
        const int w = app->engine.backBufferWidth;
        int lit = 0;
        for (int y = r ? r->top : 0; r && y < r->bottom; ++y)
            for (int x = r->left; x < r->right; ++x) {
                const uint8_t* p = &frame[(static_cast<size_t>(y) * w + x) * 4];
                // A pixel counts when its first three bytes sum past 200: (80, 70, 60) gives 210
                // and counts, (60, 60, 60) gives 180 and does not; the fourth byte is ignored.
                lit += p[0] + p[1] + p[2] > 200 ? 1 : 0;
            }
        return lit;
    }
};

TEST_F(CastingPagesTest, CharacterSelectionOffersEachDancerRowAndItsPortrait)
{
    Open(kCharacterSelectionPage, 0);
    auto* page = Page<CharacterSelectionPage>(kCharacterSelectionPage);
    EXPECT_EQ(page->rows, (std::vector<int>{0, 1}));
    EXPECT_EQ(page->backgroundName, "menus/d_CharacterSelection.bmp");
    // Entries come in pairs; the first row holds entries 0 and 1, the second row entries 4 and 5,
    // and entries 2 and 3 are expected empty.
    const char* names[] = {"kv_korvane_bb", "kv_korvane_glasses_bb", "", "",
                           "kv_dancer_bb",  "kv_dancer_alt_bb"};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(page->choiceNames[k], names[k]) << "entry " << k;
    EXPECT_TRUE(page->choiceButtons[0].selected && page->choiceButtons[4].selected);
    EXPECT_TRUE(page->pageButtons[HubChoicePage::kAccept].valid);
    std::vector<uint8_t> frame;
    Picture("characterselection.png", &frame);
    // Row 1's portrait lies in region 3, row 2's in region 1; regions 0 and 2 stay empty.
    EXPECT_TRUE(page->portraits[0].valid && page->portraits[4].valid);
    // Over 1000 bright pixels in each portrait region show both rows' portraits are drawn.
    const int row1 = LitPixels(frame, kLightYellow, 3), row2 = LitPixels(frame, kLightYellow, 1);
    EXPECT_GT(row1, 1000);
    EXPECT_GT(row2, 1000);
    // An empty region shows only the background's caption.
    EXPECT_LT(LitPixels(frame, kLightYellow, 0), std::min(row1, row2) / 2);
    // Button 16 is back and 17 is accept on this page, as the later tests rely on.
    Act(16);
    EXPECT_TRUE(OnHub());
}

TEST_F(CastingPagesTest, CharacterSelectionExchangesTheLoadedCharactersWithoutLoading)
{
    // Each of the first two groups lists the other's look second, so taking row 1's second entry
    // pulls the dancer from row 2, which then gets the performer.
    app->project.actors.Parse(
        "Actors kv_korvane_bb kv_dancer_bb #korvane $_i_attach_kv_korvane_bb . "
        "kv_dancer_bb kv_korvane_bb $_i_attach_kv_dancer_bb . kv_extra_bb $_i_attach_kv_extra_bb .");
    const ModelEntity* performer = Scene(0).GetActor(0);
    const ModelEntity* dancer = Scene(0).GetActor(1);
    const ModelEntity* extra = Scene(0).GetActor(2);
    Open(kCharacterSelectionPage, 0);
    auto* page = Page<CharacterSelectionPage>(kCharacterSelectionPage);
    Act(1); // row 1 takes the dancer
    EXPECT_TRUE(page->choiceButtons[1].selected);
    EXPECT_FALSE(page->choiceButtons[0].selected);
    EXPECT_TRUE(page->choiceButtons[5].selected) << "row 2 takes the performer";
    EXPECT_FALSE(page->choiceButtons[4].selected);
    // Back forgets it.
    Act(16);
    ASSERT_TRUE(OnHub());
    EXPECT_EQ(Scene(0).GetActor(0), performer);
    // After back, neither group keeps a second pick.
    EXPECT_EQ(app->project.actors.GetGroup(0)->second, 0);
    EXPECT_EQ(app->project.actors.GetGroup(1)->second, 0);
    // Accept exchanges them.
    Open(kCharacterSelectionPage, 0);
    // A fresh entry starts from the cast again; the pick and accept then trade the two loaded
    // ModelEntity pointers between the slots instead of loading new ones, while the extra's stays.
    Act(1);
    Act(17);
    ASSERT_TRUE(OnHub());
    EXPECT_EQ(Scene(0).GetActor(0), dancer);
    EXPECT_EQ(Scene(0).GetActor(1), performer);
    EXPECT_EQ(Scene(0).GetActor(2), extra);
    EXPECT_EQ(Scene(0).cast[0].lookName, "kv_dancer_bb");
    EXPECT_EQ(Scene(0).cast[1].lookName, "kv_korvane_bb");
    EXPECT_EQ(app->project.actors.GetGroup(0)->chosen, 1);
    EXPECT_EQ(app->project.actors.GetGroup(1)->chosen, 1);
    EXPECT_EQ(app->project.currentScene, 0);
    Picture("characterselection_exchanged.png");
}

TEST_F(CastingPagesTest, CharacterSelectionWithoutChoicesOffersOnlyBack)
{
    // Each group has one look only, so no row is offered and accept is not valid.
    app->project.actors.Parse(
        "Actors kv_korvane_bb $_i_attach_kv_korvane_bb . kv_dancer_bb $_i_attach_kv_dancer_bb .");
    Open(kCharacterSelectionPage, 3);
    auto* page = Page<CharacterSelectionPage>(kCharacterSelectionPage);
    EXPECT_TRUE(page->rows.empty());
    EXPECT_EQ(page->backgroundName, "menus/d_CharacterSelection_nooptions.bmp");
    EXPECT_FALSE(page->pageButtons[HubChoicePage::kAccept].valid);
    EXPECT_TRUE(page->pageButtons[HubChoicePage::kBack].valid);
    // With accept not valid, the click leaves the page where it is.
    Act(17);
    EXPECT_EQ(app->current, app->pages[kCharacterSelectionPage]);
    Act(16);
    EXPECT_TRUE(OnHub());
}

TEST_F(CastingPagesTest, CastingOptionsFollowTheActorStatusRecords)
{
    // Actor 1's record is switched off first, so entry must show options 0 and 2 on, following
    // records 0 and 2.
    Scene(0).actorStatus[1][0] = 0;
    Open(kCastingPage, 0);
    auto* page = Page<CastingPage>(kCastingPage);
    EXPECT_EQ(page->optionCount, 4);
    const char* names[] = {"s_dremmick", "s_dancer2a", "s_dancer3a", "s_dancer1a"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(page->optionNames[i], names[i]);
    EXPECT_EQ(page->backgroundName, "menus/s_casting.bmp");
    // The scene has three actors: the fourth option stands for nobody.
    const bool on[] = {true, false, true, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(page->optionButtons[i].selected != 0, on[i]) << "option " << i;
    Picture("casting.png");
    Act(0); // off: option 2 is still on
    Act(2); // the last one on stays on
    Act(1);
    EXPECT_FALSE(page->optionButtons[0].selected);
    EXPECT_TRUE(page->optionButtons[1].selected);
    EXPECT_TRUE(page->optionButtons[2].selected);
    // Button 5 accepts and writes the records: 0 off, 1 and 2 on, and still exactly three of them,
    // one per actor, whatever option 3 did.
    Act(3);
    Act(5);
    ASSERT_TRUE(OnHub());
    EXPECT_EQ(Scene(0).actorStatus[0][0], 0);
    EXPECT_EQ(Scene(0).actorStatus[1][0], 1);
    EXPECT_EQ(Scene(0).actorStatus[2][0], 1);
    EXPECT_EQ(Scene(0).actorStatus.size(), 3u) << "no record is written past the actors";
    // Back reads the records again.
    Open(kCastingPage, 0);
    Act(0);
    EXPECT_TRUE(page->optionButtons[0].selected);
    // Button 4 is back; the record keeps what the accept wrote.
    Act(4);
    ASSERT_TRUE(OnHub());
    EXPECT_EQ(Scene(0).actorStatus[0][0], 0);
    // The page object outlives the visit, and after back its option 0 shows the record again
    // rather than the pick.
    EXPECT_FALSE(page->optionButtons[0].selected);
}

TEST_F(CastingPagesTest, CastingOnTheThirdSceneCastsOne)
{
    // Its own scene offers nothing and switches the first actor on.
    Scene(2).actorStatus[0][0] = 0;
    Open(kCastingPage, 2);
    auto* page = Page<CastingPage>(kCastingPage);
    // Merely entering the third scene writes actor 0's record to 1, with no accept.
    EXPECT_EQ(page->optionCount, 0);
    EXPECT_EQ(Scene(2).actorStatus[0][0], 1);
    EXPECT_EQ(page->backgroundName, "menus/CharacterSelectionA.bmp");
    EXPECT_FALSE(page->pageButtons[HubChoicePage::kAccept].valid);
    EXPECT_TRUE(page->pageButtons[HubChoicePage::kBack].valid);
    Act(4);
    ASSERT_TRUE(OnHub());
    // The second scene's options while the third is the hub's: a pick is the only one on.
    Click(kGrey, 1);
    app->selectedScene = 2;
    Enter(kCastingPage);
    EXPECT_EQ(page->optionNames[1], "s_dancer1a");
    // In this scene a pick leaves only that option on, turning the others off.
    Act(1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(page->optionButtons[i].selected != 0, i == 1) << "option " << i;
    Act(5);
    ASSERT_TRUE(OnHub());
    EXPECT_EQ(Scene(1).actorStatus[0][0], 0);
    EXPECT_EQ(Scene(1).actorStatus[1][0], 1);
}

TEST_F(CastingPagesTest, SetUpShowsTheSceneInColourOrBlackAndWhiteAndChangesNothing)
{
    const char* colour[] = {"icons/misc/setUpbasketball_Color.bmp", "icons/misc/setUpGraffitiWall_Color.bmp",
                            "icons/misc/setUpstreetcorner_Color.bmp", "icons/misc/setUpwarehouse_Color.bmp"};
    const char* grey[] = {"icons/misc/setUpbasketball_BW.bmp", "icons/misc/setUpGraffitiWall_BW.bmp",
                          "icons/misc/setUpstreetcorner_BW.bmp", "icons/misc/setUpwarehouse_BW.bmp"};
    for (int s = 0; s < 4; ++s) {
        // The picture names depend only on the scene and the form, so they are checked without
        // opening the page.
        EXPECT_EQ(SetUpPage::PictureName(s, SetUpPage::kColourForm), colour[s]);
        EXPECT_EQ(SetUpPage::PictureName(s, SetUpPage::kBlackAndWhiteForm), grey[s]);
    }
    // The first look is kept to show that neither leaving button touches the scene's cast.
    const std::string look = Scene(1).cast[0].lookName;
    for (const int leave : {SetUpPage::kBack, SetUpPage::kAccept}) {
        Open(kSetUpPage, 1);
        auto* page = Page<SetUpPage>(kSetUpPage);
        EXPECT_EQ(page->form, SetUpPage::kColourForm);
        EXPECT_TRUE(page->pageButtons[SetUpPage::kColour].selected);
        std::vector<uint8_t> frame;
        Picture("setup_colour.png", &frame);
        // Over 5000 bright pixels in light-yellow region 0 show the location picture is drawn in
        // the colour form.
        EXPECT_GT(LitPixels(frame, kLightYellow, 0), 5000) << "the location picture is drawn";
        // A switch to black and white moves the selection between the two form buttons.
        ActOnButton(SetUpPage::kBlackAndWhite);
        EXPECT_EQ(page->form, SetUpPage::kBlackAndWhiteForm);
        EXPECT_TRUE(page->pageButtons[SetUpPage::kBlackAndWhite].selected);
        EXPECT_FALSE(page->pageButtons[SetUpPage::kColour].selected);
        Picture("setup_bw.png");
        ActOnButton(leave);
        ASSERT_TRUE(OnHub());
        // Either exit returns to the hub with the second scene still current.
        EXPECT_EQ(app->project.currentScene, 1);
        EXPECT_EQ(Scene(1).cast[0].lookName, look);
    }
}

} // namespace
} // namespace zmtest

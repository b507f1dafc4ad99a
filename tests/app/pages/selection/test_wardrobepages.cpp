// The performer's and the dancers' wardrobes on the demo tree (no screen of the flow leads to
// them; the tests enter them directly): the look buttons and the characters they stand for, the
// previews, the scene without a performer, the texture sets picked per dancer and the grid's
// bounds, and what accept and back leave in the scene.
#include "app/hubscreenfixture.h"
#include "app/pages/selection/dancerwardrobepage.h"
#include "app/pages/selection/performerwardrobepage.h"

#include <filesystem>

namespace zmtest {
namespace {

namespace fs = std::filesystem;

using Wardrobe = PerformerWardrobePage;

class WardrobeTest : public HubScreenTest {
protected:
    Wardrobe* Performer() { return dynamic_cast<Wardrobe*>(app->pages[kPerformerWardrobePage]); }
    DancerWardrobePage* Dancers()
    {
        return dynamic_cast<DancerWardrobePage*>(app->pages[kDancerWardrobePage]);
    }
    // The two looks the wardrobe names, made from the demo performer's two characters.
    void AddPerformerLooks()
    {
        const std::pair<const char*, const char*> copies[] = {{"kv_korvane_bb", "w_korvane1"},
                                                              {"kv_korvane_glasses_bb", "w_korvane2"}};
        for (const auto& [from, to] : copies)
            for (const fs::path& folder : {fs::path("actors"), fs::path("art/textures/actors")})
                if (!fs::exists(folder / to))
                    fs::copy(folder / from, folder / to, fs::copy_options::recursive);
    }
    // Makes the scene's performer wear the character, as a loaded take would.
    void Wear(const char* name)
    {
        ASSERT_TRUE(Scene(0).AddActor(0, name)) << name;
        CatalogGroup* group = app->project.actors.GetGroup(0);
        group->chosen = group->FindItem(name);
        Scene(0).SetUpActors();
    }
    CatalogItem& Item(int group, int item)
    {
        return app->project.actors.GetGroup(group)->items[static_cast<size_t>(item)];
    }
    // The frame on screen, also written as a picture.
    std::vector<uint8_t> Picture(const std::string& name)
    {
        int w = 0, h = 0;
        std::vector<uint8_t> frame = ReadFrame(w, h);
        EXPECT_TRUE(WritePng(OutputPath(name, "wardrobe"), frame.data(), w, h, 1));
        return frame;
    }
};

constexpr const char* kLooksCatalogue =
    "Actors w_korvane1 w_korvane2 #korvane $_i_attach_kv_korvane_bb . "
    "kv_dancer_bb kv_dancer_alt_bb $_i_attach_kv_dancer_bb . kv_extra_bb $_i_attach_kv_extra_bb .";

TEST_F(WardrobeTest, TheLookButtonsStandForTheOtherCharacterAndAcceptSwitchesOnlyWhenTheLookChanges)
{
    AddPerformerLooks();
    app->project.actors.Parse(kLooksCatalogue);
    struct Case {
        const char* wearing;
        int press;         // the look button pressed, or -1
        bool look1AtEntry; // "w_KV1" shows selected on entry
        const char* after;
    };
    const Case cases[] = {
        {"w_korvane1", -1, false, "w_korvane1"},
        {"w_korvane1", Wardrobe::kLook1, false, "w_korvane2"},
        {"w_korvane1", Wardrobe::kLook2, false, "w_korvane1"},
        {"w_korvane2", -1, true, "w_korvane2"},
        {"w_korvane2", Wardrobe::kLook1, true, "w_korvane2"},
        {"w_korvane2", Wardrobe::kLook2, true, "w_korvane1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wearing) + " pressing " + std::to_string(c.press));
        Wear(c.wearing);
        const ModelEntity* before = Scene(0).GetActor(0);
        Open(kPerformerWardrobePage, 0);
        Wardrobe* page = Performer();
        EXPECT_FALSE(Wardrobe::noPerformer);
        EXPECT_EQ(page->backgroundName, "menus/w_korvanetBackground.bmp");
        EXPECT_EQ(page->pageButtons[Wardrobe::kLook1].selected != 0, c.look1AtEntry);
        EXPECT_EQ(page->pageButtons[Wardrobe::kLook2].selected != 0, !c.look1AtEntry);
        if (c.press >= 0)
            Act(c.press);
        ActOnButton(Wardrobe::kAccept);
        ASSERT_TRUE(OnHub());
        EXPECT_EQ(Scene(0).cast[0].lookName, c.after);
        EXPECT_EQ(app->project.actors.GetGroup(0)->GetChosenItemName(), c.after);
        EXPECT_EQ(Scene(0).GetActor(0) != before, std::string(c.after) != c.wearing)
            << "loaded only on a change";
    }
}

TEST_F(WardrobeTest, GlassesAndColourButtonsPickThePreview)
{
    AddPerformerLooks();
    app->project.actors.Parse(kLooksCatalogue);
    Wear("w_korvane2");
    Open(kPerformerWardrobePage, 0);
    Wardrobe* page = Performer();
    struct Case {
        int press;
        const char* preview;
    };
    const Case cases[] = {
        {-1, "icons/misc/KV1_noGlasses.bmp"},
        {Wardrobe::kAviator, "icons/misc/KV1_aviatorGlasses.bmp"},
        {Wardrobe::kBlackAndWhite, "icons/misc/KV1_aviatorGlasses_BW.bmp"},
        {Wardrobe::kLook2, "icons/misc/KV2_aviatorGlasses_BW.bmp"},
        {Wardrobe::kSmoke, "icons/misc/KV2_smokeGlasses_BW.bmp"},
        {Wardrobe::kColour, "icons/misc/KV2_smokeGlasses.bmp"},
        {Wardrobe::kNoGlasses, "icons/misc/KV2_noGlasses.bmp"},
        {Wardrobe::kLook1, "icons/misc/KV1_noGlasses.bmp"},
    };
    for (const Case& c : cases) {
        if (c.press >= 0)
            Act(c.press);
        SCOPED_TRACE(c.preview);
        EXPECT_EQ(Wardrobe::PreviewName(page->look, page->colourMode, page->glasses), c.preview);
        EXPECT_TRUE(page->previews[page->PreviewIndex()].valid);
        // One button of each group shows selected: the one pressed last.
        if (c.press >= 0) {
            EXPECT_TRUE(page->pageButtons[c.press].selected);
        }
        EXPECT_EQ(page->pageButtons[Wardrobe::kLook1].selected + page->pageButtons[Wardrobe::kLook2].selected,
                  1);
        EXPECT_EQ(page->pageButtons[Wardrobe::kNoGlasses].selected +
                      page->pageButtons[Wardrobe::kAviator].selected +
                      page->pageButtons[Wardrobe::kSmoke].selected,
                  1);
    }
    ActOnButton(Wardrobe::kSmoke);
    Step(2);
    int w = 0, h = 0;
    const std::vector<uint8_t> frame = ReadFrame(w, h);
    EXPECT_TRUE(WritePng(OutputPath("performer_smoke.png", "wardrobe"), frame.data(), w, h, 1));
    // The preview in its region: the colour picture's red shirt.
    const ozmLayoutRect* preview = page->layout.GetRect({1.0f, 1.0f, 0.5f, 1.0f}, 0);
    ASSERT_NE(preview, nullptr);
    int red = 0;
    for (int y = preview->top; y < preview->bottom && y < h; ++y)
        for (int x = preview->left; x < preview->right && x < w; ++x) {
            const uint8_t* p = &frame[(static_cast<size_t>(y) * w + x) * 4];
            red += p[2] > 150 && p[1] < 90 && p[0] < 90 ? 1 : 0;
        }
    EXPECT_GT(red, 5000) << "the preview is drawn over the background";
    // Back changes nothing: the look pressed is not put on.
    ActOnButton(Wardrobe::kBack);
    ASSERT_TRUE(OnHub());
    EXPECT_EQ(Scene(0).cast[0].lookName, "w_korvane2");
}

TEST_F(WardrobeTest, APerformerWithOneLookOrNoneHasNothingToSwitch)
{
    AddPerformerLooks();
    // One look: accept leaves him as he is.
    app->project.actors.Parse("Actors w_korvane1 #korvane $_i_attach_kv_korvane_bb .");
    Wear("w_korvane1");
    Open(kPerformerWardrobePage, 0);
    ActOnButton(Wardrobe::kLook1);
    ActOnButton(Wardrobe::kAccept);
    ASSERT_TRUE(OnHub());
    EXPECT_EQ(Scene(0).cast[0].lookName, "w_korvane1");
    // No group marked as the performer's: only back.
    app->project.actors.Parse("Actors w_korvane1 w_korvane2 $_i_attach_kv_korvane_bb .");
    Open(kPerformerWardrobePage, 0);
    Wardrobe* page = Performer();
    EXPECT_TRUE(Wardrobe::noPerformer);
    EXPECT_EQ(page->backgroundName, "menus/d_CharacterSelection_nooptions.bmp");
    for (int b = 0; b < Wardrobe::kButtonCount; ++b)
        EXPECT_EQ(page->pageButtons[b].valid != 0, b == Wardrobe::kBack) << "button " << b;
    ActOnButton(Wardrobe::kAccept);
    EXPECT_EQ(app->current, app->pages[kPerformerWardrobePage]) << "accept is not offered";
    ActOnButton(Wardrobe::kBack);
    EXPECT_TRUE(OnHub());
    EXPECT_EQ(Scene(0).cast[0].lookName, "w_korvane1");
}

// The two shirts of the dancer's texture sets, lit by the court's lights.
bool ShirtGreen(int r, int g, int b)
{
    return g > 150 && r < 120 && b < 120;
}

bool ShirtOrange(int r, int g, int b)
{
    return r > 200 && g > 100 && g < 190 && b < 80;
}

TEST_F(WardrobeTest, APickedTextureSetIsPutOnTheDancerAtAcceptAndForgottenOnBack)
{
    // Set names are button pictures of the demo tree.
    Item(1, 0).textureSets = {"s_dancer1a", "s_dancer2a"};
    Enter(kRemakeVideoPage);
    Step(2);
    const std::vector<uint8_t> before = Picture("dancer_set1.png");
    Open(kDancerWardrobePage, 0);
    DancerWardrobePage* page = Dancers();
    ASSERT_EQ(page->dancerSlots, (std::vector<int>{1}));
    EXPECT_EQ(page->choiceNames[0], "s_dancer1a");
    EXPECT_EQ(page->choiceNames[1], "s_dancer2a");
    EXPECT_TRUE(page->choiceButtons[0].selected);
    EXPECT_TRUE(page->pageButtons[HubChoicePage::kAccept].valid);
    // Back forgets the pick.
    Act(1);
    EXPECT_EQ(page->pendingSets[0], 1);
    Act(12);
    ASSERT_TRUE(OnHub());
    EXPECT_EQ(Item(1, 0).lookIndex, 0);
    EXPECT_EQ(page->pendingSets[0], 0);
    // Accept puts set 2 on the dancer.
    Open(kDancerWardrobePage, 0);
    Act(1);
    EXPECT_TRUE(page->choiceButtons[1].selected);
    EXPECT_FALSE(page->choiceButtons[0].selected);
    Act(13);
    ASSERT_TRUE(OnHub());
    EXPECT_EQ(Item(1, 0).lookIndex, 1);
    Step(2);
    // The song stands still on the hub, so the dancer stands where she stood: where the first
    // shirt showed green, the second shows orange.
    const std::vector<uint8_t> after = Picture("dancer_set2.png");
    int green = 0, nowOrange = 0, stillGreen = 0;
    for (size_t i = 0; i + 3 < before.size() && i + 3 < after.size(); i += 4) {
        if (!ShirtGreen(before[i + 2], before[i + 1], before[i]))
            continue;
        ++green;
        nowOrange += ShirtOrange(after[i + 2], after[i + 1], after[i]) ? 1 : 0;
        stillGreen += ShirtGreen(after[i + 2], after[i + 1], after[i]) ? 1 : 0;
    }
    EXPECT_GT(green, 100) << "the dancer's first shirt is green";
    EXPECT_GT(nowOrange, green / 2) << "the dancer's second shirt is orange";
    EXPECT_LT(stillGreen, 10);
}

TEST_F(WardrobeTest, TheDancerGridHoldsThreeRowsOfFourAndAPlainSceneOnlyBack)
{
    // No character of the demo catalogue lists texture sets.
    Open(kDancerWardrobePage, 0);
    DancerWardrobePage* page = Dancers();
    EXPECT_TRUE(page->dancerSlots.empty());
    EXPECT_EQ(page->backgroundName, "menus/s_dancerwardrobe_nooption.bmp");
    EXPECT_TRUE(page->pageButtons[HubChoicePage::kBack].valid);
    EXPECT_FALSE(page->pageButtons[HubChoicePage::kAccept].valid);
    Act(13);
    EXPECT_EQ(app->current, app->pages[kDancerWardrobePage]) << "accept is not offered";
    Act(12);
    ASSERT_TRUE(OnHub());

    // Four cast members with sets, one with six of them: three rows, four columns.
    const std::vector<std::string> six{"s_penthouse1", "s_penthouse2", "s_penthouse3",
                                       "s_penthouse4", "s_penthouse5", "s_penthouse6"};
    Item(0, 0).textureSets = {"s_dancer1a", "s_dancer2a"};
    Item(1, 0).textureSets = six;
    Item(2, 0).textureSets = {"s_1car", "s_2car", "s_3car"};
    Item(5, 0).textureSets = {"s_tube1", "s_tube2"};
    ActorEntry fourth;
    fourth.key = "kv_extra_gw";
    Scene(0).cast.push_back(fourth);
    Open(kDancerWardrobePage, 0);
    Scene(0).cast.pop_back();
    EXPECT_EQ(page->dancerSlots, (std::vector<int>{0, 1, 2})) << "the fourth has no row";
    EXPECT_EQ(page->choiceNames[4 * 1 + 3], "s_penthouse4");
    EXPECT_TRUE(page->choiceNames[4 * 3].empty());
    for (int r = 0; r < kWardrobeGrid; ++r)
        for (int c = 0; c < kWardrobeGrid; ++c) {
            const bool used = r < 3 && c < (r == 0 ? 2 : r == 1 ? 4 : 3);
            EXPECT_EQ(page->choiceButtons[kWardrobeGrid * r + c].valid != 0, used)
                << "row " << r << " column " << c;
        }
    Step(2);
    int w = 0, h = 0;
    const std::vector<uint8_t> frame = ReadFrame(w, h);
    EXPECT_TRUE(WritePng(OutputPath("dancer_grid.png", "wardrobe"), frame.data(), w, h, 1));
    // Region 4 x row + column: the second row's last set.
    Act(7);
    EXPECT_EQ(page->pendingSets, (std::vector<int>{0, 3, 0}));
    EXPECT_TRUE(page->choiceButtons[kWardrobeGrid + 3].selected);
    Act(12);
    EXPECT_TRUE(OnHub());
    EXPECT_EQ(Item(1, 0).lookIndex, 0);
}

} // namespace
} // namespace zmtest

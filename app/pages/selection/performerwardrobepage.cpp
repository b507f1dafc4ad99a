/*
 * Lets the user switch the performer of the hub's selected scene between two looks, with previews
 * for glasses and colour. Init finds the first cast entry whose catalogue group carries
 * kPerformerMark, sets look from the item in use, and builds one preview image per combination of
 * look, colour mode and glasses. The buttons then edit look, glasses and colourMode, and Update
 * draws the preview those three select. Accept reads only look, loading the group's other item
 * when it differs from the one worn. noPerformer is static, so whatever the last Init found is
 * shared by every instance and decides which buttons are made.
 */
#include "app/pages/selection/performerwardrobepage.h"

#include "app/files/datapaths.h"
#include "app/pages/pageids.h"
#include "app/pages/remakevideopage.h"
#include "app/pages/scenescope.h"
#include "app/pages/selection/castgroups.h"
#include "app/project/videoproject.h"

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kPreviewColour{1.0f, 1.0f, 0.5f, 1.0f};
constexpr const char* kLayoutName = "w_korvanetOptionsButtons";
constexpr const char* kPerformerMark = "korvane";
// The characters of the two looks.
constexpr const char* kLook0Item = "w_korvane2";
constexpr const char* kLook1Item = "w_korvane1";
using Page = PerformerWardrobePage;
// Each in the grey region of its id.
const PageButton kButtons[] = {
    {Page::kLook1, "w_KV1", kGrey, 0},
    {Page::kAviator, "w_KV_aviatorGlasses", kGrey, 1},
    {Page::kSmoke, "w_KV_smokeGlasses", kGrey, 2},
    {Page::kLook2, "w_KV2", kGrey, 3},
    {Page::kNoGlasses, "w_KV_noGlasses", kGrey, 4},
    {Page::kColour, "w_color", kGrey, 5},
    {Page::kBlackAndWhite, "w_blackAndWhite", kGrey, 6},
    {Page::kBack, "y_back", kGrey, 7},
    {Page::kAccept, "y_accept", kGrey, 8},
};
constexpr const char* kGlassesNames[3] = {"noGlasses", "aviatorGlasses", "smokeGlasses"};

} // namespace

bool PerformerWardrobePage::noPerformer = false;

PerformerWardrobePage::PerformerWardrobePage(int cameraSlots) : MenuPage(cameraSlots)
{
    layoutName = kLayoutName;
    backgroundName = datapaths::kPerformerWardrobeBackground;
    SetButtonTable(kButtons);
}

std::string PerformerWardrobePage::PreviewName(int look, int colourMode, int glasses)
{
    // For example, look 1, glasses 2 and colour mode 1 give the icons folder, then
    // KV2_smokeGlasses, the black-and-white ending and the bitmap extension.
    return std::string(datapaths::kIconsFolder) + "KV" + (look == 0 ? "1_" : "2_") + kGlassesNames[glasses] +
           (colourMode ? datapaths::kBlackAndWhitePictureEnding : "") + datapaths::kBitmapExtension;
}

int PerformerWardrobePage::PreviewIndex() const
{
    // look and colourMode are 0 or 1 and glasses is 0 to 2, so the index runs 0 to 11. For
    // example, look 1, colour mode 1 and glasses 2 give (1 + 2) x 3 + 2 = 11.
    return (look + 2 * colourMode) * 3 + glasses;
}

int PerformerWardrobePage::FindPerformer(CatalogGroup*& group) const
{
    group = nullptr;
    VideoProject* project = gVideoProject;
    const VideoScene& scene = project->GetCurrentScene();
    for (size_t i = 0; i < scene.cast.size(); ++i) {
        // Returns the cast index of the first entry whose group's hashText is kPerformerMark, with
        // group set to it, or -1 with group null. It reads the project's current scene.
        CatalogGroup* g = project->actors.GetGroup(FindCastGroup(project->actors, scene.cast[i]));
        if (g && g->hashText == kPerformerMark) {
            group = g;
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool PerformerWardrobePage::Init()
{
    const SceneScope scope(gVideoProject, RemakeVideoPage::SelectedScene());
    CatalogGroup* group = nullptr;
    // Without a scene or a performer, the page shows the no-options picture and, through
    // ButtonMade, only back.
    if (!scope.Scene() || FindPerformer(group) < 0) {
        noPerformer = true;
        backgroundName = datapaths::kCharacterSelectionNoOptionsBackground;
        return MenuPage::Init();
    }
    glasses = colourMode = 0;
    look = group->GetChosenItemName() == kLook0Item ? 0 : 1;
    noPerformer = false;
    backgroundName = datapaths::kPerformerWardrobeBackground;
    if (!MenuPage::Init())
        return false;
    for (int k = 0; k < kWardrobePreviews; ++k) {
        previews[k].Release();
        // Preview k is built so that PreviewIndex maps back to it: look is k/3%2, colour mode k/6
        // and glasses k%3. For example, k = 11 gives look 1, mode 1 and glasses 2.
        layout.CreateImage(previews[k], PreviewName(k / 3 % 2, k / 6, k % 3).c_str(), kPreviewColour, 0, 0, 0,
                           0);
        previews[k].SetPriority(kPicturePriority);
    }
    // The initial button state matches look, glasses 0 and colourMode 0 set above.
    pageButtons[look == 0 ? kLook1 : kLook2].selected = 1;
    pageButtons[kNoGlasses].selected = 1;
    pageButtons[kColour].selected = 1;
    return true;
}

void PerformerWardrobePage::Release()
{
    MenuPage::Release();
    for (ImageWidget& preview : previews)
        preview.Release();
}

void PerformerWardrobePage::SetUpViewports()
{
    LoadLayoutViewports();
}

bool PerformerWardrobePage::ButtonMade(int id) const
{
    return id == kBack || !noPerformer;
}

bool PerformerWardrobePage::Update()
{
    const bool result = MenuPage::Update();
    if (currentViewport != 0)
        return result;
    // Only the preview for the current look, colour mode and glasses combination is drawn.
    if (!noPerformer)
        previews[PreviewIndex()].Update(false);
    return result;
}

void PerformerWardrobePage::Choose(std::initializer_list<Button> group, Button picked)
{
    for (const Button b : group)
        pageButtons[b].selected = b == picked;
}

void PerformerWardrobePage::HandleInput()
{
    TakeButtonClick();
}

void PerformerWardrobePage::OnButton(int id)
{
    if (id == kAccept)
        OnAccept();
    if (id == kBack || id == kAccept) {
        Follow(id);
        return;
    }
    struct Pick {
        Button button;
        int* value;
        int to;
        std::initializer_list<Button> group;
    };
    const Pick picks[] = {
        {kLook1, &look, 0, {kLook1, kLook2}},
        {kLook2, &look, 1, {kLook1, kLook2}},
        {kNoGlasses, &glasses, 0, {kNoGlasses, kAviator, kSmoke}},
        {kAviator, &glasses, 1, {kNoGlasses, kAviator, kSmoke}},
        {kSmoke, &glasses, 2, {kNoGlasses, kAviator, kSmoke}},
        {kColour, &colourMode, 0, {kColour, kBlackAndWhite}},
        {kBlackAndWhite, &colourMode, 1, {kColour, kBlackAndWhite}},
    };
    // Each pick sets its value and makes its button the only one selected within its group.
    for (const Pick& pick : picks)
        if (pick.button == id) {
            *pick.value = pick.to;
            Choose(pick.group, pick.button);
        }
}

void PerformerWardrobePage::OnAccept()
{
    if (noPerformer)
        return;
    const SceneScope scope(gVideoProject, RemakeVideoPage::SelectedScene());
    CatalogGroup* group = nullptr;
    const int entry = scope.Scene() ? FindPerformer(group) : -1;
    // A one-look group has no other look to put on.
    if (entry < 0 || group->items.size() < 2)
        return;
    const std::string wearing = group->GetChosenItemName();
    // Proceeds only when the picked look differs from the item in use: look 0 while kLook1Item is
    // worn, or look 1 while kLook0Item is worn.
    if (!(look == 0 && wearing == kLook1Item) && !(look == 1 && wearing == kLook0Item))
        return;
    // The other item is index 1 when index 0 is chosen and 0 otherwise. chosen moves only when
    // AddActor reports success.
    const int32_t other = group->chosen == 0 ? 1 : 0;
    if (scope.Scene()->AddActor(entry, group->items[static_cast<size_t>(other)].name))
        group->chosen = other;
}

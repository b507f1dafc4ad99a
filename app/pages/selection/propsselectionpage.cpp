/*
 * Builds the props strip for the hub's selected scene and turns picks into texture sets on the
 * scene's models. The constructor and Init fill the name tables, and ListGroups links each strip
 * slot to a props group before the base Init runs. A pick only writes the group's pending item
 * (second). Accept copies pending into chosen and, for each changed group, sets the model's
 * texture set; back copies chosen into pending. Both then return to the hub.
 */
#include "app/pages/selection/propsselectionpage.h"

#include "app/files/datapaths.h"
#include "app/pages/pagehost.h"
#include "app/pages/pageids.h"
#include "app/pages/remakevideopage.h"
#include "app/project/videoproject.h"

#include <algorithm>

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr const char* kLayoutName = "PropsSelection";
constexpr int kVisibleCategories = 4;
constexpr int kVisibleOptions = 4;
constexpr const char* kCategoryName = "y_car";
// Options take these names in order; option four and later get empty names, so they get no
// buttons.
constexpr const char* kOptionNames[] = {"y_bronze", "y_flames", "y_blue", "y_silver"};
// Back and accept come after the four category regions, not on the first of them.
constexpr int kBackRegion = 4;
constexpr int kAcceptRegion = 5;
const PageButton kButtons[] = {
    {PropsSelectionPage::kBack, "y_back", kGrey, kBackRegion},
    {PropsSelectionPage::kAccept, "y_accept", kGrey, kAcceptRegion},
};
// A cast member without a look.
constexpr const char* kNoLook = "-";

} // namespace

PropsSelectionPage::PropsSelectionPage(int cameraSlots) : SelectionPage(cameraSlots)
{
    visibleCategories = kVisibleCategories;
    visibleOptions = kVisibleOptions;
    drawCategoriesAlways = false;
    layoutName = kLayoutName;
    backgroundName = datapaths::kPropsSelectionBackground;
    SetButtonTable(kButtons);
    // Filled here so the tables hold names before the first Init; Init fills them again on each
    // entry.
    ResetNames();
}

void PropsSelectionPage::ResetNames()
{
    // Every row gets a category name only in slot 0, so CreateButtons makes at most one category
    // button from these tables.
    for (int row = 0; row < kStripRows; ++row) {
        categoryNames[row][0] = kCategoryName;
        for (int o = 0; o < kStripOptions; ++o)
            optionNames[row][0][o] = o < static_cast<int>(std::size(kOptionNames)) ? kOptionNames[o] : "";
    }
}

void PropsSelectionPage::ListGroups()
{
    groups.clear();
    std::fill(std::begin(categoryGroups), std::end(categoryGroups), nullptr);
    VideoProject* project = gVideoProject;
    // Without a project or a valid scene, groups stays empty and every slot's group stays null.
    if (!project || selectedScene < 0 || selectedScene >= kMaxScenes || selectedScene >= project->sceneCount)
        return;
    const int row = StripRow();
    int slot = 0;
    for (const ActorEntry& entry : project->scenes[selectedScene].cast) {
        // The look name is used when set, otherwise the cast key; a "-" member takes no slot.
        const std::string& look = entry.lookName.empty() ? entry.key : entry.lookName;
        if (look == kNoLook)
            continue;
        if (slot >= kStripSlots)
            break;
        // A member with no props group still uses up a slot, left null; for cast A (no group), B
        // (group), B lands in slot 1.
        CatalogGroup* group = project->props.GetGroup(project->props.FindGroupOfItem(look, false));
        if (group) {
            const int items = static_cast<int>(group->items.size());
            // Names past the group's item count are cleared; a two-item group keeps only options 0
            // and 1.
            for (int k = items; k < kStripOptions; ++k)
                optionNames[row][slot][k].clear();
            categoryGroups[slot] = group;
            groups.push_back(group);
        }
        ++slot;
    }
}

bool PropsSelectionPage::Init()
{
    VideoProject* project = gVideoProject;
    selectedScene = RemakeVideoPage::SelectedScene();
    if (project && selectedScene >= 0 && selectedScene < project->sceneCount &&
        selectedScene != project->currentScene)
        project->SetCurrentScene(selectedScene);
    // ListGroups runs before the base Init and reads its row through StripRow(), so the row is set
    // here first.
    currentRow = selectedScene;
    ResetNames();
    ListGroups();
    if (!SelectionPage::Init())
        return false;
    // Released first so a re-entry does not keep the previous picture; it is created again only
    // when the strip has no categories.
    noOptions.Release();
    if (categoryCount == 0) {
        layout.CreateImage(noOptions, datapaths::kNoOptionsNotice, kRed, 0, 0, 0, 0);
        noOptions.SetPriority(kPicturePriority);
    }
    return true;
}

void PropsSelectionPage::Release()
{
    SelectionPage::Release();
    noOptions.Release();
}

void PropsSelectionPage::CreateButtons()
{
    SelectionPage::CreateButtons();
    // The base draws options only under a selected category, so the first one starts selected.
    if (categoryCount > 0)
        categoryButtons[0].selected = 1;
    for (int s = 0; s < categoryCount; ++s) {
        const CatalogGroup* group = categoryGroups[categoryMap[s]];
        // Groups with fewer than two items get no option marked; otherwise the option whose item
        // index equals the pending item shows selected.
        if (!group || group->items.size() < 2)
            continue;
        for (int o = 0; o < optionCount[s]; ++o)
            optionButtons[s * kStripOptions + o].selected =
                optionMap[s * kStripOptions + o] == group->second ? 1 : 0;
    }
}

bool PropsSelectionPage::Update()
{
    const bool result = SelectionPage::Update();
    if (currentViewport == 0)
        noOptions.Update(true);
    return result;
}

void PropsSelectionPage::HandleInput()
{
    int category = -1, option = -1;
    if (PickFromStrip(category, option)) {
        // The reported category is the name-table column, which is also the slot index into
        // categoryGroups; the option is an item index.
        CatalogGroup* group = category >= 0 && category < kStripSlots ? categoryGroups[category] : nullptr;
        if (group && option >= 0 && option < static_cast<int>(group->items.size()))
            group->second = option;
        return;
    }
    TakeButtonClick();
}

void PropsSelectionPage::OnButton(int id)
{
    if (id == kAccept)
        ApplyChoice();
    if (id == kBack)
        RestoreChoice();
    if (id == kBack || id == kAccept)
        Follow(id);
    else
        SelectionPage::OnButton(id);
}

void PropsSelectionPage::ApplyChoice()
{
    VideoProject* project = gVideoProject;
    if (!project || selectedScene < 0 || selectedScene >= kMaxScenes || selectedScene >= project->sceneCount)
        return;
    if (selectedScene != project->currentScene)
        project->SetCurrentScene(selectedScene);
    VideoScene& scene = project->scenes[selectedScene];
    for (CatalogGroup* group : groups) {
        // The texture set number is the item index plus one (item 0 gives set 1), and it is keyed
        // by the group's first item name. Chosen is updated even when nothing is sent.
        if (group->chosen != group->second && !group->items.empty())
            scene.SetActorTextureSet(group->items[0].name, group->second + 1);
        group->chosen = group->second;
    }
}

void PropsSelectionPage::RestoreChoice()
{
    for (CatalogGroup* group : groups)
        group->second = group->chosen;
}

// What back does (the input pass does not read Escape here).
void PropsSelectionPage::OnEscape()
{
    // Escape behaves like the back button.
    OnButton(kBack);
}

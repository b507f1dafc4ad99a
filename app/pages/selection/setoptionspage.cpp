/*
 * Shared logic of the set-option screens. The constructor fixes the option rows, EnterWith fills
 * the names and marks the scene's current option, and CreateButtons rebuilds the buttons without
 * losing which option was selected. Clicks on options go to PickOption, and accept or back go to
 * HubChoicePage, which calls OnAccept or OnBack.
 */
#include "app/pages/selection/setoptionspage.h"

#include "app/project/videoproject.h"

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr const char* kLayoutName = "sl_setoptions";
// Grey regions: option i in region i, then back and accept.
constexpr int kBackRegion = 6;
constexpr int kAcceptRegion = 7;

} // namespace

SetOptionsPage::SetOptionsPage(int cameraSlots) : HubChoicePage(cameraSlots, kBackRegion, kAcceptRegion)
{
    layoutName = kLayoutName;
    for (int i = 0; i < kMaxSetOptions; ++i)
        rows[2 + i] = {i, "", kGrey, i};
    SetButtonTable(rows);
}

bool SetOptionsPage::EnterWith(const char* const* names)
{
    for (int i = 0; i < kMaxSetOptions; ++i)
        optionNames[i] = i < optionCount ? names[i] : "";
    // Runs before Init so the scene's option is already marked; CreateButtons keeps that mark
    // through the rebuild.
    OnBack();
    return SetOptionsPage::Init();
}

bool SetOptionsPage::Init()
{
    // Calls MenuPage::Init directly, skipping HubChoicePage's Init.
    return MenuPage::Init();
}

void SetOptionsPage::CreateButtons()
{
    // Creating a button clears its state; the choice shown stays.
    uint8_t wasSelected[kMaxSetOptions];
    // Rows 0 and 1 are refreshed from the hub's back and accept entries on each rebuild.
    rows[0] = backAndAccept[0];
    rows[1] = backAndAccept[1];
    for (int i = 0; i < kMaxSetOptions; ++i) {
        wasSelected[i] = optionButtons[i].selected;
        rows[2 + i].picture = optionNames[i].c_str();
    }
    MenuPage::CreateButtons();
    for (int i = 0; i < kMaxSetOptions; ++i)
        optionButtons[i].selected = wasSelected[i];
}

bool SetOptionsPage::ButtonMade(int id) const
{
    // Ids from twelve up belong to the hub's own buttons.
    return id >= kMaxSetOptions ? HubChoicePage::ButtonMade(id) : id < optionCount;
}

bool SetOptionsPage::ButtonShown(int id) const
{
    return id >= kMaxSetOptions || id < optionCount;
}

void SetOptionsPage::HandleInput()
{
    TakeButtonClick();
}

void SetOptionsPage::OnButton(int id)
{
    if (id < kMaxSetOptions)
        PickOption(id);
    else
        HubChoicePage::OnButton(id);
}

void SetOptionsPage::PickOption(int i)
{
    // All twelve are cleared so exactly one shows selected.
    for (int k = 0; k < kMaxSetOptions; ++k)
        optionButtons[k].selected = 0;
    optionButtons[i].selected = 1;
}

VideoScene* SetOptionsPage::EditedScene() const
{
    VideoProject* project = gVideoProject;
    if (!project || editedScene < 0 || editedScene >= kMaxScenes || editedScene >= project->sceneCount)
        return nullptr;
    return &project->scenes[editedScene];
}

int SetOptionsPage::SelectedOption() const
{
    for (int i = 0; i < optionCount && i < kMaxSetOptions; ++i)
        if (optionButtons[i].selected)
            return i;
    return -1;
}

void SetOptionsPage::OnAccept()
{
    VideoScene* scene = EditedScene();
    const int option = SelectedOption();
    // Nothing is written when the scene is missing or no option is selected.
    if (scene && option >= 0)
        scene->SetSetOption(option);
}

void SetOptionsPage::OnBack()
{
    const VideoScene* scene = EditedScene();
    for (int i = 0; i < kMaxSetOptions; ++i)
        optionButtons[i].selected = scene && i < optionCount && scene->setOption == i ? 1 : 0;
}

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
}

bool SetOptionsPage::EnterWith(const char* const* names)
{
    for (int i = 0; i < kMaxSetOptions; ++i)
        optionNames[i] = i < optionCount ? names[i] : "";
    OnBack();
    return SetOptionsPage::Init();
}

bool SetOptionsPage::Init()
{
    return MenuPage::Init();
}

void SetOptionsPage::Release()
{
    HubChoicePage::Release();
    for (ImageButton& button : optionButtons)
        button.Release();
}

void SetOptionsPage::CreateButtons()
{
    MenuPage::CreateButtons();
    CreateBackAndAccept();
    for (int i = 0; i < kMaxSetOptions; ++i) {
        // Creating a button clears its state; the choice shown stays.
        const uint8_t wasSelected = optionButtons[i].selected;
        optionButtons[i].Release();
        if (i < optionCount)
            layout.CreateButton(optionButtons[i], optionNames[i].c_str(), kGrey, i, 0, 0, 0);
        optionButtons[i].selected = wasSelected;
    }
}

bool SetOptionsPage::Update()
{
    const bool result = HubChoicePage::Update();
    if (currentViewport != 0)
        return result;
    for (int i = 0; i < optionCount && i < kMaxSetOptions; ++i)
        optionButtons[i].Update(true);
    return result;
}

void SetOptionsPage::HandleInput()
{
    if (TakeBackOrAccept(false))
        return;
    for (int i = 0; i < optionCount && i < kMaxSetOptions; ++i)
        if (optionButtons[i].TakeClick())
            return PickOption(i);
}

void SetOptionsPage::PickOption(int i)
{
    for (ImageButton& button : optionButtons)
        button.selected = 0;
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
    if (scene && option >= 0)
        scene->SetSetOption(option);
}

void SetOptionsPage::OnBack()
{
    const VideoScene* scene = EditedScene();
    for (int i = 0; i < kMaxSetOptions; ++i)
        optionButtons[i].selected = scene && i < optionCount && scene->setOption == i ? 1 : 0;
}

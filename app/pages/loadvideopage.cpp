#include "app/pages/loadvideopage.h"

#include "app/files/datapaths.h"
#include "app/pages/camefrom.h"
#include "app/pages/pagehost.h"
#include "app/project/videoproject.h"

#include <string>

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kYellow{1.0f, 1.0f, 0.0f, 1.0f};
constexpr const char* kLayoutName = "loadsavedvideo";
// Slot k's load button is "y_loadsaved<k>" in grey region k - 1, its export button
// "y_smallexport" in yellow region k - 1.
constexpr const char* kLoadButton = "y_loadsaved";
constexpr const char* kExportButton = "y_smallexport";
constexpr const char* kDefaultButton = "y_loaddefault";
constexpr int kDefaultRegion = 7;
constexpr const char* kBackButton = "y_back";
constexpr int kBackRegion = 8;

} // namespace

LoadVideoPage::LoadVideoPage(int cameraSlots) : MenuPage(cameraSlots)
{
    layoutName = kLayoutName;
    backgroundName = datapaths::kLoadVideoBackground;
}

bool LoadVideoPage::Init()
{
    return MenuPage::Init();
}

void LoadVideoPage::Release()
{
    MenuPage::Release();
    for (int k = 0; k < kSaveSlots; ++k) {
        loadButtons[k].Release();
        exportButtons[k].Release();
    }
    defaultButton.Release();
    backButton.Release();
}

void LoadVideoPage::SetUpViewports()
{
    LoadLayoutViewports();
}

void LoadVideoPage::CreateButtons()
{
    MenuPage::CreateButtons();
    for (int k = 0; k < kSaveSlots; ++k) {
        loadButtons[k].Release();
        exportButtons[k].Release();
        if (!gVideoProject || !gVideoProject->TakeExists(k + 1))
            continue;
        const std::string name = kLoadButton + std::to_string(k + 1);
        layout.CreateButton(loadButtons[k], name.c_str(), kGrey, k, 0, 0, 0);
        layout.CreateButton(exportButtons[k], kExportButton, kYellow, k, 0, 0, 0);
    }
    defaultButton.Release();
    backButton.Release();
    layout.CreateButton(defaultButton, kDefaultButton, kGrey, kDefaultRegion, 0, 0, 0);
    layout.CreateButton(backButton, kBackButton, kGrey, kBackRegion, 0, 0, 0);
}

bool LoadVideoPage::Update()
{
    const bool result = MenuPage::Update();
    if (currentViewport != 0)
        return result;
    for (int k = 0; k < kSaveSlots; ++k) {
        loadButtons[k].Update(true);
        exportButtons[k].Update(true);
    }
    defaultButton.Update(true);
    backButton.Update(true);
    return result;
}

void LoadVideoPage::HandleInput()
{
    VideoProject* project = gVideoProject;
    for (int k = 0; k < kSaveSlots && project; ++k) {
        const bool load = loadButtons[k].valid && loadButtons[k].TakeClick();
        const bool exportClicked = !load && exportButtons[k].valid && exportButtons[k].TakeClick();
        if (!load && !exportClicked)
            continue;
        if (!project->SelectTake(k + 1))
            return;
        const int target = load ? kPlayVideoPage : kExportVideoPage;
        SetCameFrom(target, kCameFromLoad);
        next = GetPage(target);
        finished = 1;
        return;
    }
    if (defaultButton.TakeClick()) {
        if (project && project->SelectTake(0)) {
            next = GetPage(kMainMenuPage);
            finished = 1;
        }
        return;
    }
    if (backButton.TakeClick()) {
        OnEscape();
        return;
    }
    MenuPage::HandleInput();
}

void LoadVideoPage::OnEscape()
{
    next = GetPage(kMainMenuPage);
    finished = 1;
}

#include "app/pages/mainmenupage.h"

#include "app/files/datapaths.h"
#include "app/pages/camefrom.h"
#include "app/pages/emptypage.h"
#include "app/pages/pagehost.h"
#include "app/project/videoproject.h"
#include "engine/render/draw/ozmlowlevel.h"

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr const char* kLayoutName = "MainMenu";
// In the order of MainMenuPage::Button: the name and the grey region.
constexpr const char* kButtonNames[MainMenuPage::kButtonCount] = {"y_playvideo", "y_remakevideo",
                                                                  "y_loadversion", "y_screenoptions"};

} // namespace

MainMenuPage::MainMenuPage(int cameraSlots) : MenuPage(cameraSlots)
{
    layoutName = kLayoutName;
    backgroundName = datapaths::kMainMenuBackground;
}

bool MainMenuPage::Init()
{
    firstPass = true;
    if (!MenuPage::Init())
        return false;
    if (gVideoProject) {
        gVideoProject->transport.sceneSwitching = true;
        gVideoProject->transport.followSceneTrack = true;
    }
    return true;
}

void MainMenuPage::Release()
{
    MenuPage::Release();
    for (ImageButton& button : pageButtons)
        button.Release();
}

void MainMenuPage::SetUpViewports()
{
    LoadLayoutViewports();
}

void MainMenuPage::CreateButtons()
{
    MenuPage::CreateButtons();
    for (int b = 0; b < kButtonCount; ++b) {
        pageButtons[b].Release();
        layout.CreateButton(pageButtons[b], kButtonNames[b], kGrey, b, 0, 0, 0);
    }
}

bool MainMenuPage::Update()
{
    const bool result = MenuPage::Update();
    if (currentViewport == 0)
        for (ImageButton& button : pageButtons)
            button.Update(true);
    return result;
}

void MainMenuPage::HandleInput()
{
    if (firstPass) {
        firstPass = false;
        for (ImageButton& button : pageButtons)
            button.TakeClick();
        return;
    }
    VideoProject* project = gVideoProject;
    const bool loaded = project && project->GetCurrentScene().model;
    if (pageButtons[kPlayVideo].TakeClick()) {
        if (project && !loaded)
            project->SelectTake(0);
        SetCameFrom(kPlayVideoPage, kCameFromMainMenu);
        next = GetPage(kPlayVideoPage);
        finished = 1;
        return;
    }
    if (pageButtons[kRemakeVideo].TakeClick()) {
        if (project && !loaded)
            project->SelectTake(-1);
        next = GetPage(kRemakeVideoPage);
        finished = 1;
        return;
    }
    if (pageButtons[kLoadVersion].TakeClick()) {
        next = GetPage(kLoadVideoPage);
        finished = 1;
        return;
    }
    if (pageButtons[kScreenOptions].TakeClick()) {
        next = GetPage(kScreenOptionsPage);
        finished = 1;
        return;
    }
    MenuPage::HandleInput();
}

void MainMenuPage::OnEscape()
{
    next = nullptr;
    finished = 1;
}

bool MainMenuPage::Render()
{
    if (!ozmGetDevice() && gPageHost)
        return EmptyPage().Render();
    return MenuPage::Render();
}

/*
 * Runs the main menu's four buttons. Init rearms firstPass and sets two transport flags on the
 * project. HandleInput spends the first frame draining clicks, then dispatches through
 * TakeButtonClick to OnButton. OnButton picks a take when none is in memory before following the
 * flow. Render falls back to an empty page without a device.
 */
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
const PageButton kButtons[] = {
    {MainMenuPage::kPlayVideo, "y_playvideo", kGrey, 0},
    {MainMenuPage::kRemakeVideo, "y_remakevideo", kGrey, 1},
    {MainMenuPage::kLoadVersion, "y_loadversion", kGrey, 2},
    {MainMenuPage::kScreenOptions, "y_screenoptions", kGrey, 3},
};

} // namespace

MainMenuPage::MainMenuPage(int cameraSlots) : MenuPage(cameraSlots)
{
    layoutName = kLayoutName;
    backgroundName = datapaths::kMainMenuBackground;
    SetButtonTable(kButtons);
}

bool MainMenuPage::Init()
{
    firstPass = true;
    if (!MenuPage::Init())
        return false;
    if (gVideoProject) {
        // Both flags are set on every entry, after the base Init succeeds.
        gVideoProject->transport.sceneSwitching = true;
        gVideoProject->transport.followSceneTrack = true;
    }
    return true;
}

void MainMenuPage::SetUpViewports()
{
    LoadLayoutViewports();
}

void MainMenuPage::HandleInput()
{
    // Every button's pending click is taken and dropped. Returning early also skips escape and the
    // camera controls for this frame.
    if (firstPass) {
        firstPass = false;
        for (ImageButton& button : pageButtons)
            button.TakeClick();
        return;
    }
    if (TakeButtonClick())
        return;
    MenuPage::HandleInput();
}

void MainMenuPage::OnButton(int id)
{
    VideoProject* project = gVideoProject;
    // A take counts as loaded when the current scene has a model.
    const bool loaded = project && project->GetCurrentScene().model;
    // Play shows the default take, remake starts a new one, when none is in memory.
    if (project && !loaded && id == kPlayVideo)
        project->SelectTake(0);
    if (project && !loaded && id == kRemakeVideo)
        project->SelectTake(-1);
    Follow(id);
}

void MainMenuPage::OnEscape()
{
    Follow(kEscapeKey);
}

bool MainMenuPage::Render()
{
    // A temporary EmptyPage draws the frame, but only when a page host exists.
    if (!ozmGetDevice() && gPageHost)
        return EmptyPage().Render();
    return MenuPage::Render();
}

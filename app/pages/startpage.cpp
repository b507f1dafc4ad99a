/*
 * Plays the project's default take behind the play-video screen's six buttons. Entering selects
 * take 0 when the project has no scenes. The first input pass after entry starts playback from 0,
 * and later passes copy a song-driven position into the project's time and animation. The buttons
 * are made from the layout after the base viewports, and they are updated only on the viewport-0
 * pass.
 */
#include "app/pages/startpage.h"

#include "app/makerapp.h"
#include "app/project/videoproject.h"
#include "engine/render/ozmengine.h"
#include "engine/render/ozmlowlevel.h"

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr const char* kButtonNames[kStartPageButtons] = {"y_rewind", "y_stop",       "y_play",
                                                          "y_fastforward", "y_fullscreen", "y_back"};

}  // namespace

StartPage::StartPage(int cameraSlots) : MenuPage(cameraSlots)
{
    layoutName = "playvideo";
    backgroundName = "menus/PlayVideo.bmp";
}

bool StartPage::Init()
{
    if (gVideoProject && gVideoProject->sceneCount == 0)
        gVideoProject->SelectTake(0);
    // Cleared on each entry so that the next first input pass starts playback again.
    started_ = false;
    return MenuPage::Init();
}

void StartPage::Release()
{
    for (ImageButton& button : pageButtons)
        button.Release();
    MenuPage::Release();
}

void StartPage::SetUpViewports()
{
    MenuPage::SetUpViewports();
    if (!LoadLayout(layoutName.c_str()))
        return;
    CreateButtons();
    for (int i = 0; i < kStartPageButtons; ++i)
        layout.CreateButton(pageButtons[i], kButtonNames[i], kGrey, i, 0, 0, 0);
}

void StartPage::HandleInput()
{
    MenuPage::HandleInput();
    if (!gVideoProject || !gMakerApp)
        return;
    if (!started_) {
        gVideoProject->StartPlayback(0.0f);
        started_ = true;
    }
    // The song's position poses the scene.
    float seconds = 0.0f, fraction = 0.0f;
    if (gVideoProject->songDriven && gMakerApp->music.GetPosition(seconds, fraction)) {
        // The project's time counts hundredths, so 12.34 s becomes 1234.
        gVideoProject->time = seconds * 100.0f;
        gVideoProject->SetAnimationTime(seconds);
    }
}

bool StartPage::Update()
{
    if (currentViewport == 0)
        for (ImageButton& button : pageButtons)
            button.Update(true);
    return MenuPage::Update();
}

bool StartPage::Render()
{
    if (!ozmGetDevice() && gMakerApp)
        return EmptyPage().Render();
    return MenuPage::Render();
}

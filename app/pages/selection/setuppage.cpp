#include "app/pages/selection/setuppage.h"

#include "app/makerapp.h"
#include "app/pages/remakevideopage.h"

#include <algorithm>

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kPictureColour{1.0f, 1.0f, 0.5f, 1.0f};
constexpr const char* kLayoutName = "w_setUpButtons";
constexpr const char* kBackground = "menus/w_setUpBackground.bmp";
constexpr const char* kButtonNames[SetUpPage::kButtonCount] = {"w_color", "w_blackAndWhite", "y_back",
                                                               "y_accept"};
// Scenes 1 to 4, then the two forms.
constexpr const char* kLocations[] = {"setUpbasketball", "setUpGraffitiWall", "setUpstreetcorner",
                                      "setUpwarehouse"};
constexpr const char* kFormEndings[SetUpPage::kFormCount] = {"_Color.bmp", "_BW.bmp"};

} // namespace

SetUpPage::SetUpPage(int cameraSlots) : MenuPage(cameraSlots)
{
    layoutName = kLayoutName;
    backgroundName = kBackground;
}

std::string SetUpPage::PictureName(int scene, int form)
{
    const int s = std::clamp(scene, 0, static_cast<int>(std::size(kLocations)) - 1);
    return std::string("icons/misc/") + kLocations[s] + kFormEndings[form == kBlackAndWhiteForm ? 1 : 0];
}

bool SetUpPage::Init()
{
    selectedScene = RemakeVideoPage::SelectedScene();
    form = kColourForm;
    if (!MenuPage::Init())
        return false;
    for (int f = 0; f < kFormCount; ++f) {
        pictures[f].Release();
        layout.CreateImage(pictures[f], PictureName(selectedScene, f).c_str(), kPictureColour, 0, 0, 0, 0);
        pictures[f].SetPriority(kPicturePriority);
    }
    pageButtons[kColour].selected = 1;
    return true;
}

void SetUpPage::Release()
{
    MenuPage::Release();
    for (ImageButton& button : pageButtons)
        button.Release();
    for (ImageWidget& picture : pictures)
        picture.Release();
}

void SetUpPage::SetUpViewports()
{
    LoadLayoutViewports();
}

void SetUpPage::CreateButtons()
{
    MenuPage::CreateButtons();
    for (int b = 0; b < kButtonCount; ++b) {
        pageButtons[b].Release();
        layout.CreateButton(pageButtons[b], kButtonNames[b], kGrey, b, 0, 0, 0);
    }
}

bool SetUpPage::Update()
{
    const bool result = MenuPage::Update();
    if (currentViewport != 0)
        return result;
    for (ImageButton& button : pageButtons)
        button.Update(true);
    pictures[form].Update(false);
    return result;
}

void SetUpPage::HandleInput()
{
    for (const int b : {kBack, kAccept})
        if (pageButtons[b].TakeClick()) {
            Follow(b);
            return;
        }
    for (const int f : {kColourForm, kBlackAndWhiteForm})
        if (pageButtons[f == kColourForm ? kColour : kBlackAndWhite].TakeClick()) {
            form = f;
            pageButtons[kColour].selected = f == kColourForm;
            pageButtons[kBlackAndWhite].selected = f == kBlackAndWhiteForm;
        }
}

/*
 * Shows the location picture of the hub's selected scene in colour or in black and white. Init
 * creates both pictures and marks the colour button. Update draws only the current form in
 * viewport 0, and the form buttons switch the form and which button shows selected. Back and
 * accept only call Follow.
 */
#include "app/pages/selection/setuppage.h"

#include "app/files/datapaths.h"
#include "app/pages/pageids.h"
#include "app/pages/remakevideopage.h"

#include <algorithm>

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kPictureColour{1.0f, 1.0f, 0.5f, 1.0f};
constexpr const char* kLayoutName = "w_setUpButtons";
// In grey regions 0 to 3.
const PageButton kButtons[] = {
    {SetUpPage::kColour, "w_color", kGrey, SetUpPage::kColour},
    {SetUpPage::kBlackAndWhite, "w_blackAndWhite", kGrey, SetUpPage::kBlackAndWhite},
    {SetUpPage::kBack, "y_back", kGrey, 2},
    {SetUpPage::kAccept, "y_accept", kGrey, 3},
};
// Scenes 1 to 4, then the two forms.
constexpr const char* kLocations[] = {"setUpbasketball", "setUpGraffitiWall", "setUpstreetcorner",
                                      "setUpwarehouse"};
// Index 0 is the colour ending and index 1 the black-and-white ending, matching the Form values.
constexpr const char* kFormEndings[SetUpPage::kFormCount] = {datapaths::kColourPictureEnding,
                                                             datapaths::kBlackAndWhitePictureEnding};

} // namespace

SetUpPage::SetUpPage(int cameraSlots) : MenuPage(cameraSlots)
{
    layoutName = kLayoutName;
    backgroundName = datapaths::kSetUpBackground;
    SetButtonTable(kButtons);
}

std::string SetUpPage::PictureName(int scene, int form)
{
    // Out-of-range scenes are clamped: scene 7 uses location 3 and scene -1 uses location 0. Any
    // form other than black and white gets the colour ending.
    const int s = std::clamp(scene, 0, static_cast<int>(std::size(kLocations)) - 1);
    return std::string(datapaths::kIconsFolder) + kLocations[s] +
           kFormEndings[form == kBlackAndWhiteForm ? 1 : 0] + datapaths::kBitmapExtension;
}

bool SetUpPage::Init()
{
    selectedScene = RemakeVideoPage::SelectedScene();
    // Each entry starts in colour, which matches the colour button marked below.
    form = kColourForm;
    if (!MenuPage::Init())
        return false;
    for (int f = 0; f < kFormCount; ++f) {
        // Released before creation so re-entering does not keep the old pictures.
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
    for (ImageWidget& picture : pictures)
        picture.Release();
}

void SetUpPage::SetUpViewports()
{
    // Only the layout's viewports are used; the base's viewport setup is not called.
    LoadLayoutViewports();
}

bool SetUpPage::Update()
{
    const bool result = MenuPage::Update();
    if (currentViewport != 0)
        return result;
    pictures[form].Update(false);
    return result;
}

void SetUpPage::HandleInput()
{
    TakeButtonClick();
}

void SetUpPage::OnButton(int id)
{
    if (id == kBack || id == kAccept) {
        Follow(id);
        return;
    }
    // Any id other than back or accept counts as a form button.
    form = id == kColour ? kColourForm : kBlackAndWhiteForm;
    pageButtons[kColour].selected = form == kColourForm;
    pageButtons[kBlackAndWhite].selected = form == kBlackAndWhiteForm;
}

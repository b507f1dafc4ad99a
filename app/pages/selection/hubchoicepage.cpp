#include "app/pages/selection/hubchoicepage.h"

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};

} // namespace

HubChoicePage::HubChoicePage(int cameraSlots, int backRegion, int acceptRegion)
    : MenuPage(cameraSlots), backRegion(backRegion), acceptRegion(acceptRegion)
{
}

void HubChoicePage::Release()
{
    MenuPage::Release();
    backButton.Release();
    acceptButton.Release();
}

void HubChoicePage::SetUpViewports()
{
    LoadLayoutViewports();
}

bool HubChoicePage::Update()
{
    const bool result = MenuPage::Update();
    if (currentViewport != 0)
        return result;
    backButton.Update(true);
    acceptButton.Update(true);
    return result;
}

void HubChoicePage::OnEscape()
{
    OnBack();
    Follow(kBack);
}

void HubChoicePage::CreateBackAndAccept()
{
    backButton.Release();
    acceptButton.Release();
    layout.CreateButton(backButton, "y_back", kGrey, backRegion, 0, 0, 0);
    if (ShowsAccept())
        layout.CreateButton(acceptButton, "y_accept", kGrey, acceptRegion, 0, 0, 0);
}

bool HubChoicePage::TakeBackOrAccept(bool acceptFirst)
{
    for (const bool accept : {acceptFirst, !acceptFirst}) {
        if (!(accept ? acceptButton : backButton).TakeClick())
            continue;
        if (accept)
            OnAccept();
        else
            OnBack();
        Follow(accept ? kAccept : kBack);
        return true;
    }
    return false;
}

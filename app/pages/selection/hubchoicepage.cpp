/*
 * Base for the hub choice screens that share back and accept. The constructor registers a two-row
 * button table, and SetUpViewports refreshes its regions from backRegion and acceptRegion before
 * loading the viewports. OnButton and Escape run the screen's OnAccept or OnBack hook before
 * following the button back to the hub.
 */
#include "app/pages/selection/hubchoicepage.h"

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};

} // namespace

HubChoicePage::HubChoicePage(int cameraSlots, int backRegion, int acceptRegion)
    : MenuPage(cameraSlots), backRegion(backRegion),
      acceptRegion(acceptRegion), backAndAccept{{kBack, "y_back", kGrey, backRegion},
                                                {kAccept, "y_accept", kGrey, acceptRegion}}
{
    SetButtonTable(backAndAccept);
}

void HubChoicePage::SetUpViewports()
{
    // A screen may name its regions after construction.
    backAndAccept[0].region = backRegion;
    backAndAccept[1].region = acceptRegion;
    LoadLayoutViewports();
}

void HubChoicePage::OnEscape()
{
    OnBack();
    Follow(kBack);
}

bool HubChoicePage::TakeBackOrAccept(bool acceptFirst)
{
    for (const int id : {acceptFirst ? kAccept : kBack, acceptFirst ? kBack : kAccept})
        if (pageButtons[id].TakeClick()) {
            OnButton(id);
            return true;
        }
    return false;
}

bool HubChoicePage::ButtonMade(int id) const
{
    // Every id other than accept is always made.
    return id != kAccept || ShowsAccept();
}

void HubChoicePage::OnButton(int id)
{
    if (id == kAccept)
        OnAccept();
    if (id == kBack)
        OnBack();
    if (id == kAccept || id == kBack)
        Follow(id);
}

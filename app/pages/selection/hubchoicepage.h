// The base of the screens that edit a choice of a scene and go back to the hub through back or
// accept: accept hands the choice to the scene (OnAccept), back forgets it (OnBack), and Escape
// does what back does. Back and accept are grey buttons in regions the screen names; accept
// shows only while the screen has something to accept. The screen's layout is loaded with its
// viewports and its buttons are created whenever it is.
#pragma once

#include "app/pages/menupage.h"

class HubChoicePage : public MenuPage {
public:
    // Ids of back and accept, after those of the screen's own buttons.
    enum HubButton { kBack = kHubBack, kAccept = kHubAccept };

    HubChoicePage(int cameraSlots, int backRegion, int acceptRegion);

    void SetUpViewports() override;
    void OnEscape() override;

    virtual void OnAccept() {}
    virtual void OnBack() {}
    // Whether accept is created with the buttons.
    virtual bool ShowsAccept() const { return true; }

    // The grey regions of back and accept.
    int backRegion;
    int acceptRegion;

protected:
    // A click on back or accept (accept looked at first when acceptFirst). True when one of
    // them was clicked.
    bool TakeBackOrAccept(bool acceptFirst);
    // Accept is made only when the screen shows it.
    bool ButtonMade(int id) const override;
    // OnBack or OnAccept, then the hub.
    void OnButton(int id) override;

    // The rows of back and accept, in the screen's grey regions (placed as the viewports are set
    // up).
    PageButton backAndAccept[2];
};

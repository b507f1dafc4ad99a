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
    enum HubButton { kBack = kMaxPageButtons - 2, kAccept = kMaxPageButtons - 1 };

    HubChoicePage(int cameraSlots, int backRegion, int acceptRegion);

    void Release() override;
    void SetUpViewports() override;
    bool Update() override;
    void OnEscape() override;

    virtual void OnAccept() {}
    virtual void OnBack() {}
    // Whether accept is created with the buttons.
    virtual bool ShowsAccept() const { return true; }

    ImageButton backButton;
    ImageButton acceptButton;

    // The grey regions of back and accept.
    int backRegion;
    int acceptRegion;

protected:
    // Back, and accept when the screen shows it, created again in their regions.
    void CreateBackAndAccept();
    // A click on back or accept (accept looked at first when acceptFirst): OnBack or OnAccept,
    // then the hub. True when one of them was clicked.
    bool TakeBackOrAccept(bool acceptFirst);
};

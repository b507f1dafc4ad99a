// The location set-up of the hub's selected scene: a picture of the location in colour or in
// black and white, chosen with two buttons (colour on entry). Accept and back both return to the
// hub and change nothing in the project. Escape does nothing here.
#pragma once

#include "app/pages/menupage.h"

#include <string>

class SetUpPage : public MenuPage {
public:
    enum Button { kColour, kBlackAndWhite, kBack = kHubBack, kAccept = kHubAccept, kButtonCount };
    enum Form { kColourForm, kBlackAndWhiteForm, kFormCount };

    explicit SetUpPage(int cameraSlots);

    bool Init() override;
    void Release() override;
    void SetUpViewports() override;
    bool Update() override;
    void HandleInput() override;

    // The location picture of a scene (0 to 3) in a form.
    static std::string PictureName(int scene, int form);

    ImageWidget pictures[kFormCount];
    int selectedScene = 0;
    int form = kColourForm;

protected:
    // A form button shows its form; back and accept return to the hub.
    void OnButton(int id) override;
};

// The screen the program opens on until the main menu arrives: the play-video screen's look
// (its layout, background and buttons, without their actions) with the project's default take
// playing in the main view. Entering it loads the take when the project has none; the song
// then plays and drives the scene's animation.
#pragma once

#include "app/pages/menupage.h"

constexpr int kStartPageButtons = 6;

class StartPage : public MenuPage {
public:
    explicit StartPage(int cameraSlots);

    bool Init() override;
    void Release() override;
    void SetUpViewports() override;
    void HandleInput() override;
    bool Update() override;
    // Without a draw path (a display with no graphics device behind it) the back buffer is
    // only cleared and shown, as the empty page does.
    bool Render() override;

    ImageButton pageButtons[kStartPageButtons];

private:
    bool started_ = false;
};

// The main menu: play the take in memory (the default take when none is loaded), remake it on
// the hub (a new take when none is loaded), load a saved take, or change the screen options.
// Escape ends the program. Input of the first frame after each entry is ignored, so the click
// or key that led here does not act again.
#pragma once

#include "app/pages/menupage.h"

class MainMenuPage : public MenuPage {
public:
    enum Button { kPlayVideo, kRemakeVideo, kLoadVersion, kScreenOptions, kButtonCount };

    explicit MainMenuPage(int cameraSlots);

    bool Init() override;
    void SetUpViewports() override;
    void HandleInput() override;
    void OnEscape() override;
    // Without a draw path (a display with no graphics device behind it) the back buffer is
    // only cleared and shown, as the empty page does.
    bool Render() override;

    bool firstPass = true;

protected:
    void OnButton(int id) override;
};

// The load screen: a row per saved slot that holds a take (load and play it, or load it and go
// on to a small export), the default take, and back to the main menu. A take that fails to
// load keeps this screen.
#pragma once

#include "app/pages/menupage.h"

constexpr int kSaveSlots = 7;

class LoadVideoPage : public MenuPage {
public:
    explicit LoadVideoPage(int cameraSlots);

    bool Init() override;
    void Release() override;
    void SetUpViewports() override;
    void CreateButtons() override;
    bool Update() override;
    void HandleInput() override;
    void OnEscape() override;

    // Slot k (1..7) is at index k - 1.
    ImageButton loadButtons[kSaveSlots];
    ImageButton exportButtons[kSaveSlots];
    ImageButton defaultButton;
    ImageButton backButton;
};

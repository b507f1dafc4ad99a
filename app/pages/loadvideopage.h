// The load screen: a row per saved slot that holds a take (load and play it, or load it and go
// on to a small export), the default take, and back to the main menu. A take that fails to
// load keeps this screen.
#pragma once

#include "app/pages/menupage.h"

constexpr int kSaveSlots = 7;

class LoadVideoPage : public MenuPage {
public:
    // Slot k (1..7) has load button kFirstLoad + k - 1 and export button kFirstExport + k - 1.
    enum Button {
        kFirstLoad = 0,
        kFirstExport = kFirstLoad + kSaveSlots,
        kDefault = kFirstExport + kSaveSlots,
        kBack
    };

    explicit LoadVideoPage(int cameraSlots);

    bool Init() override;
    void SetUpViewports() override;
    void HandleInput() override;
    void OnEscape() override;

    // The buttons of slot k (1..7) at index k - 1.
    ImageButton& LoadButton(int index) { return pageButtons[kFirstLoad + index]; }
    ImageButton& ExportButton(int index) { return pageButtons[kFirstExport + index]; }

protected:
    // A slot's buttons are made only when the slot holds a take.
    bool ButtonMade(int id) const override;
    void OnButton(int id) override;
};

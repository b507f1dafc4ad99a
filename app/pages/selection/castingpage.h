// Who dances in the project's current scene: up to four cast options, each on or off, over the
// scene's actor status records (option i is record i's enabled flag). At least one option stays
// on; on the third scene exactly one is. Accept writes the options to the records, back reads
// them again; both return to the hub. A scene without options shows only back. Escape does
// nothing here.
#pragma once

#include "app/pages/menupage.h"

#include <string>

constexpr int kCastingOptions = 4;

class CastingPage : public MenuPage {
public:
    explicit CastingPage(int cameraSlots);

    bool Init() override;
    void Release() override;
    void SetUpViewports() override;
    void CreateButtons() override;
    bool Update() override;
    void HandleInput() override;
    virtual void OnAccept();
    virtual void OnBack();

    ImageButton backButton;
    ImageButton acceptButton;
    ImageButton optionButtons[kCastingOptions];
    std::string optionNames[kCastingOptions];
    int optionCount = kCastingOptions;

private:
    // The current scene's enabled flag of actor status record i, or none.
    uint8_t* EnabledFlag(int i) const;
};

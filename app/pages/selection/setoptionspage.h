// The base of the set-option screens: a row of up to twelve option buttons, back and accept.
// One option at a time shows selected; accept hands it to the scene the screen edits, back
// leaves the scene as it was, and both return to the hub.
//
// The input pass reads only these buttons: Escape, the camera controls and the project's
// per-frame update do not run here. The screen's buttons are created again whenever the
// layout is, and an option that showed selected keeps its look through that.
#pragma once

#include "app/pages/selection/hubchoicepage.h"

#include <string>

constexpr int kMaxSetOptions = 12;

class VideoScene;

class SetOptionsPage : public HubChoicePage {
public:
    explicit SetOptionsPage(int cameraSlots);

    bool Init() override;
    void CreateButtons() override;
    void HandleInput() override;

    // The selected option becomes the scene's set option (nothing when none is selected).
    void OnAccept() override;
    // The option of the scene's set option shows selected, no other.
    void OnBack() override;
    // A click on option i: it becomes the one option that shows selected.
    virtual void PickOption(int i);

    // The scene whose set option the screen edits; none when the project lacks it.
    VideoScene* EditedScene() const;
    // The first option that shows selected, or -1.
    int SelectedOption() const;

    int optionCount = 3;
    // Option i is the screen's button i.
    ImageButton* const optionButtons = pageButtons;
    std::string optionNames[kMaxSetOptions];
    // The project's scene index the screen edits.
    int editedScene = 0;

protected:
    // Writes the names into the name table, shows the scene's option and enters the screen.
    bool EnterWith(const char* const* names);
    // Options beyond the screen's count are neither made nor shown.
    bool ButtonMade(int id) const override;
    bool ButtonShown(int id) const override;
    void OnButton(int id) override;

private:
    // Back and accept, then the options in their grey regions.
    PageButton rows[2 + kMaxSetOptions];
};

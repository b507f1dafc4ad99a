// The save screen: a row per slot (save over its take, or save into the empty slot, and clear
// it), then export, play, back to the edit screen and back to the main menu. After a save the
// "saved" notice shows for four seconds when every file of the take was written; when the save
// failed the screen says so instead and the slot keeps the take it had.
#pragma once

#include "app/pages/loadvideopage.h"

#include <cstdint>

class SaveVideoPage : public MenuPage {
public:
    // Slot k (1..7): save kFirstSave + k - 1, empty kFirstEmpty + k - 1, clear kFirstClear + k - 1.
    enum Button {
        kExport,
        kPlay,
        kBack,
        kMainMenu,
        kFirstSave,
        kFirstEmpty = kFirstSave + kSaveSlots,
        kFirstClear = kFirstEmpty + kSaveSlots,
    };
    static constexpr uint32_t kNoticeMs = 4000;
    static constexpr const char* kFailedText = "Saving failed: the video was not saved";
    static constexpr const char* kNoFolderText =
        "Saving failed: no user folder for saved videos (HOME is not set)";

    explicit SaveVideoPage(int cameraSlots);

    bool Init() override;
    void Release() override;
    void SetUpViewports() override;
    void CreateButtons() override;
    bool Update() override;
    void HandleInput() override;
    void OnEscape() override;

    // Whether the notice of the last save (saved or failed) still shows.
    bool NoticeShown() const;
    bool SavedNoticeShown() const { return NoticeShown() && lastSaveOk; }
    bool FailureShown() const { return NoticeShown() && !lastSaveOk; }

    // The buttons of slot k (1..7) at index k - 1.
    ImageButton& SaveButton(int index) { return pageButtons[kFirstSave + index]; }
    ImageButton& EmptyButton(int index) { return pageButtons[kFirstEmpty + index]; }
    ImageButton& ClearButton(int index) { return pageButtons[kFirstClear + index]; }

    ImageWidget savedNotice;
    uint32_t savedTime = 0;
    bool saveDone = false;
    bool lastSaveOk = false;
    // The line shown when the last save failed: its cause where it is known.
    const char* failureText = kFailedText;

protected:
    // A slot shows save and clear when it holds a take, empty when it does not.
    bool ButtonShown(int id) const override;
    void OnButton(int id) override;

private:
    void Save(int slot);
};

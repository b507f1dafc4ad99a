// The save screen: a row per slot (save over its take, or save into the empty slot, and clear
// it), then export, play, back to the edit screen and back to the main menu. After a save the
// "saved" notice shows for four seconds when every file of the take was written; when the save
// failed the screen says so instead and the slot keeps the take it had.
#pragma once

#include "app/pages/loadvideopage.h"

#include <cstdint>

class SaveVideoPage : public MenuPage {
public:
    enum Button { kExport, kPlay, kBack, kMainMenu, kButtonCount };
    static constexpr uint32_t kNoticeMs = 4000;
    static constexpr const char* kFailedText = "Saving failed: the video was not saved";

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

    // Slot k (1..7) is at index k - 1.
    ImageButton saveButtons[kSaveSlots];
    ImageButton emptyButtons[kSaveSlots];
    ImageButton clearButtons[kSaveSlots];
    ImageButton pageButtons[kButtonCount];
    ImageWidget savedNotice;
    uint32_t savedTime = 0;
    bool saveDone = false;
    bool lastSaveOk = false;

private:
    void Save(int slot);
};

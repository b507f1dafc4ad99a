// The recording screen: the song plays while the user switches scenes (buttons or F1..F4) and
// cameras (a click on a camera preview); each switch is stored at the song position in the
// project's scene-select track or the current scene's camera-select track. The screen also
// plays the take back, winds it at four times real speed while a wind button is held, erases
// it, and leads back to the hub or on to saving.
//
// Recording is the project transport's mode, which the record button shows: it starts with
// Record and ends with Stop, a drag of the time bar, erase all, winding, or when the screen's
// buttons are made afresh or left. Recording in front of recorded material overwrites the old
// camera choices as the song passes them.
#pragma once

#include "app/pages/timelinepage.h"

#include <cstdint>

class EditVideoPage : public TimelinePage {
public:
    enum Button {
        kScene1,
        kScene2,
        kScene3,
        kScene4,
        kEraseAll,
        kRewind,
        kPlay,
        kRecord,
        kStop,
        kFastForward,
        kBack,
        kSave,
        kButtonCount
    };
    static constexpr int kSceneButtons = 4;

    explicit EditVideoPage(int cameraSlots);

    bool Init() override;
    void Release() override;
    void SetUpViewports() override;
    void CreateButtons() override;
    void HandleInput() override;
    bool RenderViewport(const ozmViewport& viewport) override;
    void OnEscape() override;

    // Whether the current scene's camera track has a switch after the song position.
    bool HasMaterialAfter();
    bool Recording() const;

    bool recordPendingOverwrite = false;
    uint32_t windStart = 0;
    uint32_t windLast = 0;
    float windSpeed = 4.0f;
    int chosenCamera = 0;
    int lastTrackCamera = -1;
    // The song position this frame's input pass started at.
    float inputFraction = 0.0f;

protected:
    // The scene buttons show the current scene while recording.
    bool UpdateUnderButtons() override;
    // The scene buttons are there only while recording.
    bool ButtonMade(int id) const override;
    bool ButtonShown(int id) const override;
    void OnButton(int id) override;

private:
    void StopRecording();
    void EraseAll();
    void FollowCameraTrack(int32_t t);
};

// The play screen: the take plays back, the scene following the project's scene-select track
// and the main view the current scene's camera-select track. The user can stop, wind at four
// times real speed while a wind button is held, show the main view over the whole screen
// (Escape returns; a hint says so for five seconds after the mouse last moved), go on to a
// small export, or go back to the screen that opened this one. At the end of the song the
// take waits at its start, paused.
#pragma once

#include "app/pages/timelinepage.h"

#include <cstdint>

class PlayVideoPage : public TimelinePage {
public:
    enum Button { kBack, kFullScreen, kFastForward, kRewind, kSmallExport, kPlay, kStop, kButtonCount };
    // Who opened the screen; Back returns there.
    enum CameFrom { kFromLoad = 0, kFromMainMenu = 1, kFromSave = 2 };
    static constexpr uint32_t kHintMs = 5000;

    explicit PlayVideoPage(int cameraSlots);

    bool Init() override;
    void Release() override;
    void SetUpViewports() override;
    void CreateButtons() override;
    bool Update() override;
    void HandleInput() override;
    void OnEscape() override;
    int CameFrom() const override { return cameFrom; }

    void SetFullScreenView();
    void SetNormalView();

    ImageWidget slotBadge;
    ImageWidget escapeHint;
    bool fullScreen = false;
    bool started = false;
    bool fullScreenButtonShown = true;
    uint32_t windStart = 0;
    uint32_t windLast = 0;
    float windSpeed = 4.0f;
    int lastMouseX = 0;
    int lastMouseY = 0;
    int cameFrom = kFromLoad;
    uint32_t hintTime = 0;
    // The song position this frame's input pass started at.
    float inputFraction = 0.0f;

protected:
    bool ButtonMade(int id) const override;
    // None over the full-screen view.
    bool ButtonShown(int id) const override;
    void OnButton(int id) override;

private:
    void StartFromTheTop(float f);
    void SetMainView(int x, int y, int width, int height);
};

// The base of the screens that play the song against the project: play and stop, a time bar
// that follows the song and seeks when dragged, the MM:SS:cc readouts, red marks at the
// recorded camera switches of every scene, and the page clock.
//
// Each frame the clock poses the current scene at the song position (the project transport's
// clock, which an export sets to its own time), the main view follows the camera-select track
// of the current scene, and on seven-viewport layouts one camera preview is drawn afresh every
// fourth frame. Derived screens set `barDraggable` to let play, stop and the bar act.
#pragma once

#include "app/pages/menupage.h"
#include "engine/gui/sliderwidget.h"

#include <cstdint>

constexpr int kReadouts = 3;
constexpr int kReadoutDigits = 8;
// The readout's largest time: 60:00:00.
constexpr int kMaxReadoutHundredths = 360000;
// Dragging the bar never seeks past this fraction of the song.
constexpr float kMaxDragFraction = 0.9975f;

class TimelinePage : public MenuPage {
public:
    // The time bar's play and stop, by ids after those of a screen's own buttons; a screen that
    // has them puts their rows in its button table.
    enum TimelineButton { kTimelinePlay = kMaxPageButtons - 4, kTimelineStop };
    static constexpr PageButton kTimelinePlayRow{kTimelinePlay, "play", {1.0f, 1.0f, 0.0f, 1.0f}, 0};
    static constexpr PageButton kTimelineStopRow{kTimelineStop, "stop", {1.0f, 1.0f, 0.0f, 1.0f}, 1};

    explicit TimelinePage(int cameraSlots) : MenuPage(cameraSlots) {}

    void SetUpViewports() override;
    void CreateButtons() override;
    // Plays the song again from its beginning.
    virtual void Rewind();

    bool Init() override;
    void Release() override;
    void HandleInput() override;

    float GetSongFraction();
    void SeekSongFraction(float f);
    // Glyphs 0..9 are the digits, 10 the colon.
    void SetDigit(int readout, int position, int glyph);
    // Hundredths as MM:SS:cc, clamped to 0..60:00:00.
    void ShowTime(int readout, int hundredths);
    void CreateReadouts();
    void UpdateViewWindow();
    void DrawSwitchMarks();
    void UpdateReadouts();
    void RefreshPreviews();
    // Winds the song from fraction f by the milliseconds since the last step at speed times
    // real time (forward or back); the first call of a wind only starts its clock.
    void Wind(float f, bool forward, uint32_t& windStart, uint32_t& windLast, float speed);
    // The main view shows the camera the current scene's camera track puts in effect at the song's
    // position, and nothing of the scene where the track says none; before the track's first
    // pair it stays as it is.
    void ShowCameraInEffect();
    // The song's length in seconds (0 without a song).
    static float SongLength();
    // Whether the left button is held down on the button.
    static bool HeldDown(const ImageButton& button);
    // The engine's millisecond clock.
    static uint32_t NowMs();

    bool playedThisFrame = false;
    bool stoppedThisFrame = false;
    bool showPlayAndStop = true;
    bool editMode = false;
    bool playMode = false;
    ImageWidget readouts[kReadouts][kReadoutDigits];
    SliderWidget timeBar;
    SliderWidget zoomSlider;
    float zoom = 1.0f;
    float windowStart = 0.0f;
    float windowEnd = 1.0f;
    float songLength = 0.0f;
    bool showTimeline = true;
    bool zoomEnabled = false;
    bool barDraggable = false;
    bool showMarks = true;

protected:
    // The readouts and the time bar go under the screen's buttons.
    bool UpdateUnderButtons() override;
    // Play and stop show with a draggable time bar that has them.
    bool ButtonShown(int id) const override;
    // Play and stop act on the project.
    void OnButton(int id) override;
};

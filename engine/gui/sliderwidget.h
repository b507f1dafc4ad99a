// Slider: a track picture, a thumb dragged along it, optional step buttons at the ends and an
// optional caption printed on the thumb. The value is an integer between a minimum and a
// maximum. Screens call Update once per frame and read `value` and `changed`. The slider owns
// its four widgets and its caption; Release (and destruction) free them.
#pragma once

#include "engine/gui/imagewidget.h"

#include <string>

class SliderWidget {
public:
    bool Create(int left, int right, int top, int bottom, int layer, const char* trackPicture,
                const char* thumbPicture, const char* caption, float fraction, int minimum, int maximum,
                bool hasStepButtons);
    // Create, then the track narrowed to its middle third across the slider.
    bool CreateThin(int left, int right, int top, int bottom, int layer, const char* trackPicture,
                    const char* thumbPicture, const char* caption, float fraction, int minimum, int maximum,
                    bool hasStepButtons);
    void SetCaption(const char* text);
    void SetFraction(float t);
    double GetFraction() const;
    bool Update();
    void Release();

    ImageWidget thumb;
    ImageWidget track;
    ImageWidget stepUp;
    ImageWidget stepDown;
    std::string captionText;
    bool hasCaption = false;
    int captionX = 0;
    int captionY = 0;
    int captionSize = 0;
    int captionHeight = 0;
    uint8_t horizontal = 0;
    uint8_t dragging = 0;
    uint8_t changed = 0;
    uint8_t valid = 0;
    uint8_t captionLaidOut = 0;
    uint8_t outlineThumb = 0;
    int minimum = 0;
    int maximum = 0;
    int value = 0;
    uint8_t overTrack = 0;
    uint8_t overThumb = 0;
    uint8_t hasStepButtons = 0;

private:
    void LayOutCaption();
};

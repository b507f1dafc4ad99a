/*
 * Implements a scroll bar built from image widgets: a track, a thumb that moves along it, optional
 * step squares at both ends, and a caption printed on the thumb. Create lays out the parts; Update
 * runs once per frame, reads the engine's mouse, moves the thumb while it is dragged, turns the
 * thumb's centre into an integer value between minimum and maximum, and queues the thumb outline
 * and caption. SetFraction and GetFraction convert between that value and a 0..1 fraction, which
 * the step squares use to move by one hundredth. Release frees every part and marks the slider
 * invalid.
 */
#include "engine/gui/sliderwidget.h"

#include "engine/gui/ozmfont.h"
#include "engine/gui/ozmscene.h"
#include "engine/gui/ozmscreenqueue.h"
#include "engine/shell/ozmengine.h"

#include <algorithm>
#include <cmath>

bool SliderWidget::Create(int left, int right, int top, int bottom, int layer, const char* trackPicture,
                          const char* thumbPicture, const char* caption, float fraction, int min, int max,
                          bool stepButtons)
{
    // Releasing first means creating again over a live slider frees the earlier sprites.
    Release();
    const int w = right - left + 1;
    const int h = bottom - top + 1;
    // A square rectangle counts as vertical.
    horizontal = w > h;
    hasStepButtons = stepButtons;
    ozmWidgetRect trackRect{left, right, top, bottom};
    // Each step square is as long as the bar is thick: a horizontal bar 200 by 20 gets 20-wide
    // squares at both ends and a 160-wide track between them.
    if (stepButtons) {
        // The step squares have no picture of their own; they are places to press.
        if (horizontal) {
            stepDown.SetRect({left, left + h - 1, top, bottom}, layer, false, false, false);
            stepUp.SetRect({right - h + 1, right, top, bottom}, layer, false, false, false);
            trackRect.left += h;
            trackRect.right -= h;
        } else {
            stepDown.SetRect({left, right, top, top + w - 1}, layer, false, false, false);
            stepUp.SetRect({left, right, bottom - w + 1, bottom}, layer, false, false, false);
            trackRect.top += w;
            trackRect.bottom -= w;
        }
    }
    // On a failed load, valid stays 0 as Release left it.
    if (!track.LoadAt(trackPicture, trackRect, layer, false, false, false))
        return false;
    track.SetPriority(11);

    const int tw = trackRect.right - trackRect.left + 1;
    const int th = trackRect.bottom - trackRect.top + 1;
    // The thumb's length is fraction times the track's thickness, not its length: on a track 20
    // high, fraction 2.0 gives a horizontal thumb 40 wide. The rectangle starts one pixel inside
    // the track and ends one pixel short, so 40 by 20 becomes left+1..left+39 and top+1..top+19.
    const int thumbW = horizontal ? static_cast<int>(static_cast<float>(th) * fraction) : tw;
    const int thumbH = horizontal ? th : static_cast<int>(static_cast<float>(tw) * fraction);
    const ozmWidgetRect thumbRect{trackRect.left + 1, trackRect.left + 1 + thumbW - 2, trackRect.top + 1,
                                  trackRect.top + 1 + thumbH - 2};
    if (!thumb.LoadAt(thumbPicture, thumbRect, layer, false, false, false))
        return false;
    thumb.SetPriority(12);

    SetCaption(caption);
    minimum = min;
    maximum = max;
    // value starts at 0, not at min, and the thumb starts at the track's start.
    value = 0;
    dragging = changed = overTrack = overThumb = 0;
    valid = 1;
    return true;
}

bool SliderWidget::CreateThin(int left, int right, int top, int bottom, int layer, const char* trackPicture,
                              const char* thumbPicture, const char* caption, float fraction, int min, int max,
                              bool stepButtons)
{
    if (!Create(left, right, top, bottom, layer, trackPicture, thumbPicture, caption, fraction, min, max,
                stepButtons))
        return false;
    // Narrows the track to its middle third across the bar while the thumb keeps its size: a
    // horizontal track 21 high loses 7 rows at the top and 7 at the bottom.
    ozmWidgetRect r{track.left, track.right, track.top, track.bottom};
    if (horizontal) {
        const int third = (r.bottom - r.top + 1) / 3;
        r.top += third;
        r.bottom -= third;
    } else {
        const int third = (r.right - r.left + 1) / 3;
        r.left += third;
        r.right -= third;
    }
    track.SetRectKeepAlpha(r, false);
    return true;
}

void SliderWidget::SetCaption(const char* text)
{
    captionText.clear();
    hasCaption = text != nullptr;
    captionLaidOut = 0;
    if (text)
        captionText = text;
    LayOutCaption();
}

void SliderWidget::LayOutCaption()
{
    // Layout needs a current scene for its font, so Update calls this every frame until it
    // succeeds once.
    if (!hasCaption || captionLaidOut)
        return;
    const ozmScene* scene = ozmScene::Current();
    if (!scene)
        return;
    const int w = thumb.right - thumb.left;
    const int h = thumb.bottom - thumb.top;
    // The caption's width at size 16 sets the size at which the text fills the thumb less 4
    // pixels: with w 96 and a width of 46, the size is 92 / 46 * 16 = 32 and the height is min(h -
    // 4, 48). A width of 0 leaves the caption unplaced.
    const int tw = scene->font.TextWidth(captionText.c_str(), 16);
    if (tw == 0)
        return;
    // A caption wider than the thumb still gets a size the font can print.
    captionSize = std::max(1, static_cast<int>(static_cast<float>(w - 4) / static_cast<float>(tw) * 16.0f));
    captionHeight = std::min(h - 4, static_cast<int>(static_cast<float>(captionSize) * 1.5f));
    captionX = 2;
    // The caption sits 2 pixels from the thumb's left edge and is centred vertically on the thumb.
    captionY = (h - captionHeight) / 2;
    captionLaidOut = 1;
}

void SliderWidget::SetFraction(float t)
{
    t = t >= 1.0f ? 1.0f : t < 0.0f ? 0.0f : t;
    int ox, oy;
    ozmLayerOrigin(thumb.layer, ox, oy);
    const float thumbW = static_cast<float>(thumb.right - thumb.left + 1);
    const float thumbH = static_cast<float>(thumb.bottom - thumb.top + 1);
    // The thumb keeps its current centre on the axis it does not move along; both centres are in
    // screen pixels through the layer origin.
    float cx = static_cast<float>(ox + thumb.centreX);
    float cy = static_cast<float>(oy + thumb.centreY);
    if (horizontal) {
        const float trackW = static_cast<float>(track.right - track.left + 1);
        // t 0 puts the thumb's left edge at the track's left and t 1 puts its right edge at the
        // track's right: with a track 160 wide and a thumb 40 wide, t 0.5 puts the centre at
        // track.left + 60 + 20, plus the origin.
        cx = static_cast<float>(track.left) + (trackW - thumbW) * t + thumbW * 0.5f + static_cast<float>(ox);
    } else {
        const float trackH = static_cast<float>(track.bottom - track.top + 1);
        cy = static_cast<float>(track.top) + (trackH - thumbH) * t + thumbH * 0.5f + static_cast<float>(oy);
    }
    thumb.MoveToScreen(static_cast<int>(cx), static_cast<int>(cy), true);
    // The value counts from the minimum, as a drag sets it.
    value = static_cast<int>(static_cast<float>(maximum - minimum) * t) + minimum;
}

double SliderWidget::GetFraction() const
{
    // Equal limits would divide by zero, so the fraction is 0 in that case.
    if (maximum == minimum)
        return 0.0;
    return static_cast<double>(value - minimum) / static_cast<double>(maximum - minimum);
}

bool SliderWidget::Update()
{
    // Without both sprites, no input is handled and nothing is queued.
    if (!thumb.HasSprite() || !track.HasSprite())
        return true;
    ozmMouseState mouse;
    ozmViewport view;
    // Without an engine, the default-constructed mouse and viewport are used.
    if (gRenderEngine) {
        mouse = gRenderEngine->input.mouse;
        if (thumb.layer >= 0 && thumb.layer < kViewportCount)
            view = gRenderEngine->viewportSet.viewports[thumb.layer];
    }
    int ox, oy;
    ozmLayerOrigin(thumb.layer, ox, oy);
    // The border pixels of a widget do not count as inside.
    auto strictlyInside = [&](const ImageWidget& w) {
        const int l = ox + w.left, t = oy + w.top;
        return mouse.x > l && mouse.x < l + (w.right - w.left) && mouse.y > t &&
               mouse.y < t + (w.bottom - w.top);
    };
    overThumb = strictlyInside(thumb);
    overTrack = strictlyInside(track);

    // Presses and releases count only inside the thumb's layer viewport; outside it, dragging
    // keeps its last state.
    if (mouse.x >= view.x && mouse.x <= view.x + view.width - 1 && mouse.y >= view.y &&
        mouse.y <= view.y + view.height - 1) {
        if (mouse.leftPressed && (overTrack || overThumb))
            dragging = 1;
        if (mouse.leftHeld && dragging) {
            const int thumbSize = horizontal ? thumb.right - thumb.left : thumb.bottom - thumb.top;
            const int trackStart = horizontal ? ox + track.left : oy + track.top;
            const int trackSize = horizontal ? track.right - track.left : track.bottom - track.top;
            const int half = (thumbSize + 1) / 2;
            const int travel = trackSize - thumbSize;
            int centre = horizontal ? mouse.x : mouse.y;
            // With the track starting at 100, trackSize 159 and thumbSize 39, half is 20 and the
            // centre is held between 120 and 239.
            centre = std::max(trackStart + half, std::min(centre, trackStart + trackSize - half));
            if (horizontal)
                thumb.MoveToScreen(centre, oy + thumb.centreY, true);
            else
                thumb.MoveToScreen(ox + thumb.centreX, centre, true);
            const int start = trackStart + half;
            // The centre can move over the travel, one pixel less for a thumb of odd size (the
            // half is rounded up at both ends); measured over that span the track's end gives
            // the maximum. A thumb as long as the track cannot travel: the value stays at the
            // minimum.
            const int span = std::min(travel, trackSize - 2 * half);
            double t = 0.0;
            if (span > 0)
                t = static_cast<double>(std::clamp(centre, start, start + span) - start) / span;
            // Continuing that example with span min(120, 119) = 119: a centre of 180 gives t = 60
            // / 119 ≈ 0.504, which is value 50 for a range of 0..100.
            value = static_cast<int>(t * (maximum - minimum)) + minimum;
        } else if (!mouse.leftHeld) {
            dragging = 0;
        }
    }
    // changed is set on every frame of a drag, and the step presses below set it too.
    changed = dragging;

    if (hasStepButtons) {
        stepUp.Update(false);
        stepDown.Update(false);
        if (stepUp.pressed) {
            // Each press moves by one hundredth of the range, applied to the truncated value; with
            // min 0 and max 10, value 3 gives 0.31, so 3.1, so 3 again.
            SetFraction(static_cast<float>(GetFraction() + 0.01));
            changed = 1;
        }
        if (stepDown.pressed) {
            SetFraction(static_cast<float>(GetFraction() - 0.01));
            changed = 1;
        }
    }
    track.Update(false);
    thumb.Update(false);
    float sx, sy;
    // The outline covers the thumb's screen rectangle from its top-left corner.
    thumb.GetScreenPosition(false, sx, sy);
    const int x = static_cast<int>(sx), y = static_cast<int>(sy);
    if (outlineThumb)
        ozmQueueOutline(x, y, x + thumb.right - thumb.left, y + thumb.bottom - thumb.top, 1.0f, 1.0f, 1.0f,
                        1.0f);
    if (hasCaption) {
        LayOutCaption();
        // On the thumb whichever viewport prints it: texts are placed relative to that one.
        int vx, vy;
        // The viewport origin is subtracted because queued text is placed relative to the viewport
        // that is current when the text is printed.
        ozmCurrentViewportOrigin(vx, vy);
        if (captionLaidOut)
            ozmQueueText(ozmText2D(x + captionX - vx, y + captionY - vy, captionText.c_str(), 1.0f, 1.0f,
                                   1.0f, 1.0f, captionSize, captionHeight, 0));
    }
    return true;
}

void SliderWidget::Release()
{
    // Frees all four widgets and the caption; minimum, maximum and value keep their last settings.
    thumb.Release();
    track.Release();
    stepUp.Release();
    stepDown.Release();
    captionText.clear();
    hasCaption = false;
    captionLaidOut = 0;
    valid = 0;
}

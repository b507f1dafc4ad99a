/*
 * Drives the timeline screens from the project's transport. Init seeks the transport to 0, stops
 * playback and builds the time bar and three readouts from layout regions. Each frame,
 * UpdateUnderButtons advances the clock, poses the scene and points the main view's camera; on the
 * viewport-0 pass it also refreshes the readouts, bar and switch marks. HandleInput rotates the
 * camera previews and takes play, stop and zoom. The bar, its drag and the marks all map through
 * windowStart..windowEnd, a span of song fractions that zoom narrows.
 */
#include "app/pages/timelinepage.h"

#include "app/files/datapaths.h"
#include "app/project/videoproject.h"
#include "app/sound/musicplayer.h"
#include "engine/gui/ozmscreenqueue.h"
#include "engine/shell/ozmengine.h"

#include <cmath>

namespace {

const ozmLayoutColour kYellow{1.0f, 1.0f, 0.0f, 1.0f};
const ozmLayoutColour kGrey{0.75f, 0.75f, 0.75f, 1.0f};

constexpr int kBarRegion = 2;
constexpr int kFirstDigitRegion = 3;
constexpr int kZoomRegion = 0;
constexpr int kDigitCells = 11;
constexpr int kColonGlyph = 10;
constexpr float kMarkOverhang = 6.0f;
// Layouts with the full screen, the main view and five camera previews.
constexpr int kPreviewLayoutViewports = 7;
constexpr int kFirstPreview = 2;
constexpr int kPreviews = 5;
constexpr float kPreviewPeriod = 4.0f;

// Shared by every timeline screen for the life of the program.
int gPreviewCounter = 0;
float gPreviewCountdown = 0.0f;

ozmLayoutSliderParams SliderParams(const char* track, const char* thumb, float fraction, bool stepButtons)
{
    ozmLayoutSliderParams p;
    p.trackPicture = track;
    p.thumbPicture = thumb;
    p.caption = "";
    p.fraction = fraction;
    p.minimum = 0;
    p.maximum = 100000;
    p.hasStepButtons = stepButtons;
    return p;
}

void RefreshPreview(int index)
{
    ozmViewport& v = gRenderEngine->viewportSet.viewports[index];
    v.enabled = 1;
    v.capture = 1;
    v.showCapture = 0;
}

} // namespace

float TimelinePage::SongLength()
{
    return gVideoProject && gVideoProject->music ? gVideoProject->music->GetLength(1.0f) : 0.0f;
}

bool TimelinePage::HeldDown(const ImageButton& button)
{
    return gRenderEngine && button.hovered && gRenderEngine->input.mouse.leftHeld;
}

uint32_t TimelinePage::NowMs()
{
    return gRenderEngine ? gRenderEngine->GetTimer().currentTime : 0;
}

void TimelinePage::SetUpViewports()
{
    MenuPage::SetUpViewports();
    if (!LoadLayout(layoutName.c_str()))
        return;
    if (gRenderEngine)
        gRenderEngine->viewportSet.viewports[0].noClear = 1;
    CreateButtons();
    CreateLogos();
}

void TimelinePage::CreateButtons()
{
    MenuPage::CreateButtons();
    if (zoomEnabled)
        layout.CreateThinSlider(
            zoomSlider,
            SliderParams(datapaths::kZoomSliderPattern, datapaths::kZoomSliderCursor, 0.9f, false), kGrey,
            kZoomRegion, 0, 0);
}

void TimelinePage::Rewind()
{
    if (!gVideoProject)
        return;
    gVideoProject->ResetPlayback();
    gVideoProject->StartPlayback(0.0f);
}

float TimelinePage::GetSongFraction()
{
    return gVideoProject ? gVideoProject->GetSongFraction() : 0.0f;
}

// When song-driven, the music itself is moved; otherwise the transport seeks in seconds, so 0.5 of
// a 200 s song seeks to 100.
void TimelinePage::SeekSongFraction(float f)
{
    if (!gVideoProject)
        return;
    if (gVideoProject->transport.SongDriven()) {
        if (gVideoProject->music)
            gVideoProject->music->SeekCurrent(f);
    } else {
        gVideoProject->transport.Seek(f * SongLength());
    }
}

void TimelinePage::SetDigit(int readout, int position, int glyph)
{
    if (readout != 0 && readout != 1)
        readout = 2;
    if (position < 0 || position >= kReadoutDigits)
        return;
    // Each glyph shows the middle half of its 1/11-wide cell and the middle three quarters of its
    // height: glyph 3 spans u 3.25/11..3.75/11, about 0.295..0.341.
    const float cells = static_cast<float>(kDigitCells);
    readouts[readout][position].SetTexCoords((static_cast<float>(glyph) + 0.25f) / cells, 0.125f,
                                             (static_cast<float>(glyph) + 0.75f) / cells, 0.875f);
}

void TimelinePage::ShowTime(int readout, int hundredths)
{
    // Example: 12345 hundredths gives minutes 2, seconds 345 / 100 = 3 and rest 45, shown as
    // 02:03:45; the clamp keeps minutes at most 60, which fits two digits.
    const int t = hundredths < 0                       ? 0
                  : hundredths > kMaxReadoutHundredths ? kMaxReadoutHundredths
                                                       : hundredths;
    const int minutes = t / 6000;
    const int seconds = (t % 6000) / 100;
    const int rest = t % 100;
    const int glyphs[kReadoutDigits] = {minutes / 10, minutes % 10, kColonGlyph, seconds / 10,
                                        seconds % 10, kColonGlyph,  rest / 10,   rest % 10};
    for (int p = 0; p < kReadoutDigits; ++p)
        SetDigit(readout, p, glyphs[p]);
}

void TimelinePage::CreateReadouts()
{
    // Readout r takes regions 3 + 8r to 10 + 8r (readout 0 uses 3..10, readout 2 uses 19..26) and
    // starts at 00:00:00.
    for (int r = 0; r < kReadouts; ++r) {
        for (int p = 0; p < kReadoutDigits; ++p)
            layout.CreateImage(readouts[r][p], datapaths::kDigitStrip, kYellow,
                               kFirstDigitRegion + r * kReadoutDigits + p, 0, 0, 0);
        ShowTime(r, 0);
    }
    // Inverse of the zoom formula in HandleInput: zoom 1 sets the slider to 1.0 and zoom 10 sets
    // it to 0.
    zoomSlider.SetFraction((10.0f - zoom) / 9.0f);
}

// The window is 1/zoom of the song, centred on the play position and slid back inside 0..1 at full
// width. At zoom 4 and position 0.95, the centred 0.825..1.075 is cut to end at 1 and then starts
// at 0.75.
void TimelinePage::UpdateViewWindow()
{
    if (zoom == 1.0f) {
        windowStart = 0.0f;
        windowEnd = 1.0f;
        return;
    }
    const float width = 1.0f / zoom;
    windowStart = GetSongFraction() - width / 2.0f;
    if (windowStart < 0.0f)
        windowStart = 0.0f;
    windowEnd = windowStart + width;
    if (windowEnd > 1.0f)
        windowEnd = 1.0f;
    windowStart = windowEnd - width;
    if (windowStart < 0.0f)
        windowStart = 0.0f;
}

void TimelinePage::DrawSwitchMarks()
{
    if (!showMarks || !gVideoProject || !timeBar.track.HasSprite())
        return;
    const ozmWidgetRect bar{timeBar.track.left, timeBar.track.right, timeBar.track.top, timeBar.track.bottom};
    const float span = windowEnd - windowStart;
    if (span <= 0.0f)
        return;
    for (int32_t i = 0; i < gVideoProject->sceneCount; ++i) {
        const ozmColor colour = gVideoProject->GetSwitchMarkColour(i);
        const SelectTrack& track = gVideoProject->GetCameraTrack(i);
        for (int k = 0; k < track.Count(); ++k) {
            // Track times count millionths of the song, nudged by one, so they compare directly
            // with the window's fractions.
            const float t = static_cast<float>(track.Pair(k).time) * 0.000001f + 0.000001f;
            if (t < windowStart || t > windowEnd)
                continue;
            // Example: a bar from x 100 to 499 (400 pixels) with the window 0..1 puts a switch at
            // 0.5 at x 300.
            const int x =
                static_cast<int>((t - windowStart) / span * static_cast<float>(bar.right - bar.left + 1)) +
                bar.left;
            ozmLine2D line;
            line.x0 = line.x1 = x;
            line.y0 = bar.top - static_cast<int>(kMarkOverhang);
            line.y1 = bar.bottom + static_cast<int>(kMarkOverhang);
            line.r = colour.r;
            line.g = colour.g;
            line.b = colour.b;
            line.a = colour.a;
            ozmQueueLine2D(line);
        }
    }
}

void TimelinePage::UpdateReadouts()
{
    if (!gVideoProject)
        return;
    const float t = gVideoProject->transport.Hundredths();
    // Beyond the int range the readout shows its largest time anyway.
    const float clamped =
        t > static_cast<float>(kMaxReadoutHundredths) ? static_cast<float>(kMaxReadoutHundredths) : t;
    // Only readout 0 gets the live time, yet every digit of all three readouts is updated.
    ShowTime(0, static_cast<int>(clamped));
    for (auto& readout : readouts)
        for (ImageWidget& digit : readout)
            digit.Update(false);
    DrawSwitchMarks();
}

void TimelinePage::RefreshPreviews()
{
    // On seven-viewport layouts, the first call after entry refreshes all five previews and clears
    // entered. Later calls lower the shared countdown by one, and every fourth call refreshes the
    // next preview in turn. The order wraps from 6 to 2 and carries on where the last timeline
    // screen stopped.
    if (viewportCount != kPreviewLayoutViewports || !gRenderEngine)
        return;
    if (entered) {
        entered = 0;
        for (int v = kFirstPreview; v < kFirstPreview + kPreviews; ++v)
            RefreshPreview(v);
        return;
    }
    gPreviewCountdown -= 1.0f;
    if (gPreviewCountdown <= 0.0f) {
        gPreviewCounter = (gPreviewCounter + 1) % kPreviews;
        RefreshPreview(gPreviewCounter + kFirstPreview);
        gPreviewCountdown = kPreviewPeriod;
    }
}

void TimelinePage::ShowCameraInEffect()
{
    if (!gVideoProject || !gRenderEngine || viewport < 0 || viewport >= kViewportCount)
        return;
    const std::optional<int32_t> camera = Transport::CameraAt(gVideoProject->GetCurrentScene().cameraTrack,
                                                              Transport::TrackTime(GetSongFraction()));
    if (!camera)
        return;
    ozmViewport& main = gRenderEngine->viewportSet.viewports[viewport];
    // Camera -1 means none: the view skips 3D drawing and keeps its last camera.
    main.no3D = *camera == -1 ? 1 : 0;
    if (*camera != -1) {
        mainViewCamera = *camera;
        main.camera = *camera;
    }
}

void TimelinePage::Wind(float f, bool forward, uint32_t& windStart, uint32_t& windLast, float speed)
{
    const uint32_t now = NowMs();
    // A zero windStart means the wind has not begun, so the first call only stamps both clocks;
    // later calls restamp windStart to keep it nonzero.
    if (windStart == 0) {
        windStart = now;
        windLast = now;
        return;
    }
    windStart = now;
    const float length = SongLength();
    // Without a song there is nothing to wind through.
    if (length <= 0.0f) {
        windLast = now;
        return;
    }
    // Elapsed seconds over song length, times speed, give the step in song fractions: 50 ms on a
    // 200 s song at speed 4 is 0.05 / 200 * 4 = 0.001.
    const float step = static_cast<float>(now - windLast) * 0.001f / length * speed;
    // At the end it winds toward, no seek happens and windLast stays put, so the elapsed time
    // keeps growing across calls.
    if (forward && f < 1.0f) {
        const float to = f + step;
        SeekSongFraction(to > 1.0f ? 1.0f : to);
        windLast = now;
    } else if (!forward && f > 0.0f) {
        const float to = f - step;
        SeekSongFraction(to < 0.0f ? 0.0f : to);
        windLast = now;
    }
}

bool TimelinePage::Init()
{
    // Any earlier setting is cleared here, so a derived screen sets barDraggable after this Init.
    // The transport's scene switching and scene-track following copy the screen's modes.
    barDraggable = false;
    if (gVideoProject) {
        gVideoProject->transport.Seek(0.0);
        gVideoProject->transport.sceneSwitching = editMode;
        gVideoProject->transport.followSceneTrack = playMode;
    }
    if (!MenuPage::Init())
        return false;
    zoom = 1.0f;
    windowStart = 0.0f;
    windowEnd = 1.0f;
    layout.CreateSlider(timeBar, SliderParams(datapaths::kTimePattern, datapaths::kTimeScrub, 0.8f, true),
                        kYellow, kBarRegion, 0, 0);
    timeBar.dragging = 0;
    CreateReadouts();
    if (gVideoProject) {
        gVideoProject->StopPlayback();
        gVideoProject->SetAnimationTime(0.0f);
    }
    UpdateViewWindow();
    playedThisFrame = false;
    stoppedThisFrame = false;
    return true;
}

void TimelinePage::Release()
{
    MenuPage::Release();
    for (auto& readout : readouts)
        for (ImageWidget& digit : readout)
            digit.Release();
    timeBar.Release();
    zoomSlider.Release();
}

bool TimelinePage::UpdateUnderButtons()
{
    if (!gRenderEngine || !gVideoProject)
        return MenuPage::UpdateUnderButtons();
    VideoProject& project = *gVideoProject;
    ozmViewportSet& set = gRenderEngine->viewportSet;
    const int current = currentViewport;

    // The clock: the song's position, or without one real time, once a frame.
    Transport& transport = project.transport;
    float seconds = 0.0f, fraction = 0.0f;
    // When song-driven, the music's position poses the scene and the transport follows it.
    // Otherwise the transport advances by the frame delta only on the viewport-0 pass, so several
    // viewport passes per frame move time only once.
    if (transport.SongDriven() && project.music && project.music->GetPosition(seconds, fraction)) {
        project.SetAnimationTime(seconds);
        transport.FollowSong(seconds);
    } else {
        project.SetAnimationTime(transport.Advance(current == 0 ? gRenderEngine->GetTimer().delta : 0.0f));
    }

    // The main view follows the camera-select track.
    if (entered && viewport >= 0 && viewport < kViewportCount) {
        const std::optional<int32_t> camera = Transport::CameraAt(project.GetCurrentScene().cameraTrack,
                                                                  Transport::TrackTime(GetSongFraction()));
        // Unlike ShowCameraInEffect, a -1 entry is ignored here and the view keeps its camera.
        if (camera && *camera != -1) {
            mainViewCamera = *camera;
            set.viewports[viewport].camera = mainViewCamera;
        }
    }

    if (!MenuPage::UpdateUnderButtons())
        return false;

    if (current == 0 && showTimeline) {
        UpdateReadouts();
        timeBar.Update();
        if (barDraggable) {
            if (timeBar.dragging) {
                // The drag is a fraction of the window, not of the song: in the window 0.25..0.5,
                // a drag to 0.5 seeks to 0.375. Dragging also stops playback.
                float f = static_cast<float>(timeBar.GetFraction());
                if (f > kMaxDragFraction)
                    f = kMaxDragFraction;
                SeekSongFraction(windowStart + (windowEnd - windowStart) * f);
                project.StopPlayback();
            }
            if (zoomEnabled)
                zoomSlider.Update();
        }
        // The window moves only once the play position leaves it. The thumb then shows the
        // position within the window, so 0.3125 in 0.25..0.5 puts it at 0.25.
        const float f = GetSongFraction();
        if (f < windowStart || f > windowEnd)
            UpdateViewWindow();
        if (windowEnd > windowStart)
            timeBar.SetFraction((f - windowStart) / (windowEnd - windowStart));
    }
    if (current >= 2)
        project.Render(nullptr, nullptr);
    return true;
}

void TimelinePage::HandleInput()
{
    MenuPage::HandleInput();
    RefreshPreviews();
    // The flags are cleared before the clicks are taken, so they report only this frame's play or
    // stop.
    playedThisFrame = false;
    stoppedThisFrame = false;
    if (!showTimeline || !barDraggable || !gVideoProject)
        return;
    for (const int id : {kTimelinePlay, kTimelineStop})
        if (pageButtons[id].TakeClick())
            OnButton(id);
    if (zoomEnabled && zoomSlider.dragging) {
        // Slider fraction 0 gives zoom 10 (a tenth of the song visible), and fraction 1 gives zoom
        // 1 (all of it).
        zoom = 10.0f - 9.0f * static_cast<float>(zoomSlider.GetFraction());
        UpdateViewWindow();
    }
}

bool TimelinePage::ButtonShown(int id) const
{
    if (id == kTimelinePlay || id == kTimelineStop)
        return showTimeline && barDraggable && showPlayAndStop;
    return true;
}

void TimelinePage::OnButton(int id)
{
    if (id == kTimelinePlay && gVideoProject) {
        gVideoProject->StartPlayback(0.0f);
        playedThisFrame = true;
    }
    if (id == kTimelineStop && gVideoProject) {
        gVideoProject->StopPlayback();
        stoppedThisFrame = true;
    }
}

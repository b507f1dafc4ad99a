#include "app/pages/playvideopage.h"

#include "app/makerapp.h"
#include "app/project/videoproject.h"
#include "engine/shell/ozmengine.h"

#include <cstdio>

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kCyan{0.5f, 1.0f, 1.0f, 1.0f};
const ozmLayoutColour kYellow{1.0f, 1.0f, 0.0f, 1.0f};
const ozmLayoutColour kWhite{1.0f, 1.0f, 1.0f, 1.0f};

constexpr const char* kLayoutName = "playvideo";
constexpr const char* kBackground = "menus/PlayVideo.bmp";
constexpr const char* kSlotBadgePattern = "buttons/y_save%d/2.bmp";
constexpr const char* kEscapeHint = "icons/misc/y_pressESC.bmp";
constexpr int kFirstSlot = 1;
constexpr int kLastSlot = 7;

// The screen's own buttons: "y_play" and "y_stop" are the timeline's play and stop.
constexpr int kRewindRegion = 0, kStopRegion = 1, kPlayRegion = 2, kForwardRegion = 3, kFullScreenRegion = 4;
constexpr int kSmallExportRegion = 1, kSlotBadgeRegion = 0, kHintRegion = 0, kMainViewRegion = 0;

} // namespace

PlayVideoPage::PlayVideoPage(int cameraSlots) : TimelinePage(cameraSlots)
{
    layoutName = kLayoutName;
    backgroundName = kBackground;
    screenCameraSlots = 0;
    showMarks = false;
    songLength = 0.0f;
}

bool PlayVideoPage::Init()
{
    editMode = false;
    playMode = false;
    if (!TimelinePage::Init())
        return false;
    windStart = windLast = 0;
    fullScreen = false;
    started = false;
    if (gVideoProject)
        gVideoProject->LoadSong();
    loadSongOnEntry = 1;
    showPlayAndStop = false;
    showTimeline = false;
    zoomEnabled = false;
    barDraggable = false;
    if (gRenderEngine && viewport >= 0 && viewport < kViewportCount)
        gRenderEngine->viewportSet.viewports[viewport].camera = 0;
    HandleInput();
    UpdateAllCameras();
    if (gVideoProject) {
        gVideoProject->ApplyScenePreset();
        gVideoProject->playing = true;
    }
    songLength = SongLength();
    return true;
}

void PlayVideoPage::Release()
{
    TimelinePage::Release();
    for (ImageButton& button : pageButtons)
        button.Release();
    slotBadge.Release();
    escapeHint.Release();
}

void PlayVideoPage::SetUpViewports()
{
    TimelinePage::SetUpViewports();
    LoadLayout(layoutName.c_str());
}

void PlayVideoPage::CreateButtons()
{
    layout.CreateButton(pageButtons[kRewind], "y_rewind", kGrey, kRewindRegion, 0, 0, 0);
    layout.CreateButton(stopButton, "y_stop", kGrey, kStopRegion, 0, 0, 0);
    layout.CreateButton(playButton, "y_play", kGrey, kPlayRegion, 0, 0, 0);
    layout.CreateButton(pageButtons[kFastForward], "y_fastforward", kGrey, kForwardRegion, 0, 0, 0);
    if (fullScreenButtonShown)
        layout.CreateButton(pageButtons[kFullScreen], "y_fullscreen", kGrey, kFullScreenRegion, 0, 0, 0);
    layout.CreateButton(pageButtons[kSmallExport], "y_smallexport", kCyan, kSmallExportRegion, 0, 0, 0);
    layout.CreateButton(pageButtons[kBack], "y_back", kGrey, backButtonRegion, 0, 0, 0);
    const int slot = gVideoProject ? gVideoProject->takeSlot : 0;
    if (slot >= kFirstSlot && slot <= kLastSlot) {
        char badge[64];
        std::snprintf(badge, sizeof badge, kSlotBadgePattern, slot);
        layout.CreateImage(slotBadge, badge, kCyan, kSlotBadgeRegion, 0, 0, 0);
    }
    layout.CreateImage(escapeHint, kEscapeHint, kYellow, kHintRegion, 0, 0, 0);
}

bool PlayVideoPage::Update()
{
    if (!TimelinePage::Update())
        return false;
    if (fullScreen) {
        // Over the full-screen view, which is drawn after the screen's own viewport.
        if (currentViewport == viewport && NowMs() - hintTime < kHintMs)
            escapeHint.Update(false);
        return true;
    }
    if (currentViewport != 0)
        return true;
    if (fullScreenButtonShown)
        pageButtons[kFullScreen].Update(true);
    pageButtons[kBack].Update(true);
    playButton.Update(true);
    stopButton.Update(true);
    pageButtons[kRewind].Update(true);
    pageButtons[kFastForward].Update(true);
    pageButtons[kSmallExport].Update(true);
    slotBadge.Update(false);
    return true;
}

void PlayVideoPage::OnEscape()
{
    if (fullScreen) {
        SetNormalView();
        fullScreen = false;
        return;
    }
    Follow(kEscapeKey);
    if (gVideoProject)
        gVideoProject->StopSong();
}

void PlayVideoPage::SetMainView(int x, int y, int width, int height)
{
    if (!gRenderEngine || viewport < 0 || viewport >= kViewportCount)
        return;
    ozmViewport& v = gRenderEngine->viewportSet.viewports[viewport];
    const int camera = v.camera;
    v = ozmViewport{};
    v.x = x;
    v.y = y;
    v.width = width;
    v.height = height;
    v.camera = camera;
    v.clearColour = 0;
    v.enabled = 1;
    v.order = 10;
}

void PlayVideoPage::SetFullScreenView()
{
    // The whole back buffer (the view's width and height count its last pixel in as well).
    if (gRenderEngine)
        SetMainView(0, 0, gRenderEngine->backBufferWidth, gRenderEngine->backBufferHeight);
}

void PlayVideoPage::SetNormalView()
{
    if (const ozmLayoutRect* r = layout.GetRect(kWhite, kMainViewRegion))
        SetMainView(r->left, r->top, r->right - r->left + 1, r->bottom - r->top + 1);
}

void PlayVideoPage::StartFromTheTop(float f)
{
    if (f <= 0.0f) {
        gVideoProject->ResetPlayback();
        gVideoProject->PlaySong();
    }
    gVideoProject->StartPlayback(0.0f);
    started = true;
}

void PlayVideoPage::HandleInput()
{
    TimelinePage::HandleInput();
    if (!gVideoProject || !gRenderEngine || finished)
        return;
    VideoProject& project = *gVideoProject;
    const float f = GetSongFraction();

    // The main view follows the camera-select track.
    if (viewport >= 0 && viewport < kViewportCount) {
        const SelectTrack& track = project.GetCurrentScene().cameraTrack;
        const int k = track.FindAtOrBefore(static_cast<int32_t>(f * 1000000.0f));
        if (k >= 0) {
            ozmViewport& main = gRenderEngine->viewportSet.viewports[viewport];
            const int c = track.Pair(k).value;
            main.no3D = c == -1 ? 1 : 0;
            if (c != -1) {
                mainViewCamera = c;
                main.camera = c;
            }
        }
    }

    if (f >= 1.0f) {
        if (fullScreen) {
            SetNormalView();
            fullScreen = false;
        }
        windStart = 0;
        project.ResetPlayback();
        project.PlaySong();
        project.StartPlayback(0.0f);
        project.StopPlayback();
        started = false;
        return;
    }
    if (pageButtons[kSmallExport].TakeClick()) {
        Follow(kSmallExport);
        return;
    }
    if (playButton.TakeClick()) {
        StartFromTheTop(f);
        return;
    }
    if (stopButton.TakeClick()) {
        project.StopPlayback();
        started = false;
        return;
    }
    if (fullScreenButtonShown && pageButtons[kFullScreen].TakeClick()) {
        SetFullScreenView();
        fullScreen = true;
        hintTime = NowMs();
        if (!started)
            StartFromTheTop(f);
        return;
    }
    if (HeldDown(pageButtons[kFastForward]) || HeldDown(pageButtons[kRewind])) {
        Wind(f, HeldDown(pageButtons[kFastForward]), windStart, windLast, windSpeed);
        return;
    }
    if (pageButtons[kBack].TakeClick()) {
        Follow(kBack);
        return;
    }
    const ozmMouseState& mouse = gRenderEngine->input.mouse;
    if (mouse.x != lastMouseX || mouse.y != lastMouseY) {
        hintTime = NowMs();
        lastMouseX = mouse.x;
        lastMouseY = mouse.y;
    }
    windStart = windLast = 0;
}

/*
 * Drives the play screen. Init clears the play state, loads the song, points the main view at
 * camera 0 and applies the scene preset. Each frame HandleInput reads the song fraction, rewinds
 * and pauses at the end, takes button clicks, winds while a wind button is held and tracks mouse
 * movement for the Escape hint. OnButton and OnEscape start or stop playback, switch the main view
 * between the layout's rectangle and the whole back buffer, or leave through the flow table.
 * Update draws the slot badge in the back-buffer viewport, or only the hint while full screen.
 */
#include "app/pages/playvideopage.h"

#include "app/files/datapaths.h"
#include "app/pages/camefrom.h"
#include "app/pages/pagehost.h"
#include "app/project/videoproject.h"
#include "engine/shell/ozmengine.h"

#include <cstdio>

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kCyan{0.5f, 1.0f, 1.0f, 1.0f};
const ozmLayoutColour kYellow{1.0f, 1.0f, 0.0f, 1.0f};
// The layout colour of the main-view rectangle that SetNormalView reads.
const ozmLayoutColour kWhite{1.0f, 1.0f, 1.0f, 1.0f};

constexpr const char* kLayoutName = "playvideo";
// Only save slots 1 to 7 get a badge in CreateButtons; any other slot shows none.
constexpr int kFirstSlot = 1;
constexpr int kLastSlot = 7;

// Each picture uses the first rectangle of its own colour in the layout.
constexpr int kSlotBadgeRegion = 0, kHintRegion = 0, kMainViewRegion = 0;

using Page = PlayVideoPage;
// In the order they are drawn.
const PageButton kButtons[] = {
    {Page::kFullScreen, "y_fullscreen", kGrey, 4},
    {Page::kBack, "y_back", kGrey, 5},
    {Page::kPlay, "y_play", kGrey, 2},
    {Page::kStop, "y_stop", kGrey, 1},
    {Page::kRewind, "y_rewind", kGrey, 0},
    {Page::kFastForward, "y_fastforward", kGrey, 3},
    {Page::kSmallExport, "y_smallexport", kCyan, 1},
};

} // namespace

// No camera previews on this screen; the button table is set here, before any layout creates the
// buttons.
PlayVideoPage::PlayVideoPage(int cameraSlots) : TimelinePage(cameraSlots)
{
    layoutName = kLayoutName;
    backgroundName = datapaths::kPlayVideoBackground;
    screenCameraSlots = 0;
    showMarks = false;
    songLength = 0.0f;
    SetButtonTable(kButtons);
}

bool PlayVideoPage::Init()
{
    editMode = false;
    playMode = false;
    // Both modes are cleared before the base Init runs.
    if (!TimelinePage::Init())
        return false;
    windStart = windLast = 0;
    fullScreen = false;
    started = false;
    if (gVideoProject)
        gVideoProject->LoadSong();
    // The song is loaded here as well as on entry.
    loadSongOnEntry = 1;
    showPlayAndStop = false;
    showTimeline = false;
    zoomEnabled = false;
    barDraggable = false;
    // The main view starts on camera 0 before the first input pass picks the camera in effect.
    if (gRenderEngine && viewport >= 0 && viewport < kViewportCount)
        gRenderEngine->viewportSet.viewports[viewport].camera = 0;
    HandleInput();
    UpdateAllCameras();
    if (gVideoProject) {
        gVideoProject->ApplyScenePreset();
        gVideoProject->transport.followSceneTrack = true;
    }
    // Read after the scene preset is applied.
    songLength = SongLength();
    return true;
}

void PlayVideoPage::Release()
{
    TimelinePage::Release();
    slotBadge.Release();
    escapeHint.Release();
}

void PlayVideoPage::SetUpViewports()
{
    TimelinePage::SetUpViewports();
    // The base sets up its viewports first, then the layout rectangles are loaded over them.
    LoadLayout(layoutName.c_str());
}

// No camera select buttons here.
void PlayVideoPage::CreateButtons()
{
    CreatePageButtons();
    const int slot = gVideoProject ? gVideoProject->takeSlot : 0;
    // The badge name comes from the slot number through the pattern; a slot outside 1..7 makes no
    // badge.
    if (slot >= kFirstSlot && slot <= kLastSlot) {
        char badge[64];
        std::snprintf(badge, sizeof badge, datapaths::kSaveSlotBadgePattern, slot);
        layout.CreateImage(slotBadge, badge, kCyan, kSlotBadgeRegion, 0, 0, 0);
    }
    layout.CreateImage(escapeHint, datapaths::kEscapeHint, kYellow, kHintRegion, 0, 0, 0);
}

bool PlayVideoPage::Update()
{
    if (!TimelinePage::Update())
        return false;
    // While full screen only the hint is drawn, over the main view, and only within kHintMs of
    // hintTime: with hintTime 10000 it shows until NowMs reaches 15000.
    if (fullScreen) {
        // Over the full-screen view, which is drawn after the screen's own viewport.
        if (currentViewport == viewport && NowMs() - hintTime < kHintMs)
            escapeHint.Update(false);
        return true;
    }
    if (currentViewport != 0)
        return true;
    // The badge is drawn only in the back-buffer viewport.
    slotBadge.Update(false);
    return true;
}

bool PlayVideoPage::ButtonMade(int id) const
{
    // The full-screen button is made only while fullScreenButtonShown is set; every other button
    // always is.
    return id != kFullScreen || fullScreenButtonShown;
}

bool PlayVideoPage::ButtonShown(int id) const
{
    // Hiding the buttons in full screen also stops their clicks being taken.
    return !fullScreen && ButtonMade(id);
}

void PlayVideoPage::OnButton(int id)
{
    switch (id) {
    case kPlay:
        StartFromTheTop(inputFraction);
        return;
    case kStop:
        gVideoProject->StopPlayback();
        started = false;
        return;
    case kFullScreen:
        SetFullScreenView();
        fullScreen = true;
        // ChangeAt asks for a redraw when the hint's time ends, so a still screen removes it.
        hintTime = NowMs();
        ChangeAt(hintTime + kHintMs);
        // Playback starts when full screen is chosen before Play was pressed.
        if (!started)
            StartFromTheTop(inputFraction);
        return;
    case kSmallExport:
    case kBack:
        Follow(id);
        return;
    default:
        TimelinePage::OnButton(id);
    }
}

void PlayVideoPage::OnEscape()
{
    // In full screen Escape only returns to the normal view; otherwise it leaves by the flow table
    // and stops the song.
    if (fullScreen) {
        SetNormalView();
        fullScreen = false;
        return;
    }
    Follow(kEscapeKey);
    if (gVideoProject)
        gVideoProject->StopSong();
}

// Resets every viewport field to its default except the camera, which is kept across the change.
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

// Layout rectangles include their right and bottom pixels: left 10 and right 409 give a width of
// 400.
void PlayVideoPage::SetNormalView()
{
    if (const ozmLayoutRect* r = layout.GetRect(kWhite, kMainViewRegion))
        SetMainView(r->left, r->top, r->right - r->left + 1, r->bottom - r->top + 1);
}

void PlayVideoPage::StartFromTheTop(float f)
{
    // Only at the start of the song (fraction 0 or less) is playback reset and the song played;
    // otherwise only StartPlayback is called.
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

    ShowCameraInEffect();

    // At the end the view returns to normal, playback is reset and started at 0, then stopped, so
    // the take waits at its start, paused.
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
    // Kept for Play and full screen, which start from this position.
    inputFraction = f;
    int clicked = -1;
    // The wind buttons act while held, not on a click.
    if (TakeButtonClick(&clicked) && clicked != kRewind && clicked != kFastForward)
        return;
    // Winding goes on every frame while the button is held; windStart and windLast carry the
    // wind's state between frames.
    if (HeldDown(pageButtons[kFastForward]) || HeldDown(pageButtons[kRewind])) {
        Wind(f, HeldDown(pageButtons[kFastForward]), windStart, windLast, windSpeed);
        return;
    }
    const ozmMouseState& mouse = gRenderEngine->input.mouse;
    // Any mouse movement restarts the hint's five seconds; in full screen a redraw is asked for
    // when they end.
    if (mouse.x != lastMouseX || mouse.y != lastMouseY) {
        hintTime = NowMs();
        if (fullScreen)
            ChangeAt(hintTime + kHintMs);
        lastMouseX = mouse.x;
        lastMouseY = mouse.y;
    }
    // Cleared whenever no wind button is held, so the next hold starts a new wind.
    windStart = windLast = 0;
}

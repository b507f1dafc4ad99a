/*
 * Builds the recording screen on TimelinePage: the constructor fixes the button table and layout,
 * and Init enables the camera controls, loads the song and points the main viewport at camera 0.
 * Each frame HandleInput records the song position, lets held wind buttons or a time-bar drag take
 * over, writes camera choices into the current scene's camera track, and FollowCameraTrack points
 * the main view at the camera the track gives. OnButton turns transport buttons into project
 * calls. Recording state lives in the project's transport and is ended on every path that leaves
 * the take.
 */
#include "app/pages/editvideopage.h"

#include "app/files/datapaths.h"
#include "app/pages/pagehost.h"
#include "app/project/videoproject.h"
#include "engine/gui/ozmscreenqueue.h"
#include "engine/shell/ozmengine.h"

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kCyan{0.5f, 1.0f, 1.0f, 1.0f};
const ozmLayoutColour kWhite{1.0f, 1.0f, 1.0f, 1.0f};

using Page = EditVideoPage;
// Erase all is the only button on the cyan key colour; every other button is on the grey key.
const PageButton kButtons[] = {
    {Page::kScene1, "y_scene1", kGrey, 0},     {Page::kScene2, "y_scene2", kGrey, 1},
    {Page::kScene3, "y_scene3", kGrey, 2},     {Page::kScene4, "y_scene4", kGrey, 3},
    {Page::kEraseAll, "y_eraseall", kCyan, 0}, {Page::kRewind, "y_rewind", kGrey, 5},
    {Page::kPlay, "y_play", kGrey, 6},         {Page::kRecord, "y_rec", kGrey, 7},
    {Page::kStop, "y_stop", kGrey, 8},         {Page::kFastForward, "y_fastforward", kGrey, 9},
    {Page::kBack, "y_back", kGrey, 10},        {Page::kSave, "y_save", kGrey, 11},
};
constexpr const char* kLayoutName = "dl_EditVideo";
constexpr int kCameraPreviews = 5;

const ozmColor kRecordingFrame(1.0f, 0.25f, 0.25f, 1.0f);
const ozmColor kChosenFrame(1.0f, 1.0f, 1.0f, 1.0f);
} // namespace

EditVideoPage::EditVideoPage(int cameraSlots) : TimelinePage(cameraSlots)
{
    layoutName = kLayoutName;
    backgroundName = datapaths::kEditVideoBackground;
    screenCameraSlots = kCameraPreviews;
    SetButtonTable(kButtons);
}

bool EditVideoPage::Init()
{
    // All four camera mode buttons are enabled before the base Init runs.
    for (int b = kMoveButton; b <= kResetButton; ++b)
        enabled[b] = 1;
    editMode = true;
    playMode = true;
    if (!TimelinePage::Init())
        return false;
    windStart = windLast = 0;
    lastTrackCamera = -1;
    chosenCamera = 0;
    barDraggable = true;
    showTimeline = true;
    zoomEnabled = false;
    drawButtons = 1;
    showHighlight = 0;
    if (gVideoProject)
        gVideoProject->LoadSong();
    loadSongOnEntry = 0;
    recordPendingOverwrite = false;
    // The main viewport starts on camera 0, but only for a viewport index in range.
    if (gRenderEngine && viewport >= 0 && viewport < kViewportCount)
        gRenderEngine->viewportSet.viewports[viewport].camera = 0;
    // One input pass and camera update run before the first frame; the scene preset is then
    // applied and the song length cached.
    HandleInput();
    UpdateAllCameras();
    if (gVideoProject)
        gVideoProject->ApplyScenePreset();
    songLength = SongLength();
    return true;
}

void EditVideoPage::Release()
{
    TimelinePage::Release();
    if (gVideoProject)
        gVideoProject->transport.EndRecording();
}

void EditVideoPage::SetUpViewports()
{
    TimelinePage::SetUpViewports();
    // The select buttons again, this time over their previews in the screen's own layer.
    buttonsInOwnLayer = 0;
    if (!LoadLayout(layoutName.c_str()))
        return;
    CreateButtons();
    CreateLogos();
}

void EditVideoPage::CreateButtons()
{
    MenuPage::CreateButtons();
    // Scene 1 starts marked as selected until UpdateUnderButtons tracks the project's scene.
    pageButtons[kScene1].selected = 1;
    // Buttons made afresh (on entry, or after the display was reset) start a take unrecorded.
    if (gVideoProject)
        gVideoProject->transport.EndRecording();
}

bool EditVideoPage::ButtonMade(int id) const
{
    // Every button after kScene4 is always made, while the scene buttons exist only while the
    // transport is switching scenes.
    return id > kScene4 || (gVideoProject && gVideoProject->transport.sceneSwitching);
}

bool EditVideoPage::ButtonShown(int id) const
{
    return ButtonMade(id);
}

bool EditVideoPage::UpdateUnderButtons()
{
    const bool result = TimelinePage::UpdateUnderButtons();
    // The scene and record highlights are refreshed only on the pass for viewport 0.
    if (currentViewport != 0)
        return result;
    if (gVideoProject && gVideoProject->transport.sceneSwitching)
        for (int b = kScene1; b <= kScene4; ++b)
            pageButtons[b].selected = gVideoProject->currentScene == b ? 1 : 0;
    pageButtons[kRecord].selected = Recording() ? 1 : 0;
    return result;
}

bool EditVideoPage::RenderViewport(const ozmViewport& view)
{
    // The frame around the chosen camera's view goes with the full-screen viewport's lines.
    if (currentViewport == 0)
        if (const ozmLayoutRect* r = layout.GetRect(kWhite, chosenCamera + 1)) {
            const ozmColor& c = Recording() ? kRecordingFrame : kChosenFrame;
            ozmQueueOutline(r->left - 1, r->top - 1, r->right + 1, r->bottom + 1, c.r, c.g, c.b, c.a);
        }
    return TimelinePage::RenderViewport(view);
}

void EditVideoPage::OnButton(int b)
{
    VideoProject& project = *gVideoProject;
    // The song position used here is the one stored by the latest HandleInput pass.
    const float f = inputFraction;
    switch (b) {
    case kSave:
    case kBack:
        Follow(b);
        return;
    case kEraseAll:
        EraseAll();
        return;
    case kPlay:
        project.StartPlayback(0.0f);
        return;
    case kRecord:
        // A camera switch after the position makes HandleInput overwrite later entries with the
        // main camera as the song passes them.
        if (HasMaterialAfter())
            recordPendingOverwrite = true;
        project.transport.StartRecording();
        // The chosen camera is written at the position where recording starts.
        project.GetCurrentScene().cameraTrack.InsertExact(Transport::TrackTime(f), chosenCamera);
        project.StartPlayback(0.0f);
        return;
    case kStop:
        StopRecording();
        project.StopPlayback();
        return;
    case kScene1:
    case kScene2:
    case kScene3:
    case kScene4:
        project.SwitchScene(b, Transport::TrackTime(f));
        return;
    default:
        TimelinePage::OnButton(b);
    }
}

void EditVideoPage::OnEscape()
{
    Follow(kEscapeKey);
    if (gVideoProject)
        gVideoProject->StopSong();
}

bool EditVideoPage::HasMaterialAfter()
{
    if (!gVideoProject)
        return false;
    const SelectTrack& track = gVideoProject->GetCurrentScene().cameraTrack;
    // True only when the track's last switch lies after the current position; an empty track gives
    // false.
    return track.Count() > 0 && Transport::TrackTime(GetSongFraction()) < track.Pair(track.Count() - 1).time;
}

bool EditVideoPage::Recording() const
{
    return gVideoProject && gVideoProject->transport.Recording();
}

void EditVideoPage::StopRecording()
{
    if (gVideoProject)
        gVideoProject->transport.EndRecording();
    recordPendingOverwrite = false;
}

void EditVideoPage::EraseAll()
{
    VideoProject& project = *gVideoProject;
    // Erasing clears each scene's camera track and the scene track, then ends recording, stops
    // playback and seeks to the start.
    for (int32_t i = 0; i < project.sceneCount; ++i)
        project.GetCameraTrack(i).Reset();
    project.sceneTrack.Reset();
    StopRecording();
    project.StopPlayback();
    SeekSongFraction(0.0f);
}

void EditVideoPage::FollowCameraTrack(int32_t t)
{
    const std::optional<int32_t> camera =
        Transport::CameraAt(gVideoProject->GetCurrentScene().cameraTrack, t);
    // When the track gives no camera at t, the main view is left as it is.
    if (!camera || viewport < 0 || viewport >= kViewportCount)
        return;
    ozmViewport& main = gRenderEngine->viewportSet.viewports[viewport];
    const int c = *camera;
    // A track value of -1 turns off 3D for the main view and keeps mainViewCamera unchanged.
    if (c == -1) {
        main.no3D = 1;
    } else {
        main.no3D = 0;
        // Outside recording, the user's choice holds until the track changes: if the track gives 2
        // on two passes and the user picks 3, the view shows 3 until the track moves to another
        // camera.
        if (Recording())
            mainViewCamera = c;
        else
            mainViewCamera = c == lastTrackCamera ? chosenCamera : c;
    }
    main.camera = mainViewCamera;
    lastTrackCamera = c;
}

void EditVideoPage::HandleInput()
{
    TimelinePage::HandleInput();
    if (!gVideoProject || !gRenderEngine)
        return;
    VideoProject& project = *gVideoProject;
    const float f = GetSongFraction();

    inputFraction = f;
    int clicked = -1;
    // The wind buttons act while held, not on a click.
    if (TakeButtonClick(&clicked) && clicked != kRewind && clicked != kFastForward)
        return;
    // Winding ends recording and passes Wind whether the motion is forward, along with the shared
    // start and last timers.
    if (HeldDown(pageButtons[kFastForward]) || HeldDown(pageButtons[kRewind])) {
        StopRecording();
        Wind(f, HeldDown(pageButtons[kFastForward]), windStart, windLast, windSpeed);
        return;
    }
    // Dragging the time bar stops as Stop does.
    if (timeBar.dragging) {
        OnButton(kStop);
        return;
    }
    const int32_t t = Transport::TrackTime(f);
    SelectTrack& cameras = project.GetCurrentScene().cameraTrack;
    // While overwriting, every pass writes the main camera at the current track time.
    if (recordPendingOverwrite && mainViewCamera != -1)
        cameras.SetValueAt(t, mainViewCamera);
    if (mainViewCamera >= 0)
        chosenCamera = mainViewCamera;
    const ozmMouseState& mouse = gRenderEngine->input.mouse;
    // Viewports from 2 onward are the camera previews, and preview v stands for camera v-2 and
    // menu button v-2; the first clicked preview wins.
    for (int v = 2; v < viewportCount && v - 2 < kMenuButtons; ++v) {
        if (!(mouse.leftPressed && buttons[v - 2].hovered))
            continue;
        if (Recording())
            cameras.InsertExact(t, v - 2);
        chosenCamera = v - 2;
        break;
    }
    FollowCameraTrack(t);
    // The wind timers are cleared on every pass that does not wind.
    windStart = windLast = 0;
}

#include "app/pages/editvideopage.h"

#include "app/makerapp.h"
#include "app/project/videoproject.h"
#include "engine/gui/ozmscreenqueue.h"
#include "engine/shell/ozmengine.h"

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kCyan{0.5f, 1.0f, 1.0f, 1.0f};
const ozmLayoutColour kWhite{1.0f, 1.0f, 1.0f, 1.0f};

struct ButtonPlace {
    const char* name;
    const ozmLayoutColour* colour;
    int region;
};

// In the order of EditVideoPage::Button.
constexpr ButtonPlace kButtons[EditVideoPage::kButtonCount] = {
    {"y_scene1", &kGrey, 0},   {"y_scene2", &kGrey, 1},      {"y_scene3", &kGrey, 2}, {"y_scene4", &kGrey, 3},
    {"y_eraseall", &kCyan, 0}, {"y_rewind", &kGrey, 5},      {"y_play", &kGrey, 6},   {"y_rec", &kGrey, 7},
    {"y_stop", &kGrey, 8},     {"y_fastforward", &kGrey, 9}, {"y_back", &kGrey, 10},  {"y_save", &kGrey, 11},
};
constexpr const char* kLayoutName = "dl_EditVideo";
constexpr const char* kBackground = "menus/d_EditVideo_F1-F4.bmp";
constexpr int kCameraPreviews = 5;

const ozmColor kRecordingFrame(1.0f, 0.25f, 0.25f, 1.0f);
const ozmColor kChosenFrame(1.0f, 1.0f, 1.0f, 1.0f);

int32_t TrackTime(float fraction)
{
    return static_cast<int32_t>(fraction * 1000000.0f);
}

} // namespace

EditVideoPage::EditVideoPage(int cameraSlots) : TimelinePage(cameraSlots)
{
    layoutName = kLayoutName;
    backgroundName = kBackground;
    screenCameraSlots = kCameraPreviews;
}

bool EditVideoPage::Init()
{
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
    if (gRenderEngine && viewport >= 0 && viewport < kViewportCount)
        gRenderEngine->viewportSet.viewports[viewport].camera = 0;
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
    for (ImageButton& button : pageButtons)
        button.Release();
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
    const bool scenes = gVideoProject && gVideoProject->recording;
    for (int b = 0; b < kButtonCount; ++b) {
        if (b <= kScene4 && !scenes)
            continue;
        pageButtons[b].Release();
        layout.CreateButton(pageButtons[b], kButtons[b].name, *kButtons[b].colour, kButtons[b].region, 0, 0,
                            0);
    }
    pageButtons[kScene1].selected = 1;
}

bool EditVideoPage::Update()
{
    const bool result = TimelinePage::Update();
    if (currentViewport != 0)
        return result;
    if (gVideoProject && gVideoProject->recording)
        for (int b = kScene1; b <= kScene4; ++b) {
            pageButtons[b].selected = gVideoProject->currentScene == b ? 1 : 0;
            pageButtons[b].Update(true);
        }
    for (int b = kEraseAll; b < kButtonCount; ++b)
        pageButtons[b].Update(true);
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
    return track.Count() > 0 && TrackTime(GetSongFraction()) < track.Pair(track.Count() - 1).time;
}

void EditVideoPage::StopRecording()
{
    SetRecording(false);
    recordPendingOverwrite = false;
}

void EditVideoPage::EraseAll()
{
    VideoProject& project = *gVideoProject;
    for (int32_t i = 0; i < project.sceneCount; ++i)
        project.GetCameraTrack(i).Reset();
    project.sceneTrack.Reset();
    StopRecording();
    project.StopPlayback();
    SeekSongFraction(0.0f);
}

void EditVideoPage::FollowCameraTrack(int32_t t)
{
    const SelectTrack& track = gVideoProject->GetCurrentScene().cameraTrack;
    const int k = track.FindAtOrBefore(t);
    if (k < 0 || viewport < 0 || viewport >= kViewportCount)
        return;
    ozmViewport& main = gRenderEngine->viewportSet.viewports[viewport];
    const int c = track.Pair(k).value;
    if (c == -1) {
        main.no3D = 1;
    } else {
        main.no3D = 0;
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

    if (pageButtons[kSave].TakeClick()) {
        Follow(kSave);
        return;
    }
    if (pageButtons[kBack].TakeClick()) {
        Follow(kBack);
        return;
    }
    if (pageButtons[kEraseAll].TakeClick()) {
        EraseAll();
        return;
    }
    if (HeldDown(pageButtons[kFastForward]) || HeldDown(pageButtons[kRewind])) {
        StopRecording();
        Wind(f, HeldDown(pageButtons[kFastForward]), windStart, windLast, windSpeed);
        return;
    }
    if (pageButtons[kPlay].TakeClick()) {
        project.StartPlayback(0.0f);
        return;
    }
    if (pageButtons[kRecord].TakeClick()) {
        if (HasMaterialAfter())
            recordPendingOverwrite = true;
        SetRecording(true);
        project.GetCurrentScene().cameraTrack.InsertExact(TrackTime(f), chosenCamera);
        project.StartPlayback(0.0f);
        return;
    }
    if (pageButtons[kStop].TakeClick() || timeBar.dragging) {
        StopRecording();
        project.StopPlayback();
        return;
    }
    for (int b = kScene1; b <= kScene4; ++b) {
        if (!pageButtons[b].TakeClick())
            continue;
        // A scene the project has not loaded cannot be switched to.
        if (b >= project.sceneCount)
            return;
        const int32_t t = TrackTime(f);
        const int k = project.sceneTrack.FindAtOrBefore(t);
        if (k < 0 || project.sceneTrack.Pair(k).value != b)
            project.sceneTrack.Insert(t, b);
        if (b != project.currentScene)
            project.SetCurrentScene(b);
        return;
    }
    const int32_t t = TrackTime(f);
    SelectTrack& cameras = project.GetCurrentScene().cameraTrack;
    if (recordPendingOverwrite && mainViewCamera != -1)
        cameras.SetValueAt(t, mainViewCamera);
    if (mainViewCamera >= 0)
        chosenCamera = mainViewCamera;
    const ozmMouseState& mouse = gRenderEngine->input.mouse;
    for (int v = 2; v < viewportCount && v - 2 < kMenuButtons; ++v) {
        if (!(mouse.leftPressed && buttons[v - 2].hovered))
            continue;
        if (Recording())
            cameras.InsertExact(t, v - 2);
        chosenCamera = v - 2;
        break;
    }
    FollowCameraTrack(t);
    windStart = windLast = 0;
}

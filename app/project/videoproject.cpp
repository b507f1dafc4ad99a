/*
 * Runs the music-video project: it ties the song player, the transport clock and the scene-select
 * track to a fixed array of location scenes, of which sceneCount are loaded and currentScene is
 * shown. Each frame Update finds the scene in effect at the song position, or one picked with an F
 * key, records the switch on the scene track through ShowScene, then updates that scene; Render
 * draws it and then the project's objects. The four song operations go through SongPath, which
 * refreshes songIndex and needs both a player and an existing file. SelectTake stops playback,
 * releases the scenes and rebuilds them with LoadModules, whose file faults are kept in loadFaults
 * and told to the playback listener.
 */
#include "app/project/videoproject.h"

#include "app/files/datapaths.h"
#include "app/files/findmusicfile.h"
#include "app/files/tuningfiles.h"
#include "app/project/takefiles.h"
#include "app/sound/musicplayer.h"
#include "engine/core/ozmerror.h"
#include "engine/core/ozmframe.h"
#include "engine/load/ozmloader.h"
#include "engine/shell/ozmengine.h"
#include "platform/system/fileservices.h"
#include "platform/window/window.h"

#include <cmath>
#include <string>

VideoProject* gVideoProject = nullptr;

namespace {

// Lighting values that ApplyScenePreset copies into the scene of the same index: the ambient value
// for the light manager, whether textures draw with doubled modulation, and the order
// PickLightsToRemove draws from when a location brings more than kMaxSceneLights lights.
struct ScenePreset {
    uint32_t ambient;
    bool brightTextures;
    std::vector<int32_t> removalOrder;
};

// Indexed by scene index; scenes from index 4 up have no entry and keep the values they already
// hold.
const ScenePreset kPresets[] = {
    {0xFF202020, true, {6, 5, 4, 3, 2, 1, 0}},
    {0xFF202020, true, {0, 1, 2, 3, 4}},
    {0xFF000000, false, {14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    {0xFF202020, false, {1, 3, 0, 4, 2}},
};

// Key k selects scene k only while k is also below sceneCount, so with two scenes only F1 and F2
// act.
constexpr int kSceneKeys = 4; // F1..F4 pick scenes 0..3

} // namespace

VideoProject::VideoProject() = default;

SelectTrack& VideoProject::GetCameraTrack(int32_t scene)
{
    if (scene >= 0 && scene < sceneCount)
        return scenes[scene].cameraTrack;
    return GetCurrentScene().cameraTrack;
}

ozmColor VideoProject::GetSwitchMarkColour(int32_t) const
{
    return ozmColor(1.0f, 0.25f, 0.25f, 1.0f);
}

float VideoProject::GetSongFraction()
{
    if (!music)
        return 0.0f;
    if (transport.SongDriven()) {
        float seconds = 0.0f, fraction = 0.0f;
        // A failed position query reads as the song's start.
        if (!music->GetPosition(seconds, fraction))
            return 0.0f;
        return fraction;
    }
    return transport.FractionOf(music->GetLength(1.0f));
}

bool VideoProject::SongPath(std::string& path)
{
    // FindMusicFile may hand back another index than the one asked for; storing it keeps later
    // calls on the same file.
    const MusicFile file = FindMusicFile(songIndex);
    songIndex = file.songIndex;
    path = file.path;
    // The path is filled even when false is returned; false means no player or no file at that
    // path.
    return music && platform::PathExists(path);
}

void VideoProject::LoadSong()
{
    std::string path;
    // The listener is fetched only when there is a player, so without one a missing song goes
    // unreported.
    PlaybackListener* listener = music ? transport.Listener() : nullptr;
    if (!SongPath(path)) {
        if (listener)
            listener->OnSongMissing(MusicFileNames(songIndex));
    } else if (!music->Select(path, true)) {
        if (listener)
            listener->OnFileUnreadable(path);
    } else if (music->GetLength(1.0f) <= 0.0f && listener) {
        // The player holds the song's samples: a length of none is a song without any.
        listener->OnSongWithoutSound(path);
    }
}

void VideoProject::PlaySong()
{
    std::string path;
    // Like PauseSong and StopSong, nothing happens when there is no player or no file.
    if (SongPath(path))
        music->SelectAndPlay(path, true);
}

void VideoProject::PauseSong()
{
    std::string path;
    if (SongPath(path))
        music->PauseByName(path);
}

void VideoProject::StopSong()
{
    std::string path;
    if (SongPath(path))
        music->StopAndClose(path);
}

void VideoProject::StartPlayback(float)
{
    // Stopping first pauses the song and every clip, so a second start does not leave two runs
    // going.
    StopPlayback();
    PlaySong();
    // Shared flag that SetCurrentScene reads to start the clips of a scene switched in during
    // playback.
    ModelEntity::projectRunning = true;
    VideoScene& scene = GetCurrentScene();
    const ozmFrame* top = scene.GetTopFrame();
    // Time is left when the top frame loops or has not reached its range end; with no top frame,
    // or one at its end, playback first goes back to the start.
    const bool timeLeft = top && ((top->play.flags & OZM_ANIM_LOOP) != 0 || top->time < top->play.rangeEnd);
    if (!timeLeft)
        ResetPlayback();
    // With 0 the scene sets its clips looping and at once pauses them, so the pose comes from
    // SetAnimationTime.
    scene.StartClips(0.0f);
    transport.Play();
}

void VideoProject::StopPlayback()
{
    PauseSong();
    ModelEntity::projectRunning = false;
    GetCurrentScene().PauseClips();
    transport.Stop();
}

void VideoProject::ResetPlayback()
{
    StopSong();
    GetCurrentScene().RestartClips();
    transport.Reset();
}

void VideoProject::SetAnimationTime(float t)
{
    VideoScene& scene = GetCurrentScene();
    // Without a model the length is 0 and t is not wrapped; with a 10 s animation, t = 23.5 poses
    // at 3.5 s.
    const float length = scene.model ? scene.GetLength() : 0.0f;
    // The animation loops over the whole song, however long it is.
    if (length > 0.0f && t >= length)
        t = std::fmod(t, length);
    scene.SetAnimationTime(t);
}

void VideoProject::SetCurrentScene(int32_t index)
{
    // Set first, so that GetCurrentScene below returns the new scene.
    currentScene = index;
    VideoScene& scene = GetCurrentScene();
    scene.project.sceneIndex = index;
    if (PlaybackListener* listener = transport.Listener())
        listener->OnSceneChanged(scene);
    scene.SetUpActors();
    // A scene that comes in while the take plays starts its clips as the first one did, so that
    // the clock poses its cast in the dance rather than in the set-up pose.
    if (ModelEntity::projectRunning)
        scene.StartClips(0.0f);
    // Last, so the light manager ends up holding this scene's lights, not the previous scene's.
    ApplyScenePreset();
}

void VideoProject::ShowScene(int32_t scene, int32_t inEffect, int32_t t)
{
    // inEffect is -1 before the track's first pair, so the first switch is always recorded; with
    // followSceneTrack off nothing is written and only the shown scene changes.
    if (transport.followSceneTrack && scene != inEffect)
        sceneTrack.Insert(t, scene);
    if (scene != currentScene)
        SetCurrentScene(scene);
}

void VideoProject::SwitchScene(int32_t scene, int32_t t)
{
    if (scene < 0 || scene >= sceneCount)
        return;
    // The scene in effect at t comes from the track, so ShowScene skips recording a switch to that
    // same scene.
    ShowScene(scene, transport.SceneAt(sceneTrack, t, currentScene, sceneCount), t);
}

void VideoProject::UpdateSceneSelection()
{
    // The song fraction becomes the track's time units, the same t at which switches are recorded.
    const int32_t t = Transport::TrackTime(GetSongFraction());
    const int32_t inEffect = transport.SceneAt(sceneTrack, t, currentScene, sceneCount);
    // The scene in effect, the scene of the last key pressed, or, before the track's first
    // pair, the scene shown (which the track then takes at t).
    int32_t c = inEffect == -1 ? currentScene : inEffect;
    // Later keys win: with F1 and F3 both held and at least three scenes, scene 2 is chosen.
    if (transport.sceneSwitching && gRenderEngine)
        for (int key = 0; key < kSceneKeys && key < sceneCount; ++key)
            if (gRenderEngine->input.bindings[kBindF1 + key].pressed)
                c = key;
    // With no key pressed and a track entry in effect, c equals inEffect and the call only shows
    // the track's scene.
    ShowScene(c, inEffect, t);
}

void VideoProject::Update()
{
    if (!gRenderEngine)
        return;
    // Selection comes first so that the scene updated below is the one chosen this frame.
    UpdateSceneSelection();
    objects.UpdateActive();
    GetCurrentScene().Update();
}

bool VideoProject::Render(void* arg0, void* arg1)
{
    // The scene's own result is not passed on; the return value is that of RenderActive.
    GetCurrentScene().Render(arg0, arg1);
    return objects.RenderActive();
}

void VideoProject::ApplyScenePreset()
{
    VideoScene& scene = GetCurrentScene();
    // Only the first four scenes have presets; the others keep their values, yet their lights are
    // rebuilt all the same.
    if (currentScene >= 0 && currentScene < static_cast<int32_t>(std::size(kPresets))) {
        const ScenePreset& preset = kPresets[currentScene];
        scene.ambient = preset.ambient;
        scene.brightTextures = preset.brightTextures;
        scene.lightRemovalOrder = preset.removalOrder;
    }
    scene.ApplyLighting();
}

TakePlace VideoProject::Place() const
{
    // An empty name falls back to the demo module, and a set takeFolder replaces the folder
    // MakeTakePlace chose.
    TakePlace place = MakeTakePlace(songIndex, takeSlot, name.empty() ? datapaths::kDemoModule : name);
    if (!takeFolder.empty())
        place.savedFolder = takeFolder;
    return place;
}

bool VideoProject::LoadModules()
{
    name = datapaths::kDemoModule;
    const std::string folder = std::string(datapaths::kModulesFolder) + "/" + name;
    actors.Load(folder, "actors");
    props.Load(folder, "props");
    // Cleared after the actor and prop catalogues load, so their failures are not among
    // loadFaults.
    loadFaults.clear();
    // The locations catalogue makes the scenes: one that lists none leaves the take empty.
    const std::string catalogue = folder + "/" + datapaths::kLocationsCatalogue;
    // A failed catalogue counts as unreadable when the file exists and as missing when it does
    // not.
    if (!locations.Load(folder, "locations"))
        loadFaults.push_back({catalogue, platform::PathExists(catalogue)});
    else if (!locations.GetGroup(0) || locations.GetGroup(0)->items.empty())
        loadFaults.push_back({catalogue, true});
    const TakePlace place = Place();
    LoadLocationsSelection(place, locations);

    if (gRenderEngine)
        gRenderEngine->Clear(0, false);
    platform::SetCursorShape(platform::CursorShape::Wait);
    sceneCount = 0;
    if (const CatalogGroup* group = locations.GetGroup(0)) {
        const size_t count = group->items.size();
        // Reported once per project object; later loads of an over-long group stay quiet.
        if (count > static_cast<size_t>(kMaxScenes) && !locationsOverflowReported_) {
            ozmReportText(("The first locations group lists " + std::to_string(count) +
                           " scenes; only the first 8 are loaded")
                              .c_str(),
                          0);
            locationsOverflowReported_ = true;
        }
        // Capped at kMaxScenes: a group of 11 items gives 8 scenes, and the rest are never built.
        sceneCount = static_cast<int32_t>(count < kMaxScenes ? count : kMaxScenes);
        for (int32_t i = 0; i < sceneCount; ++i) {
            // currentScene follows the loop so that anything reading the current scene during a
            // load sees the one being built; SetCurrentScene(0) sets it back.
            currentScene = i;
            VideoScene& scene = scenes[i];
            scene.project.sceneIndex = i;
            scene.project.musicSync = gMusicSyncOffset;
            scene.project.take = place;
            scene.project.actors = &actors;
            scene.Load(group->items[static_cast<size_t>(i)].name);
            scene.SetStartTime(0.0f);
            loadFaults.insert(loadFaults.end(), scene.loadFaults.begin(), scene.loadFaults.end());
        }
    }
    // Runs even with no scenes loaded, since scenes[0] always exists in the array.
    SetCurrentScene(0);
    platform::SetCursorShape(platform::CursorShape::Arrow);
    if (ozmEngine* engine = gRenderEngine)
        engine->loader->records.progressHook = nullptr;

    LoadSceneSelection(place, sceneTrack);
    TellLoadFaults();
    // Always true: failures reach the caller through loadFaults and the listener.
    return true;
}

void VideoProject::TellLoadFaults()
{
    PlaybackListener* listener = transport.Listener();
    if (!listener)
        return;
    for (const FileFault& fault : loadFaults) {
        if (fault.present)
            listener->OnFileUnreadable(fault.file);
        else
            listener->OnFileMissing(fault.file);
    }
}

const FileFault* VideoProject::EmptySceneCause() const
{
    if (currentScene >= 0 && currentScene < sceneCount && scenes[currentScene].model)
        return nullptr;
    // With no scenes the first fault is the catalogue's, which LoadModules records before any
    // scene fault.
    if (sceneCount == 0)
        return loadFaults.empty() ? nullptr : &loadFaults.front();
    const std::vector<FileFault>& own = scenes[currentScene].loadFaults;
    return own.empty() ? nullptr : &own.front();
}

void VideoProject::ReleaseScenes()
{
    // The locations go with their casts, so that loading the same take again builds every
    // scene afresh (a scene keeps a location it already holds) and nothing outlives the device.
    for (int32_t i = 0; i < sceneCount; ++i) {
        scenes[i].Clear();
        // Clear runs before Unload, so camera paths are reset before the frames they may point
        // into go.
        if (scenes[i].model)
            scenes[i].Unload();
        // An empty key defeats Load's shortcut for an unchanged key, so the next load rebuilds the
        // scene.
        scenes[i].locationKey.clear();
    }
    objects.ReleaseAll();
}

bool VideoProject::SelectTake(int32_t slot)
{
    // Set first, because LoadModules builds the take place from takeSlot.
    takeSlot = slot;
    // A take comes in stopped at its start, whatever the one before it was doing: a take left
    // playing would start the new one's dance as its scenes come in.
    StopPlayback();
    // StopPlayback only pauses the song; this also closes it.
    StopSong();
    ReleaseScenes();
    return LoadModules();
}

bool VideoProject::SaveTake(int32_t slot)
{
    takeSlot = slot;
    std::vector<SceneTake> takes;
    for (int32_t i = 0; i < sceneCount; ++i)
        takes.push_back(scenes[i].MakeTake());
    // Pointers are taken only once takes is complete, so no later push_back can move the elements
    // they point to.
    std::vector<const SceneTake*> pointers;
    for (const SceneTake& take : takes)
        pointers.push_back(&take);
    return ::SaveTake(Place(), pointers, sceneTrack, actors, locations);
}

bool VideoProject::TakeExists(int32_t slot) const
{
    // Place keeps the current takeSlot; the slot asked for goes along separately and takeSlot is
    // left unchanged.
    return ::TakeExists(Place(), slot);
}

bool VideoProject::DeleteTake(int32_t slot) const
{
    return ::DeleteTake(Place(), slot);
}

bool VideoProject::HasTakeFolder() const
{
    return !Place().savedFolder.empty();
}

// The music video being made: the song, up to eight location scenes, the scene-select track
// that says which scene plays when, the clock that ties the animation to the song, and the
// saving and loading of takes.
//
// There is one project for the run, owned by the application object and reached through
// gVideoProject. Each frame the current screen's input pass runs Update (the scene in effect
// for the song position, or the one chosen with F1..F4 where the screen lets the user switch
// scenes, then that scene's update); its render pass draws the current scene with Render.
//
// The clock and the playback mode are the transport's (transport.h); the project tells it what
// its song does and forwards its news to the screen in front. The song fraction (0..1) is the
// common measure of position.
//
// Lifecycle: constructed empty -> SelectTake/LoadModules fill the catalogues and scenes ->
// ReleaseScenes empties them (also when the main loop ends). Main thread only.
#pragma once

#include "app/project/modulecatalog.h"
#include "app/project/objectmanager.h"
#include "app/project/selecttrack.h"
#include "app/project/transport.h"
#include "app/project/videoscene.h"
#include "engine/core/ozmcolor.h"

#include <cstdint>
#include <string>

class MusicPlayer;

constexpr int kMaxScenes = 8;

class VideoProject {
public:
    VideoProject();

    VideoScene& GetCurrentScene() { return scenes[currentScene]; }
    // The camera-select track of that scene when 0 <= scene < sceneCount, else of the current one.
    SelectTrack& GetCameraTrack(int32_t scene);
    // The colour of a scene's switch marks on the time bar: the same for every scene.
    ozmColor GetSwitchMarkColour(int32_t scene) const;
    // Song-driven: the player's position fraction (0 without one); otherwise the clock's
    // fraction of the song's length.
    float GetSongFraction();

    // Song operations on song index's file; nothing when it does not exist (LoadSong then names
    // it missing on the current screen, unreadable when it is there but does not open, and
    // without sound when it opens with none).
    void LoadSong();
    void PlaySong();
    void PauseSong();
    void StopSong();

    // Plays on from where the song stands: from is not read (every caller passes 0).
    void StartPlayback(float from);
    void StopPlayback();
    void ResetPlayback();
    // Poses the current scene at t seconds, looped over the scene's animation length.
    void SetAnimationTime(float t);
    void SetCurrentScene(int32_t index);
    // A switch to the scene at track time t, asked for by the user (a scene button or F1..F4):
    // nothing for a scene not loaded; see ShowScene.
    void SwitchScene(int32_t scene, int32_t t);
    void UpdateSceneSelection();
    void Update();
    // The current scene's frame, then the project's own objects; the arguments go on to the
    // scene, which does not read them.
    bool Render(void* arg0, void* arg1);
    void ApplyScenePreset();

    bool LoadModules();
    // Names every file the last load could not use to the screen in front (each screen asks
    // when it is entered; the load tells the one in front).
    void TellLoadFaults();
    // Why the current scene has no location: the fault of the locations catalogue or of its
    // model; none when it has one (or no fault was recorded).
    const FileFault* EmptySceneCause() const;
    void ReleaseScenes();
    bool SelectTake(int32_t slot);
    bool SaveTake(int32_t slot);
    bool TakeExists(int32_t slot) const;
    bool DeleteTake(int32_t slot) const;
    // Whether there is a folder for saved takes at all (none without a home folder).
    bool HasTakeFolder() const;

    std::string name;
    int32_t takeSlot = 0;
    int32_t songIndex = 3;
    SelectTrack sceneTrack;
    Transport transport;
    ModuleCatalog actors;
    ModuleCatalog props;
    ModuleCatalog locations;
    VideoScene scenes[kMaxScenes];
    int32_t sceneCount = 0;
    int32_t currentScene = 0;
    ObjectManager objects;
    // The player the song operations use (the application's); none: no song.
    MusicPlayer* music = nullptr;
    // Where the take files lie; empty: the saved-projects folder of the user.
    std::string takeFolder;
    // The files the last LoadModules could not use, in the order met: the locations catalogue,
    // then each scene's.
    std::vector<FileFault> loadFaults;

private:
    // The song's file when it exists (the song index is clamped on the way).
    bool SongPath(std::string& path);
    TakePlace Place() const;
    // The one rule of scene switches: a scene other than the one in effect at t is recorded
    // there on the scene track (Insert, so a switch right after another replaces it) where the
    // track picks the scene; then it is shown.
    void ShowScene(int32_t scene, int32_t inEffect, int32_t t);
    bool locationsOverflowReported_ = false;
};

extern VideoProject* gVideoProject;

// Take files: the saved music videos, one set of small text files per take slot.
//
// The files of a song's takes lie in the saved-projects folder (GetUserFolder kind 1) under
// "music%02d" (song index + 1). Project-level files are "<name><slot>.txt" (locationssel,
// misc, and the scene-select file "scenesel_<project>_<slot>.txt"); scene-level files are
// "<kind>_<location key><slot>.txt" for the kinds actor, actor_status, prop, camsel, camedit,
// light and option.
//
// Everything here is plain functions over plain data: the project and its scenes hand in
// their values (TakePlace says where, SceneTake holds one scene's saved values) and get them
// back filled. Numbers are written and read in the C locale. Readers stop at the first value
// that does not convert, at an over-long word and at a name holding a path character; a
// missing file leaves the values as they were. SaveTake writes a whole slot or nothing.
#pragma once

#include "app/project/modulecatalog.h"
#include "app/project/selecttrack.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Where the files of one take lie.
struct TakePlace {
    std::string savedFolder; // GetUserFolder(kSavedTakesFolder); empty: nowhere to read or write
    int32_t songIndex = 3;   // the folder is music%02d with songIndex + 1
    int32_t slot = 0;        // the take slot
    std::string projectName = "korvane";
};

// The place of a project's take: the saved-projects folder of GetUserFolder (kind 1).
TakePlace MakeTakePlace(int32_t songIndex, int32_t slot, const std::string& projectName);

// One cast member as the take files see it.
struct TakeActor {
    std::string key;      // the attach name's suffix
    std::string lookName; // empty: none (the key is written instead)
    int32_t variant = 0;
    bool enabled = true;
};

// One camera path as the "camedit" file writes it.
struct CameraPathTake {
    std::array<std::array<float, 16>, 5> keyMatrices{};
    std::array<float, 16> targetMatrix{};
    std::array<float, 3> reservedVector{};
    std::array<bool, 5> keyUsed{true, false, false, false, false};
    std::array<float, 5> keyTimes{};
    int32_t keyCount = 1;
    float lastKeyTime = 1000000.0f;
    float fieldOfViewA = 0.0f;
    float fieldOfViewB = 0.0f;
    bool pingPong = false;
    int32_t reservedNumber = -1;
    bool freeTarget = true;
    bool targetFollowsActor = false;
    int32_t followedActor = 0;
    std::array<float, 3> targetOffset{};
    bool lookAlongEyeFrame = false;
    bool inUse = false;
};

// The saved values of one scene.
struct SceneTake {
    std::string locationKey;
    std::vector<TakeActor> cast;
    SelectTrack cameraTrack;
    std::array<int32_t, 5> cameraOrder{0, 1, 2, 3, 4};
    std::array<CameraPathTake, 5> cameraPaths{};
    int32_t lightingOption = 0;
    float setOptionValue = 1.0f;
};

// Switches an actor's model to texture set n ("art/textures/actors/<key>/set<n>"); true on
// success. The scene provides it; readers without a scene pass none.
using TextureSetSwitch = std::function<bool(const std::string& key, int32_t set)>;

// Paths. Both create the song folder when it is missing and give an empty string when there
// is no saved-projects folder (nothing is then read or written).
std::string MakeTakeFilePath(const TakePlace& place, const std::string& name);
std::string GetTakeFilePath(const TakePlace& place, const std::string& kind, const std::string& locationKey);
std::string SceneSelectName(const TakePlace& place);

// File texts.
std::string FormatActorFile(const std::vector<TakeActor>& cast);
std::string FormatActorStatusFile(const std::vector<TakeActor>& cast, const ModuleCatalog& actors);
std::string FormatCameraEditFile(const std::array<int32_t, 5>& order,
                                 const std::array<CameraPathTake, 5>& paths);
std::string FormatLightFile(int32_t lightingOption);
std::string FormatOptionFile(float setOptionValue);
std::string FormatLocationsFile(const ModuleCatalog& locations);

// Readers over text.
void ParseActorFile(std::string_view text, std::vector<TakeActor>& cast);
void ParseActorStatusFile(std::string_view text, std::vector<TakeActor>& cast, ModuleCatalog& actors,
                          const TextureSetSwitch& switchSet);
// False when the version is not 1.71 (the order is then left alone).
bool ParseCameraEditFile(std::string_view text, std::array<int32_t, 5>& order);
void ParseLightFile(std::string_view text, int32_t& lightingOption);
void ParseOptionFile(std::string_view text, float& setOptionValue);
void ParseLocationsFile(std::string_view text, ModuleCatalog& locations);

// Scene files, read in the order a scene loads them: actor, actor_status, prop, camsel,
// camedit, light, option. Returns the camedit result (true when missing or version 1.71).
bool LoadSceneTake(const TakePlace& place, SceneTake& scene, ModuleCatalog& actors,
                   const TextureSetSwitch& switchSet);
// Project files: locationssel into the location groups' chosen items, scenesel into the track.
void LoadLocationsSelection(const TakePlace& place, ModuleCatalog& locations);
void LoadSceneSelection(const TakePlace& place, SelectTrack& sceneTrack);

// Writes every file of the slot in place.slot: per scene actor, actor_status, camsel, prop,
// camedit, light, option; then locationssel, scenesel, misc. Either every file is written
// completely or none is changed and the result is false. Saves of the same song folder by
// several programs at once go one at a time; the slot holds the last one whole.
bool SaveTake(const TakePlace& place, const std::vector<const SceneTake*>& scenes,
              const SelectTrack& sceneTrack, const ModuleCatalog& actors, const ModuleCatalog& locations);

// Whether the slot's scene-select file can be read (a slot of -1 counts as 1). Asking creates
// nothing, not even the song folder.
bool TakeExists(TakePlace place, int32_t slot);
// Removes the slot's scene-select file, so that the slot counts as empty; the slot's other
// files stay, and the slot's next save replaces them whole. A slot pointer that is not the
// program's own goes too (see ClearTakeSlot). False when there was nothing to remove or it
// could not be removed.
bool DeleteTake(TakePlace place, int32_t slot);

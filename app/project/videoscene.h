// A video scene: one location of the project with everything that plays in it.
//
// The scene is the location model (it is a model entity itself) with its cast placed at the
// location's "_i_attach_<key>" frames, the location's lights, the fire meshes, five camera paths
// with the camera-select track, and the scene's take files. Its animation is posed from the
// song time, not by the frame timer, so the cast dances in time with the music.
//
// An actor stands where its attach frame is, turned by its attach matrix: each update places
// the actor entity at the attach frame's world matrix and the actor's top frame carries the
// attach matrix as its offset, so an animated mark carries its actor along.
//
// Lifecycle: empty until Load; keeps its location until another key is loaded; Clear deletes
// the cast and gives back a new scene's take values (camera order and switches, lighting, set
// option), so that every load of a location starts from them and reads only its take's files.
// Main thread only.
#pragma once

#include "app/project/camerapath.h"
#include "app/project/modelentity.h"
#include "app/project/modulecatalog.h"
#include "app/project/selecttrack.h"
#include "app/project/takefiles.h"
#include "engine/core/ozmmatrix.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ozmCamera;
class ozmScene;
class ozmSceneMesh;
class ozmTextureBase;

// Most lights a scene keeps.
constexpr int kMaxSceneLights = 5;
// Most cast members (one attach matrix each).
constexpr int kMaxCast = 16;
// The camera slot of each camera position in a new scene: the location's own order.
constexpr int32_t kDefaultCameraOrder[5] = {0, 1, 2, 3, 4};
// A new scene's lighting option and set option value (the fire's strength).
constexpr int32_t kDefaultLightingOption = 0;
constexpr float kDefaultSetOptionValue = 1.0f;

// One cast member.
struct ActorEntry {
    std::string key;      // the attach frame's name after "_i_attach_"
    ozmMatrix placement;  // the actor model's own "_i_attach" offset
    std::string lookName; // empty: none
    int32_t variant = 0;
    ozmFrame* attachFrame = nullptr;
};

// A file a load could not use: not there, or there but not readable.
struct FileFault {
    std::string file;
    bool present = false;
};

// What a scene takes from its project.
struct SceneProjectSettings {
    int32_t sceneIndex = 0;          // the project's current scene index
    int32_t musicSync = 0;           // 24ths of a second the song runs ahead of the animation
    TakePlace take;                  // where the take files lie (no saved folder: none)
    ModuleCatalog* actors = nullptr; // the actors catalogue (none: the cast keys are loaded)
};

class VideoScene : public ModelEntity {
public:
    VideoScene();
    ~VideoScene() override;

    void UpdateAttachment() override;
    void Clear() override;
    // The location goes: the camera paths let go of its frames.
    void OnUnload() override;

    // Loads the location by its key. It takes the entity's model load's name on purpose: a scene
    // is always loaded by key, and the model load stays the entity's own step.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
    bool Load(const std::string& locationKey);
#ifdef __clang__
#pragma clang diagnostic pop
#endif
    float SetStartTime(float start);
    float GetLength() const
    {
        return endTime - startTime;
    }
    void SetAnimationTime(float seconds);
    void StartClips(float t);
    void PauseClips();
    void RestartClips();
    // The frame's drawing: texture modulation, fire order, the location and every actor (the
    // arguments are not read).
    bool Render(void* arg0, void* arg1);
    void ApplyLighting();
    void ReloadCameraPaths(ozmScene* screen);
    void SetUpActors();
    // Loads each cast entry's actor from the actors catalogue (the "actor" file's look name
    // when it names an item of the entry's group).
    void AttachActors();
    bool AddActor(int castIndex, const std::string& name);
    bool SetActorTextureSet(const std::string& key, int set);
    void ApplySetOptionValue(float value);

    // Cameras. LoadCameras is false when the "camedit" file cannot be read or its order names a
    // camera the scene lacks; the scene then has its location's default cameras.
    bool LoadCameras();
    // False when the camera order named a camera the scene lacks: the default order is used.
    bool SetUpCameraPaths(bool fresh);
    void SetUpCameras(ozmScene& screen);
    void FillCameraPaths(ozmScene& screen);
    void AddDefaultFixedCamera();
    void AddFixedCamera(const char* name, const ozmVector3& eye, const ozmVector3& target);

    // Take files.
    bool SaveActors();
    void LoadActors();
    bool SaveProps();
    void LoadProps();
    bool SaveCameraEdits();
    bool SaveLighting();
    void LoadLighting();
    bool SaveSetOption();
    void LoadSetOption();
    // This scene's values as the take writer takes them.
    SceneTake MakeTake() const;

    void SetSetOption(int32_t option)
    {
        setOption = option;
    }
    void SetLightingOption(int32_t option)
    {
        lightingOption = option;
    }

    ModelEntity* GetActor(int index) const;
    int ActorCount() const
    {
        return static_cast<int>(actors.size());
    }
    // Fire depth order for the current camera: the farthest fire draws first.
    void SortFire();

    ozmMatrix attachMatrices[kMaxCast];
    uint32_t menuAmbient = 0xA0A0A0A0;
    uint32_t ambient = 0xA0A0A0A0;
    std::vector<std::unique_ptr<ModelEntity>> actors;
    std::vector<std::array<uint8_t, 32>> actorStatus;
    std::vector<ActorEntry> cast;
    CameraPath cameraPaths[5];
    SelectTrack cameraTrack;
    ozmFrame* groundFrame = nullptr;
    int32_t cameraCount = 0;
    int32_t cameraOrder[5] = {0, 1, 2, 3, 4};
    int32_t lightingOption = kDefaultLightingOption;
    std::vector<int32_t> lightRemovalOrder;
    bool brightTextures = false;
    int32_t setOption = 0;
    float startTime = 0.0f;
    float endTime = 0.0f;
    std::string locationKey;
    float setOptionValue = kDefaultSetOptionValue;
    std::vector<ozmFrame*> fireFrames;
    float scaleValues[2] = {-0.5f, -0.5f};
    int32_t currentFrame = 0;
    SceneProjectSettings project;
    // The files the last load of a location could not use: its model, its camera edits.
    std::vector<FileFault> loadFaults;

private:
    std::string TakePath(const char* kind) const;
    void ResetCameraPaths();
    void SetUpFireMaterial(ozmSceneMesh* mesh, ozmFrame* frame);
    bool LoadActorModel(const std::string& name, int castIndex);
    void PlaceActors();
    bool castOverflowReported_ = false;
};

// The light-removal rule: the indices to remove in the order they are removed (each already
// lowered for the removals before it), for n lights and the scene's removal order. Indices
// outside the list then remove nothing.
std::vector<int> PickLightsToRemove(int n, const std::vector<int32_t>& order, int maxLights);

// The texture manager's post-load hook: pictures whose title starts with "shd" are darkened to
// 0.6, inverted and marked as shadow textures.
void PrepareShadowTexture(ozmTextureBase* texture);

// The texture folder of a location: art/textures/<key>, or without the key's trailing digits
// when that folder does not exist.
std::string LocationTextureFolder(const std::string& key);

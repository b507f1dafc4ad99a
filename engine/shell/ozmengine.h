// The engine object: the one object through which every engine part reaches every other.
//
// The chain is ozmDisplayInterface -> ozmDisplay -> ozmAdapter (display and device) ->
// ozmEngine (managers, folders, display-mode table) -> ozmPCEngine (settings, start,
// display-mode changes). There is one per process, embedded in the application object.
//
// Reaching it: foundation code uses gEngine (an ozmEngineCore: reporter, timer, packs);
// rendering code uses gRenderEngine, the same object seen as the full ozmEngine, set while an
// ozmEngine exists (null otherwise, so a test with only the foundation's engine context
// never sees a half object).
//
// Folders use '/' and have no trailing separator; names are joined with JoinPath.
//
// Managers: the model loader, the texture manager, the light manager, the render queue, the
// input map, the effect list and the device resource registry are members. The constructor
// makes them the process's current ones (the texture manager materials load through, the
// loader entities load models through, the registry textures and meshes join) and registers
// the loading layer's image readers for textures. While the engine lives, meshes queue into
// its render queue, effects read its lights and textures, the scene graph's lights are its
// device lights, and a device reset (ResetDevice) remakes textures, mesh buffers, effects and
// lights. Members go in reverse order after the device is released, the loader and the
// texture manager last.
#pragma once

#include "engine/render/draw/ozmeffectlist.h"
#include "engine/render/draw/ozmresourceregistry.h"
#include "engine/render/material/ozmtexturemanager.h"
#include "engine/render/mesh/ozmlightmanager.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "engine/shell/ozmadapter.h"
#include "engine/shell/ozmengineeffects.h"
#include "engine/shell/ozminputmap.h"

#include <memory>
#include <string>

class ozmLoader;

class ozmEngine : public ozmAdapter {
public:
    ozmEngine();
    ~ozmEngine() override;

    virtual bool Init(const ozmDisplaySettings* settings) = 0;
    virtual bool Release() = 0;
    virtual bool SetDisplayMode() = 0;
    virtual bool Ready() { return true; }
    virtual void SetBaseFolder() = 0;

    // A new display mode and device, then every registered device resource made again and
    // the effects compiled anew on the new device.
    bool ResetDevice();

    // The engine's device lights; the shared texture of that name through the texture manager.
    ozmLight* NewLight(const ozmLightDesc& desc) override;
    ozmObject* LoadTexture(const char* name) override;
    // A projected texture shadow drawn through this engine's queue.
    ozmProjectedShadow* NewProjectedShadow() override;

    // The device's abilities and the engine's options as the render queue reads them.
    void ShareRenderSettings();

    int GetModeIndex(int width, int height) const { return ozmGetModeIndex(settings, width, height); }
    bool GetModeSize(int index, int& width, int& height) const
    {
        return ozmGetModeSize(settings, index, width, height);
    }

    // The full-screen mode the settings prefer on the device; false with the last candidate
    // (0 when none) in index when no mode is chosen.
    bool ChooseFullScreenMode(const ozmDeviceInfo& device, int& index);
    // Makes the adapter current with its first hardware device that has a chosen full-screen
    // mode (else its first device and that device's candidate mode).
    void ChooseDeviceAndMode(int adapter);

    void GetBasePath(std::string& out, const char* name) const { Join(out, baseFolder, name); }
    void GetModelPath(std::string& out, const char* name) const { Join(out, modelFolder, name); }
    void GetTexturePath(std::string& out, const char* name) const { Join(out, textureFolder, name); }
    void SetModelFolder(const char* path, bool relativeToBase);
    void SetTextureFolder(const char* path, bool relativeToBase);

    const std::unique_ptr<ozmLoader> loader; // the model cache; never null
    ozmTextureManager textures;
    ozmLightManager lights;
    ozmRendererDX9 renderer;
    ozmInputMap input;
    ozmEffectList effects;
    ozmResourceRegistry resources;
    std::string baseFolder;
    std::string modelFolder;
    std::string textureFolder;
    float sceneTime = 0.0f;

protected:
    // Textures find their files through the process-wide texture environment; keep its
    // folders the engine's.
    void ShareFolders() const;

private:
    static void Join(std::string& out, const std::string& folder, const char* name);
    void SetFolder(std::string& folder, const char* path, bool relativeToBase);

    ozmEngineCore* previousEngine_;
    ozmEngineEffectServices effectServices_{*this};
};

extern ozmEngine* gRenderEngine;

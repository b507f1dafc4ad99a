// The engine's managers that live in the loading layer, as the engine object sees them.
//
// The model loader and the texture manager read files and so belong to the loading layer,
// above the engine object's own layer. The engine still owns them: the loading layer makes
// one object that holds both (ozmAttachEngineAssets in engine/load/ozmengineloadparts.h) and
// hands it to the engine, which keeps it until the engine itself goes, after every manager of
// its own layer. Without it (the engine alone, as in the lower layers' tests) texture restores
// fall back to the resource registry and texture look-ups find nothing.
#pragma once

#include <cstdint>
#include <string>

class ozmTextureBase;

class ozmEngineAssets {
public:
    virtual ~ozmEngineAssets() = default;

    // Every managed texture made again on the device (the texture manager's RestoreAll).
    virtual bool RestoreTextures() = 0;
    // The shared texture of that name with one reference for the caller, or null.
    virtual ozmTextureBase* LoadTexture(const char* name, int32_t createParam, uint32_t flags) = 0;
    // The texture manager's plain-modulate stage set-up again (after the queue's modulate list).
    virtual void RestoreTextureStages() = 0;
    // Advances the animated texture lists; once per rendered frame.
    virtual void UpdateTextureSequences() = 0;
    // Drops the device textures the manager holds (a page leaving with a purge).
    virtual void ReleaseDeviceTextures() = 0;
    // The loader's purge (records and cache, then the texture manager's Clear).
    virtual void PurgeLoader() = 0;
    // The loader's reset: the purge, then the texture manager's Reset.
    virtual void ResetLoader() = 0;
    // The registered texture of that name with one reference for the caller, or null.
    virtual ozmTextureBase* FindTexture(const char*) { return nullptr; }
    // Registers a texture made in memory under name, so later look-ups share it.
    virtual void RegisterTexture(ozmTextureBase*, const char*) {}
    // The folder the loader looks in for models not found under their own name.
    virtual void SetModelFolder(const std::string& folder) = 0;
};

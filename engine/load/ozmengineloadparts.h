// The engine object's model loader and texture manager.
//
// Both read files, so they live in this layer while the engine object lives below it; the
// engine owns them through its ozmEngineAssets slot. ozmAttachEngineAssets makes them and hands
// them to an engine (the program does so as its application object is built); they live until
// that engine goes or another set replaces them. While attached, the texture manager is the
// process-wide one that materials, fonts and texture lists load through, and the loader is the
// engine's model cache and looks for models in the engine's model folder. One thread.
#pragma once

#include "engine/load/ozmtexturemanager.h"
#include "engine/render/ozmengineassets.h"

#include <memory>

class ozmEngine;
class ozmLoader;

class ozmEngineLoadParts : public ozmEngineAssets {
public:
    ozmEngineLoadParts();
    ~ozmEngineLoadParts() override;

    bool RestoreTextures() override { return textures.RestoreAll(); }
    ozmTextureBase* LoadTexture(const char* name, int32_t createParam, uint32_t flags) override;
    void RestoreTextureStages() override { textures.SetPlainModulate(); }
    ozmTextureBase* FindTexture(const char* name) override;
    void RegisterTexture(ozmTextureBase* texture, const char* name) override { textures.Register(texture, name, 0, false); }
    void UpdateTextureSequences() override { textures.UpdateSequences(); }
    void ReleaseDeviceTextures() override { textures.ReleaseDeviceTextures(); }
    void PurgeLoader() override;
    void ResetLoader() override;
    void SetModelFolder(const std::string& folder) override;

    // Held apart so that users of the texture manager need not see the loader's record types.
    const std::unique_ptr<ozmLoader> loader; // never null
    ozmTextureManager textures;
};

// Makes the loading layer's managers and gives them to engine, which owns them from then on.
ozmEngineLoadParts* ozmAttachEngineAssets(ozmEngine& engine);
// The managers attached to the engine object (gRenderEngine), or null.
ozmEngineLoadParts* ozmGetEngineLoadParts();

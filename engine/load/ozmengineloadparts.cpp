/*
 * Its constructor installs its texture manager as the process-wide one. ozmAttachEngineAssets then
 * gives the loader to an engine as its model cache and hands the whole object to the engine's
 * assets slot. The overrides forward the engine's asset calls to the manager and the loader.
 */
#include "engine/load/ozmengineloadparts.h"

#include "engine/load/ozmloader.h"
#include "engine/load/ozmmeshstrips.h"
#include "engine/render/ozmengine.h"

ozmEngineLoadParts::ozmEngineLoadParts() : loader(std::make_unique<ozmLoader>())
{
    // The texture manager installs the image readers; meshes get the strip builder.
    ozmSetTextureManager(&textures);
    ozmInstallMeshStrips();
}

ozmEngineLoadParts::~ozmEngineLoadParts()
{
    // Clears the process-wide slot only while it still points here, so a set installed later stays
    // in place.
    if (ozmGetTextureManager() == &textures)
        ozmSetTextureManager(nullptr);
}

ozmTextureBase* ozmEngineLoadParts::LoadTexture(const char* name, int32_t createParam, uint32_t flags)
{
    return textures.Load(name, createParam, flags, true, true);
}

ozmTextureBase* ozmEngineLoadParts::FindTexture(const char* name)
{
    ozmTextureBase* found = textures.FindByName(name);
    // Null when no texture has that name; a match is handed out through Share.
    return found ? found->Share() : nullptr;
}

void ozmEngineLoadParts::SetModelFolder(const std::string& folder)
{
    loader->SetModelPath(folder);
}

void ozmEngineLoadParts::PurgeLoader()
{
    loader->Purge();
}

void ozmEngineLoadParts::ResetLoader()
{
    loader->Reset();
}

ozmEngineLoadParts* ozmAttachEngineAssets(ozmEngine& engine)
{
    auto parts = std::make_unique<ozmEngineLoadParts>();
    // Taken before ownership moves; it stays valid while the engine holds parts.
    ozmEngineLoadParts* attached = parts.get();
    // Entities load models through the engine's model cache, which is this loader.
    engine.modelCache = attached->loader.get();
    engine.SetAssets(std::move(parts));
    return attached;
}

ozmEngineLoadParts* ozmGetEngineLoadParts()
{
    // Also null when the engine's assets are of another type.
    return gRenderEngine ? dynamic_cast<ozmEngineLoadParts*>(gRenderEngine->assets.get()) : nullptr;
}

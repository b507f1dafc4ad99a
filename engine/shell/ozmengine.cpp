#include "engine/shell/ozmengine.h"

#include "engine/core/ozmfilename.h"
#include "engine/load/ozmimagefile.h"
#include "engine/load/ozmloader.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/mesh/ozmlight.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/mesh/ozmshadowtexture.h"
#include "engine/render/texture/ozmtexture.h"

ozmEngine* gRenderEngine = nullptr;

ozmEngine::ozmEngine() : loader(std::make_unique<ozmLoader>()), input(this), previousEngine_(gEngine)
{
    // The one engine object takes over from any foundation-only engine context.
    gEngine = this;
    gRenderEngine = this;
    // Entities load models through the engine's model cache; materials, fonts and texture
    // lists load through its texture manager; textures read files with the standard readers.
    modelCache = loader.get();
    ozmSetTextureManager(&textures);
    ozmRegisterStandardImageReaders();
    ozmSetResourceRegistry(&resources);
    ozmGetMaterialServices().engineSampler = &options.sampler;
    ozmGetMaterialServices().capsSampler = &caps.sampler;
    ozmGetMeshSettings().renderer = &renderer;
    ozmGetMeshSettings().effects = &effects;
    ozmGetMeshSettings().lights = &lights;
    ozmEffect::services = &effectServices_;
    // The queue puts back the lights' ambient colour and the textures' stage set-up.
    lights.queue = &renderer;
    renderer.stageOwner = &textures;
    renderer.ambientColour = lights.ambient;
    resources.SetLightRestore([this] { lights.ReapplyLights(); });
    // Materials choose their techniques only once an engine exists to draw them.
    ozmGetMaterialServices().hasEngine = true;
}

ozmEngine::~ozmEngine()
{
    if (gRenderEngine == this)
        gRenderEngine = nullptr;
    if (modelCache == loader.get())
        modelCache = nullptr;
    if (ozmGetTextureManager() == &textures)
        ozmSetTextureManager(nullptr);
    if (ozmGetResourceRegistry() == &resources)
        ozmSetResourceRegistry(nullptr);
    if (ozmGetMaterialServices().engineSampler == &options.sampler) {
        ozmGetMaterialServices().engineSampler = nullptr;
        ozmGetMaterialServices().capsSampler = nullptr;
    }
    if (gEngine == this)
        gEngine = previousEngine_ != this ? previousEngine_ : nullptr;
    // Meshes, lights and effects that outlive the engine must not reach its managers.
    if (ozmGetMeshSettings().renderer == &renderer)
        ozmGetMeshSettings().renderer = nullptr;
    if (ozmGetMeshSettings().effects == &effects)
        ozmGetMeshSettings().effects = nullptr;
    if (ozmGetMeshSettings().lights == &lights)
        ozmGetMeshSettings().lights = nullptr;
    if (ozmEffect::services == &effectServices_)
        ozmEffect::services = nullptr;
    if (!gRenderEngine)
        ozmGetMaterialServices().hasEngine = false;
    window = nullptr;
}

bool ozmEngine::ResetDevice()
{
    if (!SetDisplayMode())
        return false;
    ShareRenderSettings();
    const bool restored = resources.RestoreAll();
    // Effect programs and the textures bound to them belonged to the device that went.
    effects.RestoreAll();
    return restored;
}

ozmLight* ozmEngine::NewLight(const ozmLightDesc& desc)
{
    return ozmNewDeviceLight(desc);
}

ozmProjectedShadow* ozmEngine::NewProjectedShadow()
{
    return new ozmShadowTexture;
}

ozmObject* ozmEngine::LoadTexture(const char* name)
{
    if (!name)
        return nullptr;
    return textures.Load(name, 0, 0, true, true);
}

void ozmEngine::ShareRenderSettings()
{
    renderer.normalizeNormals = options.normalizeNormals != 0;
    renderer.useWBuffer = options.wBuffer != 0;
    renderer.wBufferCapable = caps.wBuffer != 0;
    renderer.ambientColour = lights.ambient;
    ozmGetMaterialServices().multitexture = caps.sampler.multiTexture != 0;
    // New meshes carry their own copy of the engine's sampler options.
    ozmGetMeshSettings().sampler = options.sampler;
    ozmGetMeshSettings().blendMatrixLimit = blendMatrixLimit;
    // The palette of a device that blends as many matrices per vertex as the meshes use: meshes
    // whose palettes fit are skinned in it when software skinning is off.
    const bool deviceBlends = static_cast<int>(deviceCaps.MaxVertexBlendMatrices) >= blendMatrixLimit;
    ozmGetMeshSettings().devicePaletteSize =
        deviceBlends ? static_cast<int32_t>(deviceCaps.MaxVertexBlendMatrixIndex) + 1 : 0;
    // Textures get full mip chains only when the device can and the engine wants them.
    ozmGetTextureEnvironment().mipmaps = caps.sampler.mipMapping && options.sampler.mipMapping;
}

bool ozmEngine::ChooseFullScreenMode(const ozmDeviceInfo& device, int& index)
{
    int candidate = 0;
    for (int i = 0; i < device.ModeCount(); ++i) {
        const ozmDisplayMode& m = device.modes[i];
        bool chosen = false;
        if (settings.matchPreferredMode) {
            if (GetModeIndex(m.width, m.height) != settings.preferredModeIndex)
                continue;
            candidate = i;
            chosen = m.bitsPerPixel == settings.preferredColourBits;
        } else if (m.desktopFormat) {
            candidate = i;
            chosen = true;
        }
        if (chosen) {
            index = i;
            currentMode = i;
            return true;
        }
    }
    index = candidate;
    return false;
}

void ozmEngine::ChooseDeviceAndMode(int adapter)
{
    if (adapter < 0 || adapter >= AdapterCount())
        return;
    currentAdapter = adapter;
    ozmAdapterInfo& info = adapters[adapter];
    for (int d = 0; d < info.DeviceCount(); ++d) {
        int mode = 0;
        if (info.devices[d].hardware && ChooseFullScreenMode(info.devices[d], mode)) {
            currentDevice = d;
            return;
        }
    }
    currentDevice = 0;
    if (info.DeviceCount() > 0) {
        int mode = 0;
        ChooseFullScreenMode(info.devices[0], mode);
        currentMode = mode;
    }
}

void ozmEngine::Join(std::string& out, const std::string& folder, const char* name)
{
    out = name ? JoinPath(folder, name) : std::string();
}

void ozmEngine::SetFolder(std::string& folder, const char* path, bool relativeToBase)
{
    folder.clear();
    if (!path)
        return;
    if (relativeToBase)
        GetBasePath(folder, path);
    else
        folder = path;
}

void ozmEngine::SetModelFolder(const char* path, bool relativeToBase)
{
    SetFolder(modelFolder, path, relativeToBase);
    loader->SetModelPath(modelFolder);
}

void ozmEngine::SetTextureFolder(const char* path, bool relativeToBase)
{
    SetFolder(textureFolder, path, relativeToBase);
    ShareFolders();
}

void ozmEngine::ShareFolders() const
{
    ozmTextureEnvironment& env = ozmGetTextureEnvironment();
    env.textureFolder = textureFolder;
    env.baseFolder = baseFolder;
}

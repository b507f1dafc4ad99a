// Shader effects.
//
// An effect couples an effect file (GLSL: see docs/effects.md) with an effect description file
// that says which engine values go into which of the effect's named parameters: matrices,
// camera vectors, constants, textures, light values, the ambient colour, the time, and the
// vertex format from which the vertex declaration is built. While a mesh with an effect is
// drawn the effect is the current effect binding (ozmLowLevel().currentEffect): world matrices
// go to the effect instead of the device, and every draw applies the bindings, begins the
// technique "Default" before the draw and ends it after.
//
// Effects are made by the effect list (ozmeffectlist.h) and live as long as it does; every
// load makes a new effect. Description text is parsed into bounded strings.
#pragma once

#include "engine/core/ozmmatrix.h"
#include "platform/gfx/gfxtypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gfx {
class BaseTexture;
class Effect;
} // namespace gfx

class ozmRenderItem;

// Binding types.
enum ozmEffectBindingType : int32_t {
    kBindView = 1,
    kBindViewDir = 2,
    kBindInvView = 3,
    kBindProj = 4,
    kBindViewProj = 5,
    kBindModelView = 6,
    kBindModelViewProj = 7,
    kBindInvViewPos = 8,
    kBindFloat = 9,
    kBindFloat4 = 12,
    kBindTexture = 15,
    kBindTextureCube = 16,
    kBindTextureInMesh = 17,
    kBindTextureInMeshCube = 18,
    kBindSpotlightInfinite = 19,
    kBindLightDir = 20,
    kBindTime = 21,
    kBindAmbient = 22,
};

struct ozmEffectBinding {
    std::string name;
    std::string second; // spot lights only; may be empty
    std::string third;
    int32_t type = 0;
    int32_t stage = 0; // in-mesh textures: 0 diffuse, 1 bump, 2 environment
    float values[4] = {};
    gfx::BaseTexture* texture = nullptr; // loaded by texture bindings; one reference held
    std::string textureFile;
};

// What an effect reads of the lights and textures of the engine; the engine object plugs its
// light manager and texture manager in (it sets ozmEffect::services while it lives). Without
// services the light bindings find no light and texture bindings load nothing.
class ozmEffectServices {
public:
    virtual ~ozmEffectServices() = default;
    // A texture of that file (cube map when asked) with one reference for the caller, or null.
    virtual gfx::BaseTexture* LoadTexture(const char* file, bool cube) = 0;
    // Light k: diffuse colour, direction, position and type (0 point); false when none.
    struct Light {
        float diffuse[3] = {};
        ozmVector3 direction;
        ozmVector3 position;
        int type = 0;
    };
    virtual bool GetLight(int k, Light& light) = 0;
    virtual uint32_t AmbientColour() = 0;
    // The world position of the root bone of item's frame; false when it has none.
    virtual bool RootBonePosition(const ozmRenderItem*, ozmVector3&) { return false; }
};

class ozmEffectBase {
public:
    virtual ~ozmEffectBase();
    virtual bool Load(const char* path);
    virtual void Clear();
    virtual bool Apply();
    virtual void SetWorld(int index, const ozmMatrix* m);
    virtual void Begin();
    virtual void End();

    int32_t passCount = 0;
    ozmRenderItem* currentMesh = nullptr;
    const ozmMatrix* world0 = nullptr;
    std::string descriptionPath;
    std::string effectPath;
    std::vector<ozmEffectBinding> bindings;
    uint32_t formatMask = 0;
    std::string worldName;
    int32_t worldCount = 1;
};

class ozmEffect : public ozmEffectBase {
public:
    ~ozmEffect() override;
    // Reads and parses the description, builds the declaration and compiles the effect file.
    bool Load(const char* path) override;
    void Clear() override;
    bool Apply() override;
    void SetWorld(int index, const ozmMatrix* m) override;
    void Begin() override;
    void End() override;

    // After a device reset: the device effect compiled again on the current device and the
    // bound textures taken afresh (both belonged to the device that went). False when the
    // effect does not compile on the new device; the mesh then draws without it.
    bool Restore();

    // Parses description text (the whole file) as read from descriptionFile. The effect file
    // name of line 1 is kept as given; Load resolves it. Textures are not loaded.
    void ParseDescription(const char* text, size_t size);
    // The effect file name as given on line 1.
    const std::string& EffectFileName() const { return effectFileName_; }
    gfx::Effect* DeviceEffect() const { return device_; }
    bool HasBegun() const { return begun_; }
    // The vertex declaration built from the format mask (ends with the end marker).
    const std::vector<gfx::D3DVERTEXELEMENT9>& Declaration() const { return declaration_; }

    static ozmEffectServices* services; // not owned

private:
    void LoadTextures();
    bool MakeDeviceEffect();
    void ReleaseDeviceEffect();

    std::string effectFileName_;
    std::vector<gfx::D3DVERTEXELEMENT9> declaration_;
    gfx::Effect* device_ = nullptr;
    bool begun_ = false;
};

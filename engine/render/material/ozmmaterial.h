// Materials: how a mesh's surface looks.
//
// A material holds four colours and a specular power for the device's lighting, an opacity
// that decides the mesh's render list, up to four stage textures in fixed roles (0 diffuse,
// 1 bump, 2 environment, 3 detail), an optional effect description name and thirteen float
// tracks animating its colours. From the stages present and the device's abilities it
// chooses a technique (0..10), the mesh's render type; for each technique it knows how to set
// the device's material and texture stages (ozmmaterialapply.cpp).
//
// Reference passing: a material holds each stage texture as many times as it is itself held,
// so AddRef(n) and Release pass straight on to the textures, and putting a texture into or
// out of a stage adds or removes (material count) references at once.
//
// Textures come from the texture manager (ozmmaterialtextures.h); what the engine object tells
// materials is kept in ozmMaterialServices. ozmWinMaterial is the class the engine makes
// for every material; it adds sharing and cloning. Main thread only.
#pragma once

#include "engine/core/ozmfloattrack.h"
#include "engine/core/ozmobject.h"
#include "engine/render/draw/ozmrenderitem.h"

#include <cstdint>
#include <string>

class ozmTextureBase;
class ozmMaterial;
struct ozmSamplerOptions;

enum : int32_t {
    OZM_STAGE_DIFFUSE = 0,
    OZM_STAGE_BUMP = 1,
    OZM_STAGE_ENVIRONMENT = 2,
    OZM_STAGE_DETAIL = 3,
    OZM_STAGE_COUNT = 4,
};

constexpr int32_t kOzmNoTextureTechnique = 10;
constexpr uint32_t OZM_TEXLOAD_BUMP = 0x20;    // bump conversion
constexpr uint32_t OZM_TEXLOAD_ANEW = 0x200;   // the texture manager loads again
constexpr uint32_t OZM_TEXLOAD_SHADOW = 0x400; // the application's shadow textures

// What materials need from the rest of the engine. hasEngine false leaves the technique as
// it was (nothing to ask the device about).
struct ozmMaterialServices {
    bool hasEngine = false;
    bool multitexture = true;  // the device can use two textures at once
    bool bumpSupport = false;  // device bump mapping and the engine's bump setting
    float materialTime = 0.0f; // drives the colour tracks
    // The engine's sampler requests and the device's sampler abilities (the engine object's
    // records while one exists; null otherwise).
    const ozmSamplerOptions* engineSampler = nullptr;
    const ozmSamplerOptions* capsSampler = nullptr;
};
ozmMaterialServices& ozmGetMaterialServices();

// A drawable that carries its own sampler options (meshes do): a material drawing it uses them.
class ozmSamplerSource {
public:
    virtual ~ozmSamplerSource() = default;
    virtual const ozmSamplerOptions* GetSamplerOptions() const = 0;
};

class ozmMaterial : public ozmObject, public ozmRenderMaterial {
public:
    // Track order: diffuse r g b, ambient r g b, specular r g b, emissive r g b, opacity.
    static constexpr int kTrackCount = 13;

    ozmMaterial() = default;
    ~ozmMaterial() override;

    int AddRef(int n) override;
    int Release(bool destroy) override;
    virtual ozmMaterial* Share() { return nullptr; }
    virtual ozmMaterial* Clone(bool withTextures) const
    {
        (void)withTextures;
        return nullptr;
    }

    // Colours; alphas are never changed by them.
    void SetDiffuse(float r, float g, float b) { SetRGB(diffuse, r, g, b); }
    void SetDiffuseLevel(float v) { SetRGB(diffuse, v, v, v); }
    void SetAmbient(float r, float g, float b) { SetRGB(ambient, r, g, b); }
    void SetAmbientLevel(float v) { SetRGB(ambient, v, v, v); }
    void SetSpecular(float r, float g, float b) { SetRGB(specular, r, g, b); }
    void SetEmissive(float r, float g, float b) { SetRGB(emissive, r, g, b); }
    void SetEmissiveLevel(float v) { SetRGB(emissive, v, v, v); }
    void SetPower(float p) { power = p; }
    void SetOpacity(float v) { opacity = v; }
    float GetOpacity() const { return opacity; }
    void SetDefaultColours();

    // Stage names alone (no loading); each re-chooses the technique.
    void SetDiffuseTextureName(const char* name) { SetStageName(OZM_STAGE_DIFFUSE, name); }
    void SetBumpTextureName(const char* name) { SetStageName(OZM_STAGE_BUMP, name); }
    void SetEnvironmentTextureName(const char* name) { SetStageName(OZM_STAGE_ENVIRONMENT, name); }
    void SetStage3TextureName(const char* name) { SetStageName(OZM_STAGE_DETAIL, name); }

    // Stage textures by name: whether a texture was obtained (an empty or null name clears the
    // stage and gives true). A diffuse name ending in ".ifl" starts an animated list.
    bool SetDiffuseTexture(const char* name, bool recreate, uint32_t flags);
    bool SetBumpTexture(const char* name, bool recreate, uint32_t flags);
    bool SetEnvironmentTexture(const char* name, bool recreate, uint32_t flags);
    bool SetStage3Texture(const char* name, bool recreate, uint32_t flags);
    bool LoadStageTexture(int32_t stage, const char* name, int32_t texCoordSet, uint32_t flags,
                          bool recreate);
    // Puts texture (whose caller reference the material takes) into a stage.
    bool AssignStageTexture(int32_t stage, ozmTextureBase* texture);
    bool AssignDiffuseTexture(ozmTextureBase* texture)
    {
        return AssignStageTexture(OZM_STAGE_DIFFUSE, texture);
    }

    bool HasAlpha() const;
    bool UnloadTextures();
    bool ReloadTextures();
    void ChooseTechnique();
    bool Equals(const ozmMaterial* other) const;
    void CopyTo(ozmMaterial* target, bool withTextures) const;
    void SetEffectName(const char* name) { effectName = name ? name : ""; }

    // Device side (ozmmaterialapply.cpp): each gives false only when the device refuses the
    // material colours.
    bool ApplyColours();
    void ApplyStage(int32_t stage, uint32_t colourOp, int32_t texCoordIndex);
    void DisableStage(int32_t stage);
    void DisableAllStages();
    bool ApplyStageSetup(int32_t setup);
    bool ApplyTechnique(int technique, int pass) override;
    void SelectItem(const ozmRenderItem* item) override;
    bool WantsEnvironmentCoords() const override { return textures[OZM_STAGE_ENVIRONMENT] != nullptr; }
    gfx::BaseTexture* StageTexture(int stage) const override;

    ozmTextureBase* GetStageTexture(int32_t stage) const { return textures[stage]; }
    const std::string& GetStageName(int32_t stage) const { return names[stage]; }

    float diffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    float ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    float specular[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float emissive[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float power = 0.0f;
    float opacity = 1.0f;
    std::string names[OZM_STAGE_COUNT];
    int32_t texCoordSets[OZM_STAGE_COUNT] = {};
    ozmTextureBase* textures[OZM_STAGE_COUNT] = {};
    int32_t technique = kOzmNoTextureTechnique;
    ozmFloatTrack tracks[kTrackCount];
    const ozmSamplerOptions* deviceOptions = nullptr; // null: the engine's settings record
    bool plainModulate = true;
    std::string effectName; // empty: no effect

private:
    static void SetRGB(float* colour, float r, float g, float b)
    {
        colour[0] = r;
        colour[1] = g;
        colour[2] = b;
    }
    void SetStageName(int32_t stage, const char* name);
    void ReleaseStage(int32_t stage);
};

class ozmWinMaterial : public ozmMaterial {
public:
    ozmWinMaterial() = default;
    ~ozmWinMaterial() override;
    ozmMaterial* Share() override
    {
        AddRef(1);
        return this;
    }
    ozmMaterial* Clone(bool withTextures) const override;
};

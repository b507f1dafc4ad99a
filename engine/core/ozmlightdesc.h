// A light's description, as model files carry it, and the light base class.
//
// ozmLightDesc is a value: copying it copies every field and shares the bulb texture (one
// more reference). The device fields from diffuse to phi follow the graphics device's light
// record. ozmLight is what the light manager keeps; the rendering layer derives the device
// lights from it and makes them through the engine's light factory (ozmEngineCore::NewLight).
#pragma once

#include "engine/core/ozmvector3.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

class ozmObject;

enum ozmLightType : int32_t {
    OZM_LIGHT_POINT = 0,
    OZM_LIGHT_SPOT = 1,
    OZM_LIGHT_DIRECTIONAL = 2,
    OZM_LIGHT_DIRECTIONAL_UNSHADOWED =
        3, // lights as a directional one; ground shadows take no direction from it
};

struct ozmLightDesc {
    ozmLightDesc() = default;
    ozmLightDesc(const ozmLightDesc& other);
    ozmLightDesc& operator=(const ozmLightDesc& other);
    ~ozmLightDesc();

    // Loads the bulb texture by name through the engine (with reload, replaces one already
    // loaded).
    void LoadBulbTexture(bool reload);
    void ReleaseBulbTexture();

    int32_t type = OZM_LIGHT_POINT;
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    float specular[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ozmVector3 position;
    ozmVector3 direction;
    float extra[2] = {};
    float range = std::sqrt(FLT_MAX);
    float falloff = 1.0f;
    float attenuation0 = 1.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    float theta = 3.14159265358979f / 4.0f;
    float phi = 3.14159265358979f / 4.0f;
    bool active = true;
    uint8_t fileFlags[2] = {}; // the record's second and third flag bytes as read; the engine reads neither
    std::string name;
    std::string bulbTextureName;
    ozmObject* bulbTexture = nullptr; // shared
};

class ozmLight {
public:
    explicit ozmLight(const ozmLightDesc& d) : desc(d) {}
    virtual ~ozmLight() = default;
    ozmLight(const ozmLight&) = delete;
    ozmLight& operator=(const ozmLight&) = delete;

    virtual bool Apply() = 0;
    virtual bool Disable() = 0;
    // Per-frame hook.
    virtual bool Reset() { return true; }

    ozmLightDesc desc;
    int32_t index = -1; // device light index once added
    bool enabled = false;
};

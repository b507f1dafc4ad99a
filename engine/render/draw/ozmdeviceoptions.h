// Device options: what the engine asks of the device, and what the created device can do.
//
// The display object holds two records of this shape. The settings record carries the
// engine's requests with the defaults below; the capability record is filled from the device's
// capabilities when a device is created. The sampler block is applied per texture stage by the
// materials and copied into every mesh.
#pragma once

#include <cstdint>

struct ozmSamplerOptions {
    uint8_t bumpMapping = 1;
    uint8_t multiTexture = 1; // at least two simultaneous textures
    uint8_t mipMapping = 1;
    uint8_t anisoMag1 = 0;
    uint8_t anisoMag2 = 0;
    uint8_t anisoMag3 = 1;
    uint8_t linearMag = 1;
    uint8_t pointMag = 1;
    uint8_t anisoMin = 1;
    uint8_t linearMin = 1;
    uint8_t pointMin = 1;
    uint8_t linearMip = 1;
    uint8_t pointMip = 1;
    float lodBias = 0.0f;
    uint8_t clampAddress = 0;

    bool operator==(const ozmSamplerOptions&) const = default;
};

struct ozmDeviceOptions {
    uint8_t hwRasterization = 1;
    uint8_t hwVertexProcessing = 1; // settings: allowed; caps: directional lights
    uint8_t pureDevice = 1;
    uint8_t softwareVertexProcessing = 0; // settings: forced; caps: mixed processing in use
    uint8_t meshOption = 0;
    uint8_t hwTransform = 1; // settings: allowed; caps: vertex blending usable
    uint8_t skinning = 0;
    uint8_t wFog = 1;
    uint8_t tableFog = 1;
    uint8_t vertexFog = 0;
    uint8_t wBuffer = 0;
    int depthBits = 15;
    int multiSampleType = 0; // 0 or 1 = none, 2..16 samples
    ozmSamplerOptions sampler;
    uint8_t normalizeNormals = 0;

    // A record with every field cleared (the capability record before a device exists).
    static ozmDeviceOptions Cleared();
};

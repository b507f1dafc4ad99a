// The particle-system node: a frame that also carries one emitter's parameters.
//
// Model loaders make one for each particle-system record of a model file and fill the
// parameters field by field; the node is named, linked, updated and released like any frame.
// Nothing in the engine simulates or draws particles from it yet, so the parameters are data
// kept with the model.
#pragma once

#include "engine/core/ozmframe.h"

#include <cstdint>
#include <vector>

// The record's switches and words carry no meaning the engine knows: each switch is named after
// the group of the record it closes, and each word after the group it stands in.
struct ozmEmitterParams {
    int32_t count = 100;
    float rates[7] = {0.1f, 0.01f, 0.0f, 1.0f, 0.01f, 0.0f, 0.2f};
    bool rateGroupSwitch = false;
    float shape[13] = {8.0f, 0.2f, 0.0f, 1.0f, 0.0f, 0.2f, 8.0f, 0.1f, 0.0f, 1.0f, 0.0f, 0.2f, 0.0f};
    bool shapeGroupSwitch = false;
    float colour[9] = {0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    int32_t colourGroupWords[2] = {};
    bool colourGroupSwitch = false;
    int32_t linkGroupWords[2] = {}; // before the link
    int32_t link = -1;
    int32_t linkGroupWord = 0; // after the link
    float scale = 1.0f;
    bool linkGroupSwitch = false;
    bool lastSwitch = false;
    std::vector<float> values;
};

// Owned emitter parts (none in this engine yet).
class ozmEmitterObject {
public:
    virtual ~ozmEmitterObject() = default;
};

class ozmParticleSystem : public ozmFrame {
public:
    ozmParticleSystem() = default;
    ~ozmParticleSystem() override;

    // Frees the emitter arrays and objects and takes the node out of its parent's tree (it
    // survives that, held by the caller).
    void Clear();

    ozmEmitterParams params;
    std::vector<float> arrayA;
    std::vector<float> arrayB;
    int32_t one = 1;
    int32_t zero = 0;
    ozmEmitterObject* emitter = nullptr; // owned
    ozmEmitterObject* second = nullptr;  // owned
};

// An animated texture: the frames of an ".ifl" list shown one after another on stage 0 of a
// material, each for its duration in seconds of accumulated frame time.
//
// A sequence holds one reference to its material and one to each frame texture, released in
// Clear. Update runs once per rendered frame (the texture manager's UpdateSequences): it adds
// the engine timer's frame time, moves to the next frame when the current one's duration has
// passed (back to 0 after the last with the loop bit, else staying on the last), and puts the
// current frame's texture into the material every time.
#pragma once

#include "engine/core/ozmobject.h"
#include "engine/render/texture/ozmtexturebase.h"

#include <cstdint>
#include <vector>

class ozmMaterial;

enum : int32_t {
    OZM_SEQ_STOPPED = 1,
    OZM_SEQ_LOOP = 2,
};

struct ozmTextureSequence {
    struct Frame {
        float duration = 0.0f;
        ozmTextureBase* texture = nullptr; // one reference held
    };

    ozmTextureSequence* prev = nullptr;
    ozmTextureSequence* next = nullptr;
    float elapsed = 0.0f;
    int32_t flags = OZM_SEQ_LOOP;
    int32_t current = 0;
    ozmMaterial* material = nullptr; // one reference held
    std::vector<Frame> frames;

    ozmTextureSequence() = default;
    ~ozmTextureSequence() { Clear(); }
    ozmTextureSequence(const ozmTextureSequence&) = delete;
    ozmTextureSequence& operator=(const ozmTextureSequence&) = delete;

    // Loads the frame through the engine's texture manager; false when it cannot be loaded.
    bool AddFrame(const char* name, float duration, bool restore);
    // Holds the new material (none allowed) and releases the old one.
    void SetMaterial(ozmMaterial* newMaterial);
    void Update();
    // Releases the material and every frame texture.
    void Clear();
};

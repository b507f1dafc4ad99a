/*
 * Implements a texture sequence's behaviour. AddFrame loads a frame through the engine's texture
 * manager and keeps the reference that Load hands over. SetMaterial swaps the held material.
 * Update advances by the engine timer and pushes the current frame's texture into the material.
 * Clear gives back every held reference and rewinds the sequence.
 */
#include "engine/render/material/ozmtexturesequence.h"

#include "engine/core/ozmenginecore.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/material/ozmtexturemanager.h"

bool ozmTextureSequence::AddFrame(const char* name, float duration, bool restore)
{
    ozmTextureManager* manager = ozmGetTextureManager();
    // Without an engine manager no frame is added and the call returns false. The alternative
    // argument is passed as true.
    ozmTextureBase* texture = manager ? manager->Load(name, 0, 0, restore, true) : nullptr;
    if (!texture)
        return false;
    // Load handed over one reference: that is the one the sequence holds.
    frames.push_back({duration, texture});
    return true;
}

void ozmTextureSequence::SetMaterial(ozmMaterial* newMaterial)
{
    // The new material gains its reference before the old one is released, so setting the material
    // the sequence already holds never drops it to zero on the way.
    if (newMaterial)
        newMaterial->AddRef(1);
    if (material)
        material->Release(true);
    material = newMaterial;
}

void ozmTextureSequence::Update()
{
    if ((flags & OZM_SEQ_STOPPED) || frames.empty())
        return;
    // Without an engine the time does not advance, so the sequence stays on its frame.
    elapsed += gEngine ? gEngine->GetTimer().delta : 0.0f;
    // The sequence moves at most one frame per Update, and any leftover time is discarded. For
    // example, a 0.1 s frame with 0.25 s elapsed moves one frame and starts the next at 0. Without
    // the loop bit the last frame repeats.
    if (elapsed >= frames[static_cast<size_t>(current)].duration) {
        if (current + 1 < static_cast<int32_t>(frames.size()))
            ++current;
        else if (flags & OZM_SEQ_LOOP)
            current = 0;
        elapsed = 0.0f;
    }
    ozmTextureBase* texture = frames[static_cast<size_t>(current)].texture;
    // The material takes the reference it is handed.
    if (material && texture)
        material->AssignDiffuseTexture(texture->Share());
}

void ozmTextureSequence::Clear()
{
    SetMaterial(nullptr);
    for (Frame& f : frames)
        if (f.texture)
            f.texture->Release(true);
    frames.clear();
    current = 0;
    elapsed = 0.0f;
}

// An entity places one loaded model in the world and updates it every frame.
//
// It holds one reference on its model, owns its placement (the transform matrix is the world
// matrix given to the model's top frame), an optional projected shadow and an orientation
// component, and forwards clip playing and frame look-ups to the model. Application classes
// derive from it. Not reference counted: its owner deletes it, and the destructor unloads.
//
// Projected shadows are made by the rendering layer through the engine's factory
// (ozmEngineCore::NewProjectedShadow); models come from the engine's model cache.
#pragma once

#include "engine/core/ozmentitycomponent.h"
#include "engine/core/ozmmatrix.h"
#include "engine/core/ozmmatrixpair.h"

#include <cstdint>

class ozmEntity;
class ozmFile;
class ozmFrame;

// A shadow texture projected under an entity (the rendering layer implements it).
class ozmProjectedShadow {
public:
    virtual ~ozmProjectedShadow() = default;
    virtual bool Create(ozmEntity* caster, int textureSize, float extent, const float* centre,
                        const float* ground) = 0;
    // Renders the shadow for the default light.
    virtual bool Render() = 0;
};

struct ozmEntityMotion {
    float values[6] = {};
    float gravity = -9.81f;
    float value = 0.0f;
    ozmVector3 vectors[3];
    int32_t number = 0;
};

class ozmEntity {
public:
    ozmEntity();
    virtual ~ozmEntity();
    ozmEntity(const ozmEntity&) = delete;
    ozmEntity& operator=(const ozmEntity&) = delete;

    virtual bool LoadModel(const char* name, uint32_t flags);
    virtual void Unload();
    virtual bool IsReady() { return true; }
    virtual void OnUnload() {}
    virtual void UpdateAttachment();
    virtual bool Update();

    // Takes over the caller's reference to model (none: no model).
    void SetModel(ozmFile* newModel);
    bool CreateShadow(int textureSize, float extent, const float* centre, const float* ground);
    void RemoveShadow();

    ozmFrame* GetTopFrame() const;
    ozmFrame* FindFrame(const char* name) const;
    bool PlayClip(int clip, float blendTime, ozmFrame* frame = nullptr);
    bool PlayClipWithFlags(int clip, uint32_t flags, float blendTime, ozmFrame* frame = nullptr);
    void ResetPose();
    void RestartAnimation();
    void PauseAnimation();
    void ResumeAnimation();
    float* TransformPoint(float* out, const float* in) const;
    float* TransformPoint(float* point) const { return TransformPoint(point, point); }

    const ozmMatrix& World() const { return placement.transform; }

    ozmMatrixPair placement;
    ozmFile* model = nullptr; // one reference held
    float extent = 0.0f;
    ozmProjectedShadow* projectedShadow = nullptr; // owned
    ozmEntityMotion motion;
    ozmMatrixPair lastPlacements[2];
    ozmMatrixPair* pendingPre = nullptr;  // owned
    ozmMatrixPair* pendingPost = nullptr; // owned
    ozmFrame* boneLink = nullptr;
    ozmMatrix boneBasis;
    bool setUp = false;
    ozmEntityComponent component;

private:
    void Measure();
    void FreeBoneLink();
    void UpdateOrientation();
};

// The part of the process-wide engine object that the engine's foundation needs.
//
// There is one engine object per process, reached through gEngine. The rendering layer's
// engine object derives from this class and adds the device, the managers and the folders;
// foundation code (containers, files, animation, frames) sees only what is declared here, so
// it stays usable and testable without a window.
//
// Constructing an ozmEngineCore makes it the process-wide engine when none exists yet;
// destroying it clears gEngine again.
//
// The scene graph calls forward into layers above it through a few hooks declared here: the
// viewport rectangles and the scene's animation time (read by cameras), the model cache
// (entities load models, dying models leave it), and factories for lights, bulb textures and
// projected shadows. The defaults make nothing, so the foundation runs alone in tests.
#pragma once

#include "engine/core/ozmerror.h"
#include "engine/core/ozmpack.h"
#include "engine/core/ozmtimer.h"

#include <cstdint>

class ozmCamera;
class ozmFile;
class ozmLight;
class ozmObject;
class ozmProjectedShadow;
struct ozmLightDesc;

// A viewport's rectangle in back-buffer pixels.
struct ozmViewportRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The model loader's cache as the scene graph sees it.
class ozmModelCache {
public:
    virtual ~ozmModelCache() = default;
    // The model of that name (cached, cloned or newly read), or null. The caller holds one
    // reference.
    virtual ozmFile* Load(const char* name, uint32_t flags) = 0;
    // Forgets a model that is being destroyed; a model that is not cached is ignored.
    virtual void Remove(ozmFile* file) = 0;
};

class ozmEngineCore {
public:
    ozmEngineCore();
    virtual ~ozmEngineCore();
    ozmEngineCore(const ozmEngineCore&) = delete;
    ozmEngineCore& operator=(const ozmEngineCore&) = delete;

    ozmErrorHandler& GetErrorHandler() { return *errorHandler_; }
    // Replaces the reporter (tests watch reports through their own). Takes ownership.
    void SetErrorHandler(ozmErrorHandler* handler);

    // The frame timer every animated part reads its frame time from.
    ozmTimer& GetTimer() { return timer_; }

    // The packs every file open looks in first.
    ozmPackList& GetPackList() { return packs_; }

    virtual bool IsFullScreen() const { return fullScreen_; }
    void SetFullScreen(bool fullScreen) { fullScreen_ = fullScreen; }

    static constexpr int kViewportCount = 24;
    // The rectangle of viewport index (0..23); an index outside gives an empty rectangle.
    virtual ozmViewportRect GetViewportRect(int index) const;
    void SetViewportRect(int index, const ozmViewportRect& rect);

    // A new light of the class for desc's type (0..3), owned by the caller; null when the
    // engine has no lights.
    virtual ozmLight* NewLight(const ozmLightDesc& desc);
    // The shared texture of that name with one reference for the caller, or null.
    virtual ozmObject* LoadTexture(const char* name);
    // A new, empty projected shadow owned by the caller, or null.
    virtual ozmProjectedShadow* NewProjectedShadow();

    ozmCamera* currentCamera = nullptr;  // the camera reset last; read by lights and culling
    float animationTime = 0.0f;          // scene time in seconds; drives camera tracks
    ozmModelCache* modelCache = nullptr; // not owned

private:
    ozmViewportRect viewports_[kViewportCount];
    ozmErrorHandler* errorHandler_;
    ozmTimer timer_;
    ozmPackList packs_;
    bool fullScreen_ = false;
};

extern ozmEngineCore* gEngine;

// The part of the process-wide engine object that the engine's foundation needs.
//
// There is one engine object per process, reached through gEngine. The rendering layer's
// engine object derives from this class and adds the device, the managers and the folders;
// foundation code (containers, files, animation, frames) sees only what is declared here, so
// it stays usable and testable without a window.
//
// Constructing an ozmEngineCore makes it the process-wide engine when none exists yet;
// destroying it clears gEngine again.
#pragma once

#include "engine/core/ozmerror.h"
#include "engine/core/ozmpack.h"
#include "engine/core/ozmtimer.h"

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

private:
    ozmErrorHandler* errorHandler_;
    ozmTimer timer_;
    ozmPackList packs_;
    bool fullScreen_ = false;
};

extern ozmEngineCore* gEngine;

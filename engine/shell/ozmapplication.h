// The engine's window and main-loop base class.
//
// The application embeds the one engine object, owns the main window and its window procedure,
// keeps the registered scenes and the current one, runs one frame at a time (timer tick, the
// scene's update, the switch to the next scene between frames, the message pump, the input
// update) and renders the current scene. The program's application class derives from it.
//
// A still scene (ozmSceneBase::Still) is drawn again only after something that can change it:
// a window message, input, a switch of scene, a display reset or the end of a picture the scene
// showed for a while (ozmSceneBase::ChangeAt), in the frame that brings it and the next.
// PaceFrame, between two frames of the main loop, keeps drawn frames to the display's pace,
// waits for the next message after a frame that drew nothing, and lets an unpaced scene's
// frames follow each other at once.
//
// Lifecycle: constructed -> Create (window, engine start, first device, active) -> Start
// (input, first scene entered) -> Frame/Render until one reports false -> Stop -> Shutdown
// (inactive, device released) -> destroyed. Stop and Shutdown may run more than once (closing
// the window shuts down from inside the message pump before the loop ends); a repeat does
// nothing harmful. Everything runs on the thread that created the window.
#pragma once

#include "engine/shell/ozmframepacer.h"
#include "engine/shell/ozmpcengine.h"
#include "engine/shell/ozmscenebase.h"

#include <cstdint>
#include <vector>

class ozmApplication {
public:
    ozmApplication();
    virtual ~ozmApplication();
    ozmApplication(const ozmApplication&) = delete;
    ozmApplication& operator=(const ozmApplication&) = delete;

    // The window (created when the settings hold none; written back into them), the engine's
    // start, the first device and viewports.
    virtual bool Create(ozmDisplaySettings& settings);
    virtual void Shutdown();
    virtual bool Start();
    virtual void Stop();
    virtual bool Frame();
    virtual void Hook(void*) {}
    virtual bool Render();
    // Viewports reset, device made again, viewport 0 over the back buffer.
    virtual bool ResetDisplay();
    virtual bool RestoreTextures();
    virtual void TickTimer(uint32_t time, bool useGiven);
    // A hidden window of that client size (the device set-up may size it again).
    virtual void* CreateMainWindow(void* instance, int width, int height);
    virtual void ShutdownHook() {}
    // False when the quit message arrives.
    virtual bool PumpMessages();
    virtual intptr_t WindowProc(void* window, uint32_t message, uint32_t wParam, uint32_t lParam);

    // True when the last Render drew a picture.
    bool FrameDrawn() const { return frameDrawn_; }
    // The pause or wait before the next frame.
    void PaceFrame();

    // False when the id is already registered. The first scene added becomes current.
    bool AddScene(int id, ozmSceneBase* scene);

    ozmViewportSet& Viewports() { return engine.viewportSet; }

    ozmPCEngine engine;
    std::vector<ozmSceneBase*> scenes; // not owned
    std::vector<int> sceneIds;
    ozmSceneBase* current = nullptr;
    void* window = nullptr;
    int fixedStepMs = 0; // 0 = real time; else each tick advances exactly this much
    ozmFramePacer pacer;

private:
    void ResetFrameTimer();
    // Whether the current scene must be drawn in this frame.
    bool MustDraw() const;

    int quietFrames_ = 0;  // frames since the last one that could change the picture
    bool changed_ = false; // a switch or a display reset since the last frame's end
    int messagesHandled_ = 0;
    bool frameDrawn_ = false;
};

// The application object, set when its Create begins (the window procedure reaches it so).
extern ozmApplication* gApplication;

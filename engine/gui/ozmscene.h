// The engine scene: what one screen of the program puts on the display.
//
// A scene owns the cameras its viewports show (one per camera slot, with a slot -> camera
// order that Enter makes the identity again), one captured picture per viewport, a background
// picture drawn behind one viewport, a software cursor picture, its print font and a layout
// table. Render draws one frame: the 24 viewports of the engine's viewport set in drawing
// order (each cleared, updated by the scene, flushed through the render queue, optionally
// captured and then shown frozen), then the eight overlay layers (statistics panels, the
// widget layer, layer callbacks), and presents it. Screens derive from it and override the
// per-viewport Update, Init and Release.
//
// Lifecycle: constructed with its screen -> Enter (font, Init, queue reset) -> Render each
// frame while `ready` -> Leave (Release, pictures and snapshots freed) -> Enter again ...
// Cameras live as long as the scene. The scene reaches the device, the queue and the viewport
// set through the engine object; without one nothing is drawn. Main thread only.
#pragma once

#include "engine/core/ozmcamera.h"
#include "engine/gui/imagewidget.h"
#include "engine/gui/layouttable.h"
#include "engine/gui/ozmfont.h"
#include "engine/render/queue/ozmoverlay.h"
#include "engine/render/queue/ozmscenebatch.h"
#include "engine/render/texture/ozmimage.h"
#include "engine/shell/ozmscenebase.h"
#include "engine/shell/ozmviewport.h"

#include <cstdint>
#include <memory>
#include <vector>

class ozmFile;
class ozmFrame;
class ozmLightManager;
class ozmRendererDX9;

class ozmScene : public ozmSceneBase {
public:
    // Camera slots 0 .. max(cameraCount, 1) - 1 exist from the start.
    explicit ozmScene(int cameraCount = 1);
    ~ozmScene() override;
    ozmScene(const ozmScene&) = delete;
    ozmScene& operator=(const ozmScene&) = delete;

    // The screen's own steps.
    virtual bool Update() { return true; }
    virtual bool Init() { return true; }
    virtual void Release() {}
    // The device viewport, its clear and the camera's matrices; false (reported) when the
    // device refuses the rectangle.
    virtual bool SetViewport(const ozmViewport& viewport);
    virtual void DrawStats();
    virtual bool BeginScene();
    virtual bool EndScene();
    // Draws what the viewport's update queued; the default flushes the render queue.
    virtual bool RenderViewport(const ozmViewport& viewport);
    virtual bool Present();

    bool Enter() override;
    void Leave() override;
    bool Render() override;
    bool RenderOverlays(bool nested);
    bool FlushRenderQueue();

    // Null for a slot outside the cameras or whose order entry names no camera.
    ozmCamera* GetCamera(int slot) const;
    int GetCameraCount() const { return static_cast<int>(cameras.size()); }
    void SetCameraOrder(const int* order, int count);
    // Slot -1 appends a slot; a slot beyond the last creates every slot up to it. Negative
    // slots other than -1 are refused (null).
    ozmCamera* SetCamera(const ozmCameraSettings& settings, int slot);
    ozmCamera* AddFrameCamera(ozmFrame* eye, ozmFrame* target, int slot);
    // The file's cameras into slots firstSlot.. below slotLimit; returns the next free slot.
    int AddFileCameras(ozmFile* file, int firstSlot, int slotLimit);
    // A null or empty name removes the background.
    bool SetBackground(const char* picture, int viewport);
    // Reads the viewport's rectangle of the back buffer into its snapshot; false for an index
    // outside 0..23 or when the rectangle cannot be read.
    bool CaptureViewport(int index);
    void ReleaseCurrentCamera();

    // The scene entered last and not left since; null when none.
    static ozmScene* Current();
    // The render queue the scene flushes (the meshes' queue); null when there is none.
    static ozmRendererDX9* Queue();
    // Set exactly while a viewport's RenderViewport runs.
    static inline bool drawingViewport = false;

    ozmFont font;
    LayoutTable layout;
    ImageWidget background;
    uint8_t backgroundShown = 0;
    int backgroundViewport = 0;
    ImageWidget cursorImage;
    uint8_t cursorImageShown = 0;
    int cursorOffsetX = 0;
    int cursorOffsetY = 0;
    ozmImage snapshots[kViewportCount];
    bool (*viewportCallback)() = nullptr;
    int currentViewport = 0;
    uint8_t ready = 0;
    std::vector<std::unique_ptr<ozmCamera>> cameras;
    std::vector<int> cameraOrder;
    uint8_t statsShown = 0;
    ozmSceneBatch batch;
    uint8_t purgeOnLeave = 0;
    // What DrawStats formats while `statsShown` is set.
    char frameRateText[64] = {};

private:
    bool DrawViewport(int index, ozmViewport& viewport);
    // The engine's light manager; null without an engine.
    static ozmLightManager* Lights();
    void ResetCameraOrder();
};

// Prints a queued screen text with the current scene's font; the render queue's text hook.
void ozmPrintQueuedText(const ozmText2D& text);

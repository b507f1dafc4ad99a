/*
 * Runs a scene's lifetime and its frames: camera slots and their order, a background and a cursor
 * picture, viewport snapshots, entering and leaving, and drawing every viewport and overlay layer.
 * Enter creates the font, makes the scene the one Current returns (which ozmPrintQueuedText relies
 * on), runs Init and then resets the render queue with the first camera; Leave undoes all of this.
 * Render brackets a frame with BeginScene and EndScene. In between it sorts the viewport set,
 * draws each enabled viewport through DrawViewport, handles the one-shot and capture flags, draws
 * the layers through RenderOverlays and presents. The timer's delta is shared state that Render
 * rewrites for each viewport and restores before returning.
 */
#include "engine/gui/ozmscene.h"

#include "engine/core/ozmfile.h"
#include "engine/gui/ozmstatspanels.h"
#include "engine/gui/widgetlayer.h"
#include "engine/load/ozmloader.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/material/ozmtexturemanager.h"
#include "engine/render/mesh/ozmlightmanager.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "engine/shell/ozmengine.h"
#include "platform/gfx/gfxdevice.h"

#include <cstdio>

namespace {

ozmScene* gEnteredScene = nullptr;

constexpr float kLeaveFrameRate = 30.0f;

} // namespace

ozmScene::ozmScene(int cameraCount)
{
    // A count of 0 or 1 still gives one slot. Example: 3 makes SetCamera build slots 0..2 with
    // order {0, 1, 2}; only slot 2 is reset from the settings.
    const int slots = cameraCount > 1 ? cameraCount : 1;
    SetCamera(ozmCameraSettings(), slots - 1);
    // Making a camera makes it the engine's current one; a scene under construction is not
    // being drawn, so it hands it back.
    ReleaseCurrentCamera();
}

ozmScene::~ozmScene()
{
    // Clears the engine's current camera and the current-scene pointer when they refer to this
    // scene, so neither is left pointing at a destroyed object.
    ReleaseCurrentCamera();
    if (gEnteredScene == this)
        gEnteredScene = nullptr;
}

ozmScene* ozmScene::Current()
{
    return gEnteredScene;
}

ozmRendererDX9* ozmScene::Queue()
{
    // This can be null; every caller checks before using it.
    return ozmGetMeshSettings().renderer;
}

ozmLightManager* ozmScene::Lights()
{
    return gRenderEngine ? &gRenderEngine->lights : nullptr;
}

void ozmPrintQueuedText(const ozmText2D& t)
{
    ozmScene* scene = ozmScene::Current();
    if (!scene)
        return;
    // Channels go from 0..1 to 0..255 by truncation; PrintString clamps anything out of range.
    // Nothing prints while no scene is entered.
    auto channel = [](float c) { return static_cast<int>(c * 255.0f); };
    scene->font.Print(t.x, t.y, t.text, channel(t.r), channel(t.g), channel(t.b), channel(t.a), t.size,
                      t.lineHeight, t.flags);
}

// ---- Cameras.

void ozmScene::ResetCameraOrder()
{
    // Example: three cameras give the order {0, 1, 2}. Enter calls this, so an order set during an
    // earlier run is dropped.
    cameraOrder.resize(cameras.size());
    for (size_t i = 0; i < cameraOrder.size(); ++i)
        cameraOrder[i] = static_cast<int>(i);
}

ozmCamera* ozmScene::GetCamera(int slot) const
{
    if (slot < 0 || slot >= GetCameraCount() || static_cast<size_t>(slot) >= cameraOrder.size())
        return nullptr;
    // An order entry set from outside may name no camera.
    const int index = cameraOrder[static_cast<size_t>(slot)];
    if (index < 0 || index >= GetCameraCount())
        return nullptr;
    return cameras[static_cast<size_t>(index)].get();
}

void ozmScene::SetCameraOrder(const int* order, int count)
{
    if (!order || count <= 0)
        return;
    // The order only grows, with zeros, and entries past count keep their old values. Values are
    // not checked here; GetCamera checks them when reading.
    if (cameraOrder.size() < static_cast<size_t>(count))
        cameraOrder.resize(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i)
        cameraOrder[static_cast<size_t>(i)] = order[i];
}

ozmCamera* ozmScene::SetCamera(const ozmCameraSettings& settings, int slot)
{
    // Slot -1 appends a camera after the last one.
    if (slot == -1)
        slot = GetCameraCount();
    if (slot < 0)
        return nullptr;
    // Example: with 2 cameras, slot 4 adds cameras 2..4 and order entries 2..4. An existing camera
    // is reset in place rather than replaced, so pointers to it stay valid.
    if (slot >= GetCameraCount()) {
        const size_t size = static_cast<size_t>(slot) + 1;
        for (size_t k = cameras.size(); k < size; ++k)
            cameras.push_back(std::make_unique<ozmCamera>());
        for (size_t k = cameraOrder.size(); k < size; ++k)
            cameraOrder.push_back(static_cast<int>(k));
    }
    ozmCamera* camera = cameras[static_cast<size_t>(slot)].get();
    camera->Reset(&settings);
    // Scene cameras follow their settings at once: a ring of one sample.
    camera->ringLength = 1;
    camera->sampleIndex = 0;
    camera->samplesFilled = 0;
    return camera;
}

ozmCamera* ozmScene::AddFrameCamera(ozmFrame* eye, ozmFrame* target, int slot)
{
    ozmCameraSettings settings;
    settings.eyeFrame = eye;
    settings.targetFrame = target;
    settings.mode = OZM_CAMERA_FRAMES;
    return SetCamera(settings, slot);
}

int ozmScene::AddFileCameras(ozmFile* file, int firstSlot, int slotLimit)
{
    // Returns the next unused slot. Example: firstSlot 1, limit 3 and a file with four cameras
    // fill slots 1 and 2 and return 3. A limit below 1 returns 0 rather than firstSlot.
    if (slotLimit < 1)
        return 0;
    int slot = firstSlot;
    if (!file)
        return slot;
    for (const ozmCameraSettings& settings : file->cameras) {
        if (slot >= slotLimit)
            break;
        if (SetCamera(settings, slot))
            ++slot;
    }
    return slot;
}

void ozmScene::ReleaseCurrentCamera()
{
    if (!gEngine || !gEngine->currentCamera)
        return;
    // The engine's current camera is cleared only when it is one of this scene's cameras.
    for (const auto& camera : cameras)
        if (camera.get() == gEngine->currentCamera)
            gEngine->currentCamera = nullptr;
}

// ---- Pictures.

bool ozmScene::SetBackground(const char* picture, int viewport)
{
    background.Release();
    backgroundShown = 0;
    // A null or empty name only hides the background and still counts as success.
    if (!picture || !*picture)
        return true;
    if (!background.LoadTexture(picture, 0))
        return false;
    // The picture is sized to the back buffer as it is at this call, and to 0 x 0 when there is no
    // render engine.
    const int width = gRenderEngine ? gRenderEngine->backBufferWidth : 0;
    const int height = gRenderEngine ? gRenderEngine->backBufferHeight : 0;
    background.Place(0, 0, width, height, viewport, false, false, false);
    // Behind whatever the viewport draws in 3D.
    background.SetDepth(1.0f);
    backgroundViewport = viewport;
    backgroundShown = 1;
    return true;
}

bool ozmScene::CaptureViewport(int index)
{
    if (index < 0 || index >= kViewportCount || !gRenderEngine)
        return false;
    const ozmViewport& v = gRenderEngine->viewportSet.viewports[index];
    ozmImage& snapshot = snapshots[index];
    snapshot.Free();
    ozmRegion region;
    region.left = v.x;
    region.top = v.y;
    // The region is inclusive: x 10 with width 100 gives columns 10..109.
    region.right = v.x + v.width - 1;
    region.bottom = v.y + v.height - 1;
    return snapshot.ReadSurface(ozmGetDevice(), &region);
}

// ---- Enter and leave.

bool ozmScene::Enter()
{
    drawingViewport = false;
    finished = 0;
    ResetCameraOrder();
    if (ozmLightManager* lights = Lights())
        lights->Reset();
    // The font is made and the scene becomes current before Init, so text queued during Init finds
    // a font. The queue is reset afterwards, with the first camera Init may have made.
    font.CreateDefault();
    gEnteredScene = this;
    const bool result = Init();
    if (ozmRendererDX9* queue = Queue()) {
        ozmCamera* first = GetCameraCount() > 0 ? cameras[0].get() : nullptr;
        queue->Reset(first ? &first->eye : nullptr);
        queue->printText = &ozmPrintQueuedText;
    }
    // Init's result is returned, but the queue is set up either way.
    return result;
}

void ozmScene::Leave()
{
    ReleaseCurrentCamera();
    drawingViewport = false;
    finished = 1;
    Release();
    batch.Reset();
    font.Release();
    if (gEnteredScene == this)
        gEnteredScene = nullptr;
    // Without an engine, Leave stops after releasing the font and the scene's own resources.
    if (!gEngine)
        return;
    if (ozmLightManager* lights = Lights())
        lights->Clear();
    background.Release();
    backgroundShown = 0;
    backgroundViewport = 0;
    cursorImage.Release();
    cursorImageShown = 0;
    for (ozmImage& snapshot : snapshots)
        snapshot.Free();
    // Only when purgeOnLeave is set are device textures and loaded data dropped.
    if (purgeOnLeave && gRenderEngine) {
        gRenderEngine->textures.ReleaseDeviceTextures();
        gRenderEngine->loader->Purge();
    }
    if (ozmRendererDX9* queue = Queue())
        queue->FreeLists();
    gEngine->GetTimer().Reset(kLeaveFrameRate, 0, false);
}

// ---- The frame.

bool ozmScene::BeginScene()
{
    gfx::Device* device = ozmGetDevice();
    if (!device)
        return false;
    const gfx::Result r = device->BeginScene();
    if (gfx::Failed(r)) {
        OZM_REPORT(r, OZM_DEVICE_FAILURE);
        return false;
    }
    const ozmLightManager* lights = Lights();
    // The ambient colour comes from the lights, or 0 when there are none.
    SetAmbientColor(lights ? lights->ambient : 0);
    bool wBuffer = false;
    if (gRenderEngine)
        wBuffer = gRenderEngine->options.wBuffer && gRenderEngine->caps.wBuffer;
    const gfx::Result z =
        device->SetRenderState(gfx::D3DRS_ZENABLE, wBuffer ? gfx::D3DZB_USEW : gfx::D3DZB_TRUE);
    if (gfx::Failed(z)) {
        OZM_REPORT(z, OZM_DEVICE_FAILURE);
        return false;
    }
    return true;
}

bool ozmScene::EndScene()
{
    gfx::Device* device = ozmGetDevice();
    if (!device)
        return false;
    const gfx::Result r = device->EndScene();
    if (gfx::Failed(r)) {
        OZM_REPORT(r, OZM_DEVICE_FAILURE);
        return false;
    }
    return true;
}

bool ozmScene::Present()
{
    if (gRenderEngine)
        gRenderEngine->Present();
    return true;
}

bool ozmScene::SetViewport(const ozmViewport& v)
{
    gfx::Device* device = ozmGetDevice();
    gfx::D3DVIEWPORT9 vp;
    vp.X = static_cast<uint32_t>(v.x);
    vp.Y = static_cast<uint32_t>(v.y);
    vp.Width = static_cast<uint32_t>(v.width);
    vp.Height = static_cast<uint32_t>(v.height);
    vp.MinZ = 0.0f;
    vp.MaxZ = 1.0f;
    // A negative origin is refused, because the unsigned casts above would wrap it into a huge
    // offset.
    if (!device || v.x < 0 || v.y < 0 || gfx::Failed(device->SetViewport(&vp))) {
        ozmReportText("Error: Couldn't set current viewport to device", OZM_WARNING);
        return false;
    }
    if (ozmRendererDX9* queue = Queue())
        queue->SetViewport(&vp);
    // Colour and depth are cleared unless the viewport says otherwise, and the camera's matrices
    // are set only for a slot that holds a camera.
    if (!v.noClear)
        device->Clear(0, nullptr, gfx::D3DCLEAR_TARGET | gfx::D3DCLEAR_ZBUFFER, v.clearColour, 1.0f, 0);
    if (v.camera >= 0 && v.camera < GetCameraCount())
        if (ozmCamera* camera = GetCamera(v.camera))
            SetViewProjection(&camera->viewMatrix, &camera->projection);
    return true;
}

bool ozmScene::RenderViewport(const ozmViewport&)
{
    return FlushRenderQueue();
}

bool ozmScene::FlushRenderQueue()
{
    ozmRendererDX9* queue = Queue();
    return queue ? queue->Flush() : true;
}

void ozmScene::DrawStats()
{
    if (!statsShown || !gEngine)
        return;
    const ozmTimer& timer = gEngine->GetTimer();
    auto whole = [](float f) { return static_cast<int>(f); };
    // Tenths are truncated: a rate of 59.87 shows as "59.8". The text is only formatted into
    // frameRateText here.
    auto tenth = [](float f) { return static_cast<int>(f * 10.0f) % 10; };
    std::snprintf(frameRateText, sizeof frameRateText, "Frames/sec:%d.%d(a=%d.%d)", whole(timer.rate),
                  tenth(timer.rate), whole(timer.meanRate), tenth(timer.meanRate));
}

bool ozmScene::DrawViewport(int index, ozmViewport& v)
{
    ozmViewportSet& set = gRenderEngine->viewportSet;
    // A viewport of zero size is skipped and still counts as drawn.
    if (v.width <= 0 || v.height <= 0)
        return true;
    if (gEngine)
        gEngine->currentCamera = GetCamera(v.camera);
    set.current = &v;
    if (index == backgroundViewport && backgroundShown)
        background.Update(false);
    // The cursor picture follows the mouse only in full screen.
    if (cursorImageShown && gRenderEngine->IsFullScreen()) {
        const ozmMouseState& mouse = gRenderEngine->input.mouse;
        cursorImage.MoveTo(mouse.x + cursorOffsetX, mouse.y + cursorOffsetY, true);
        cursorImage.SetBrightness(1.0f);
        cursorImage.Update(false);
    }
    if (v.showCapture)
        snapshots[index].DrawToSurface(ozmGetDevice(), v.x, v.y);
    if (!v.no3D) {
        // A viewport callback takes the place of Update; drawingViewport is true only while
        // RenderViewport runs.
        const bool updated = viewportCallback ? viewportCallback() : Update();
        if (!updated)
            return false;
        if (ozmLightManager* lights = Lights())
            lights->Update();
        if (!SetViewport(v))
            return false;
        drawingViewport = true;
        const bool drawn = RenderViewport(v);
        drawingViewport = false;
        if (!drawn)
            return false;
    }
    return true;
}

bool ozmScene::Render()
{
    // Texture sequences advance even on frames where the scene is not ready.
    if (ozmTextureManager* manager = ozmGetTextureManager())
        manager->UpdateSequences();
    if (!ready || !gRenderEngine)
        return true;
    if (!BeginScene())
        return false;
    ozmViewportSet& set = gRenderEngine->viewportSet;
    ozmTimer& timer = gRenderEngine->GetTimer();
    if (ozmRendererDX9* queue = Queue())
        queue->ResetFrameCounters();
    const float savedDelta = timer.delta;
    bool timeConsumed = false;

    bool others = false;
    for (int i = 1; i < kViewportCount; ++i)
        others = others || set.viewports[i].enabled;
    // When any viewport other than 0 is enabled, the whole back buffer is set through SetViewport
    // before the viewports are drawn.
    if (others) {
        ozmViewport whole =
            ozmViewportSet::WholeTarget(gRenderEngine->backBufferWidth, gRenderEngine->backBufferHeight);
        if (!SetViewport(whole)) {
            EndScene();
            return false;
        }
    }
    set.Sort();
    for (int position = 0; position < kViewportCount; ++position) {
        const int index = set.order[position];
        ozmViewport& v = set.viewports[index];
        currentViewport = index;
        // The first viewport that advances time uses up the frame's time: later ones see none.
        if (timeConsumed)
            timer.delta = v.advanceTime ? savedDelta : 0.0f;
        else if (v.advanceTime)
            timer.delta = savedDelta;
        // A one-shot viewport is drawn in this frame only if it is enabled, and is then turned
        // off; its flag is cleared either way.
        if (v.once) {
            v.once = 0;
            if (!v.enabled)
                continue;
            v.enabled = 0;
        } else if (!v.enabled) {
            // A disabled viewport can still show its saved snapshot.
            if (v.showCapture && v.width > 0 && v.height > 0)
                snapshots[index].DrawToSurface(ozmGetDevice(), v.x, v.y);
            continue;
        }
        // On failure the delta is restored and the scene is ended before returning false.
        if (!DrawViewport(index, v)) {
            set.current = nullptr;
            timer.delta = savedDelta;
            EndScene();
            return false;
        }
        // Only a viewport whose scene update ran uses up the time.
        if (!v.no3D && v.advanceTime && v.width > 0 && v.height > 0)
            timeConsumed = true;
        // Once captured, the viewport stops drawing and shows its snapshot in later frames.
        if (v.capture) {
            CaptureViewport(index);
            v.capture = 0;
            v.showCapture = 1;
            v.enabled = 0;
        }
    }
    // Layers are drawn inside the same BeginScene/EndScene pair as the viewports.
    RenderOverlays(true);
    set.current = nullptr;
    if (!EndScene()) {
        timer.delta = savedDelta;
        return false;
    }
    timer.delta = savedDelta;
    DrawStats();
    return Present();
}

bool ozmScene::RenderOverlays(bool nested)
{
    // Without a render engine, this counts as success when nested and as failure on its own.
    if (!gRenderEngine)
        return nested;
    // Called on its own, it runs a full BeginScene, EndScene and Present cycle.
    if (!nested && !BeginScene())
        return false;
    ozmViewportSet& set = gRenderEngine->viewportSet;
    for (int i = 0; i < kLayerCount; ++i) {
        ozmViewport& layer = set.layers[i];
        if (!layer.enabled)
            continue;
        set.current = &layer;
        if (!SetViewport(layer)) {
            set.current = nullptr;
            EndScene();
            return false;
        }
        switch (i) {
        case OZM_STATISTICS_LAYER:
            ozmDrawRegistryStatistics();
            break;
        case OZM_FPS_LAYER:
            DrawFpsPanel();
            break;
        case 2:
            DrawWidgetLayer();
            break;
        default:
            if (set.layerCallbacks[i])
                set.layerCallbacks[i](layer);
            break;
        }
        // The queue is flushed after each layer, so each layer's geometry is drawn with that
        // layer's viewport.
        FlushRenderQueue();
    }
    set.current = nullptr;
    if (nested)
        return true;
    if (!EndScene())
        return false;
    Present();
    return true;
}

#include "engine/shell/ozmapplication.h"

#include "engine/load/ozmloader.h"
#include "platform/gfx/gfxpresentfit.h"

#include <algorithm>

ozmApplication* gApplication = nullptr;

namespace {

constexpr float kInitialFrameRate = 30.0f;
// A change is drawn in the frame that brings it and in the next one: there the scene acts on
// what the first drawing saw (a button takes its click as it is drawn).
constexpr int kFramesDrawnAfterChange = 2;

// Input that can change the picture: a key or button going down, held or going up, or the
// mouse moving.
bool InputActive(const ozmInputMapBase& input)
{
    for (const ozmInputBinding& b : input.bindings)
        if (b.pressed || b.held || b.released)
            return true;
    const ozmMouseState& m = input.mouse;
    return m.dx != 0 || m.dy != 0 || m.leftPressed || m.leftHeld || m.leftReleased || m.leftDoubleClick ||
           m.rightPressed || m.rightHeld || m.rightReleased || m.rightDoubleClick;
}

} // namespace

ozmApplication::ozmApplication()
{
    pacer.waitEvent = [this](int timeoutMs) {
        if (ozmWindowSystem* sys = engine.Windows())
            sys->WaitMessage(timeoutMs);
    };
}

ozmApplication::~ozmApplication()
{
    if (gApplication == this)
        gApplication = nullptr;
}

void ozmApplication::ResetFrameTimer()
{
    engine.GetTimer().Reset(kInitialFrameRate, 0, false);
}

bool ozmApplication::Create(ozmDisplaySettings& settings)
{
    gApplication = this;
    engine.viewportSet.active = 0;
    if (!settings.window) {
        // A window is made at the size its device will ask for: where the drawable is made
        // with the window and cannot grow, a larger back buffer needs a framebuffer of its own.
        int width = 640, height = 480;
        if (!settings.showConfigDialog && settings.mode < -1) {
            const int index = settings.mode == -4   ? settings.largeWindowMode
                              : settings.mode == -3 ? settings.mediumWindowMode
                                                    : settings.smallWindowMode;
            if (!ozmGetModeSize(settings, index, width, height)) {
                width = 640;
                height = 480;
            }
        }
        settings.window = CreateMainWindow(settings.instance, width, height);
        if (!settings.window)
            return false;
    }
    window = settings.window;
    engine.window = settings.window;
    if (!engine.Init(&settings))
        return false;
    ResetDisplay();
    engine.viewportSet.SetCursorVisible(!engine.fullScreen);
    engine.viewportSet.active = 1;
    engine.viewportSet.minimised = 0;
    ResetFrameTimer();
    // The statistics panels (overlay layers 0 and 1) start hidden.
    engine.viewportSet.layers[0].enabled = 0;
    engine.viewportSet.layers[1].enabled = 0;
    Hook(nullptr);
    engine.loader->Reset();
    return true;
}

void* ozmApplication::CreateMainWindow(void*, int width, int height)
{
    // The device set-up sizes, centres and shows the window later.
    ozmWindowSystem* sys = engine.Windows();
    return sys ? sys->CreateMainWindow("ozm_App", width, height) : nullptr;
}

bool ozmApplication::AddScene(int id, ozmSceneBase* scene)
{
    for (int known : sceneIds)
        if (known == id)
            return false;
    scenes.push_back(scene);
    sceneIds.push_back(id);
    if (!current)
        current = scene;
    return true;
}

bool ozmApplication::Frame()
{
    TickTimer(0, false);
    bool result = true;
    const ozmViewportSet& v = engine.viewportSet;
    if (v.active && !v.minimised && current) {
        current->HandleInput();
        if (current->finished) {
            current->Leave();
            current = current->next;
            if (current) {
                engine.viewportSet.viewports[0].camera = 0;
                if (!current->Enter())
                    result = false;
            } else {
                result = false;
            }
            // The first frame of the new scene must not see the time spent loading it.
            ResetFrameTimer();
            changed_ = true;
        }
    }
    messagesHandled_ = 0;
    if (!PumpMessages())
        return false;
    engine.input.Update();
    const bool timedChange = current && current->TakeDueChanges(engine.GetTimer().currentTime);
    const bool changed = changed_ || messagesHandled_ > 0 || InputActive(engine.input) || timedChange;
    changed_ = false;
    quietFrames_ = changed ? 0 : std::min(quietFrames_ + 1, kFramesDrawnAfterChange);
    return result;
}

bool ozmApplication::MustDraw() const
{
    const ozmViewportSet& v = engine.viewportSet;
    // The statistics panels (overlay layers 0 and 1) count frames.
    return !current->Still() || quietFrames_ < kFramesDrawnAfterChange || v.layers[0].enabled ||
           v.layers[1].enabled;
}

bool ozmApplication::Render()
{
    const ozmViewportSet& v = engine.viewportSet;
    frameDrawn_ = v.active && !v.minimised && current && MustDraw();
    return frameDrawn_ ? current->Render() : true;
}

void ozmApplication::PaceFrame()
{
    const bool unpaced = current && current->Unpaced();
    // Paced frames wait for the display where the driver can; the pacer's pause covers the rest.
    engine.SetImmediatePresent(unpaced);
    pacer.After(unpaced       ? ozmFramePacer::Frame::Unpaced
                : frameDrawn_ ? ozmFramePacer::Frame::Drawn
                              : ozmFramePacer::Frame::Undrawn);
}

void ozmApplication::TickTimer(uint32_t time, bool useGiven)
{
    ozmTimer& timer = engine.GetTimer();
    if (fixedStepMs != 0)
        timer.Tick(timer.lastTime + static_cast<uint32_t>(fixedStepMs), true);
    else
        timer.Tick(time, useGiven);
}

bool ozmApplication::Start()
{
    if (!engine.input.Init())
        return false;
    if (!current)
        return false;
    changed_ = true;
    return current->Enter();
}

void ozmApplication::Stop()
{
    engine.input.Shutdown();
    if (current)
        current->Leave();
}

void ozmApplication::Shutdown()
{
    Stop();
    scenes.clear();
    sceneIds.clear();
    engine.Release();
    engine.viewportSet.active = 0;
    ShutdownHook();
}

bool ozmApplication::ResetDisplay()
{
    changed_ = true;
    engine.viewportSet.Reset();
    if (!engine.ResetDevice())
        return false;
    engine.viewportSet.SetViewport(
        0, ozmViewportSet::WholeTarget(engine.backBufferWidth, engine.backBufferHeight), true);
    return true;
}

bool ozmApplication::RestoreTextures()
{
    // The texture manager numbers its textures as it remakes them.
    return engine.textures.RestoreAll();
}

bool ozmApplication::PumpMessages()
{
    ozmWindowSystem* sys = engine.Windows();
    if (!sys)
        return true;
    ozmWindowMessage m;
    while (sys->PeekMessage(m)) {
        if (m.message == OZM_WM_QUIT)
            return false;
        ++messagesHandled_;
        WindowProc(window, m.message, m.wParam, m.lParam);
    }
    return true;
}

intptr_t ozmApplication::WindowProc(void* hwnd, uint32_t message, uint32_t wParam, uint32_t lParam)
{
    ozmWindowSystem* sys = engine.Windows();
    ozmViewportSet& v = engine.viewportSet;
    switch (message) {
    case OZM_WM_DESTROY:
        if (sys)
            sys->PostQuitMessage(0);
        return 0;
    case OZM_WM_PAINT:
        if (!engine.fullScreen && v.active && !v.minimised)
            engine.Present();
        return 0;
    case OZM_WM_CLOSE:
        if (gApplication)
            gApplication->Shutdown();
        if (sys)
            sys->DestroyWindow(hwnd);
        return 0;
    case OZM_WM_ACTIVATEAPP:
        if (wParam == 1 && engine.fullScreen) {
            engine.ResetDevice();
            if (engine.System())
                engine.System()->ShowCursor(v.cursorShown != 0);
        }
        if (wParam == 1)
            v.active = 1;
        return 0;
    case OZM_WM_MOUSEMOVE: {
        int clientWidth = 0, clientHeight = 0;
        if (engine.System())
            engine.System()->GetClientSize(engine.window, clientWidth, clientHeight);
        // A client area of another size shows the back buffer scaled to fit between bars (the
        // device's present); the pointer maps back to the back-buffer pixel shown under it. The
        // engine keeps the position one pixel up and left of that pixel.
        const int width = engine.backBufferWidth, height = engine.backBufferHeight;
        const gfx::ShownRect shown = gfx::FitBackBuffer(width, height, clientWidth, clientHeight);
        int x = 0, y = 0;
        gfx::ShownToBackBuffer(shown, width, height, static_cast<int>(lParam & 0xFFFFu),
                               static_cast<int>(lParam >> 16), x, y);
        engine.input.OnMouseMove(x - 1, y - 1);
        return 0;
    }
    case OZM_WM_LBUTTONDOWN:
        engine.input.OnLeftDown();
        return 0;
    case OZM_WM_LBUTTONUP:
        engine.input.OnLeftUp();
        return 0;
    case OZM_WM_LBUTTONDBLCLK:
        engine.input.OnLeftDoubleClick();
        return 0;
    case OZM_WM_RBUTTONDOWN:
        engine.input.OnRightDown();
        return 0;
    case OZM_WM_RBUTTONUP:
        engine.input.OnRightUp();
        return 0;
    case OZM_WM_RBUTTONDBLCLK:
        engine.input.OnRightDoubleClick();
        return 0;
    default:
        return 0;
    }
}

/*
 * Implements the shared bench helpers: writing the demo data, making a small device, a desktop
 * that forces the window size, and Program, which wires a clock moved by hand into the media
 * control and the app. A Program is used in order: construct, Start, LoadDemoTake, then Tick once
 * per frame (with SwitchTo between pages), and Finish last. Each Tick moves the clock by kStepMs
 * before the frame, so the song advances by the same step however long a frame took.
 */
#include "bench/benchsupport.h"

#include "app/files/tuningfiles.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/shell/ozmengine.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/system/heappolicy.h"
#include "tools/datagen/datagen.h"

#include <cstdio>
#include <memory>
#include <string>

namespace bench {

bool WriteDemoTree(const std::filesystem::path& folder, const char* bench)
{
    std::string error;
    if (datagen::WriteDataTree(folder.string(), &error))
        return true;
    std::fprintf(stderr, "%s: the demo tree was not written: %s\n", bench, error.c_str());
    return false;
}

void FinishFrame()
{
    // Reading a pixel back waits for all the drawing before it.
    uint8_t pixel[4];
    // Nothing is read back when there is no device.
    if (gfx::Device* device = ozmGetDevice())
        device->ReadPixels(gfx::RECT{0, 0, 1, 1}, pixel, sizeof pixel);
}

bool CreateSmallDevice(ozmApplication& app, ozmPlatformSystem& system, const char* bench)
{
    app.engine.SetGraphicsSystem(&system);
    app.engine.SetWindowSystem(&system);
    ozmDisplaySettings settings;
    settings.showConfigDialog = 0;
    settings.mode = -2;
    settings.smallWindowMode = 3; // 800 x 600
    if (!app.Create(settings)) {
        std::fprintf(stderr, "%s: no device\n", bench);
        return false;
    }
    app.engine.SetTextureFolder("art/textures", true);
    return true;
}

bool DesktopSystem::GetDesktopSize(int& width, int& height)
{
    width = desktopWidth;
    height = desktopHeight;
    return true;
}

void* DesktopSystem::CreateMainWindow(const char* title, int width, int height)
{
    // A zero in either window dimension lets the size the program asks for through unchanged.
    if (windowWidth > 0 && windowHeight > 0) {
        width = windowWidth;
        height = windowHeight;
    }
    return ozmPlatformSystem::CreateMainWindow(title, width, height);
}

namespace {

// Hands out a raw pointer to the clock output through clock while the returned unique_ptr goes on
// to build media.
std::unique_ptr<platform::ManualClockOutput> KeepClock(platform::ManualClockOutput*& clock)
{
    auto output = std::make_unique<platform::ManualClockOutput>();
    clock = output.get();
    return output;
}

// The program is made with the interface it always runs with.
platform::MediaControl* WithNewLayout(platform::MediaControl& media)
{
    // Called as the app's constructor argument, so gNewLayout is already set when MakerApp is
    // built.
    gNewLayout = 1;
    return &media;
}

} // namespace

// Members are built in declaration order: system, then clock (nullptr), then media, whose
// initializer sets clock, then app. So clock is filled in after its own default and is not
// overwritten.
Program::Program() : media(KeepClock(clock)), app(WithNewLayout(media))
{
    app.engine.SetGraphicsSystem(&system);
    app.engine.SetWindowSystem(&system);
}

bool Program::Start(const char* bench)
{
    platform::HoldFreedHeapMemory(); // as the program's entry does
    ReadTuningFiles();
    if (!app.Init(nullptr) || !app.Start() || !app.Render()) {
        std::fprintf(stderr, "%s: the program did not start\n", bench);
        return false;
    }
    app.fixedStepMs = kStepMs;
    return true;
}

bool Program::LoadDemoTake(const char* bench)
{
    if (!app.project.SelectTake(0)) {
        std::fprintf(stderr, "%s: the demo take did not load\n", bench);
        return false;
    }
    // One frame runs so the take is shown before the caller's first Tick.
    Tick();
    return true;
}

void Program::Tick()
{
    // The clock moves first, so the frame sees the song kStepMs later.
    clock->AdvanceMilliseconds(kStepMs);
    app.Frame();
    app.Render();
    FinishFrame();
}

void Program::SwitchTo(ozmSceneBase* page)
{
    // The current page ends at the next Frame and hands over to page.
    app.current->next = page;
    app.current->finished = 1;
}

void Program::Finish()
{
    // One Frame runs so the switch to the main menu takes effect before Shutdown.
    SwitchTo(app.pages[kMainMenuPage]);
    app.Frame();
    app.Shutdown();
}

} // namespace bench

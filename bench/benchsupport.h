// What the benches that run the program or the engine on the generated demo data share: the
// demo tree written to a temporary folder, a small device at 800 x 600, and the whole program
// (at 800 x 600 unless the bench gives it another desktop) on a song clock that moves on by a
// fixed frame step (so every run plays the same part of the take). Each helper reports a
// failure on stderr under the bench's name.
#pragma once

#include "app/makerapp.h"
#include "engine/shell/ozmapplication.h"
#include "engine/shell/ozmplatformsystem.h"
#include "platform/media/audiooutput.h"
#include "platform/media/mediacontrol.h"

#include <chrono>
#include <filesystem>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Writes the demo data tree into the folder; false (said on stderr) when it cannot.
bool WriteDemoTree(const std::filesystem::path& folder, const char* bench);

// Waits until the device has drawn everything so far, as presenting to a window does with the
// software rasteriser. The offscreen driver's present draws nothing: a frame nobody reads back is
// drawn late, with a later one, or not at all (dropped by the next clear), so a frame's time
// would depend on what else the frame happens to read back.
void FinishFrame();

// An engine device in a small 800 x 600 window reading textures from art/textures; false (said
// on stderr) when there is none.
bool CreateSmallDevice(ozmApplication& app, ozmPlatformSystem& system, const char* bench);

// A desktop whose large window is 800 x 600, the window made at that size from the start.
// With another desktop size and no window size, the program picks its window for that desktop
// as it does at every start, and the window is made at the size the program asks for.
class DesktopSystem : public ozmPlatformSystem {
public:
    bool GetDesktopSize(int& width, int& height) override;
    void* CreateMainWindow(const char* title, int width, int height) override;

    int desktopWidth = 900;
    int desktopHeight = 670;
    int windowWidth = 800; // 0: the size the program asks for
    int windowHeight = 600;
};

// The whole program on the desktop above, its song on a clock moved by hand.
class Program {
public:
    static constexpr int kStepMs = 16;

    Program();
    // Starts the program with a fixed frame step; false (said on stderr) when it does not.
    bool Start(const char* bench);
    // Loads the demo take and runs one frame; false (said on stderr) when it does not load.
    bool LoadDemoTake(const char* bench);
    // One frame a step later: the input pass and the drawing, finished.
    void Tick();
    // Switches to the page at the next frame.
    void SwitchTo(ozmSceneBase* page);
    // Leaves through a screen the program owns, and shuts the program down.
    void Finish();

    DesktopSystem system;
    platform::ManualClockOutput* clock = nullptr;
    platform::MediaControl media;
    MakerApp app;
};

} // namespace bench

// The whole program on the headless display with the generated demo tree: frames driven one
// by one at a fixed step, the song on a clock the test advances with the frames, clicks at
// the centres of the current screen's layout regions and keys injected through the platform.
// The user folders lie in a temporary HOME.
#pragma once

#include "app/makerapp.h"
#include "app/pages/menupage.h"
#include "engine/shell/ozmplatformsystem.h"
#include "platform/media/audiooutput.h"
#include "platform/media/mediacontrol.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zmtest {

// A desktop whose large window is 800 x 600 (unless a test sets another size).
class DesktopSystem : public ozmPlatformSystem {
public:
    bool GetDesktopSize(int& width, int& height) override
    {
        width = desktopWidth;
        height = desktopHeight;
        return true;
    }
    // The headless video driver keeps a window's drawing surface at the size it was created
    // with; the window is made at the size the program will ask for.
    void* CreateMainWindow(const char* title, int, int) override
    {
        return ozmPlatformSystem::CreateMainWindow(title, windowWidth, windowHeight);
    }
    int desktopWidth = 900;
    int desktopHeight = 670;
    int windowWidth = 800;
    int windowHeight = 600;
};

class ScreenTest : public ::testing::Test {
protected:
    static constexpr int kStepMs = 40;

    void SetUp() override;
    void TearDown() override;

    // The program ends as a user closes it and starts again in the same data tree and HOME
    // (with the default take loaded first when loadDefaultTake says so).
    void RestartProgram();
    // One frame: the song's clock and the frame clock move on by kStepMs.
    void Step(int frames = 1);
    // Frames until the song has played to at least the given seconds (at most limit frames).
    void PlayUntil(float seconds, int limit = 2000);
    // Switches to the page through the application's frame.
    void Enter(int page);
    MenuPage* Current() const;
    template <typename T> T* CurrentAs() const { return dynamic_cast<T*>(Current()); }

    // The centre of region n of the key colour on the current screen's layout.
    bool Centre(const ozmLayoutColour& key, int n, int& x, int& y) const;
    // Press and release over the region; the screen acts on the click in the last frame.
    void Click(const ozmLayoutColour& key, int n);
    void Press(const ozmLayoutColour& key, int n);
    void ReleaseMouse();
    // The left button goes down or up at the next frame, where the mouse is.
    void MouseDown(int x, int y);
    void MouseUp();
    void MoveMouse(int x, int y);
    // Down for one frame, then up.
    void Key(int virtualKey);
    float SongSeconds();
    float SongLength();
    // The back buffer as BGRA rows, top first: the picture the last step drew and presented,
    // read without drawing again (the headless drawable keeps its pixels over a present).
    std::vector<uint8_t> ReadFrame(int& width, int& height);
    // The clearly red pixels at the bottom of that picture, where the screen names files missing
    // or unreadable, and how many of them lie on a button of the screen in front; the picture is
    // written to test-output/screens/<picture>.png.
    struct NoticePixels {
        int red = 0;
        int onButtons = 0;
    };
    NoticePixels RedPixelsOfTheNotice(const std::string& picture);

    void StartProgram();
    void StopProgram();

    // Set before SetUp: the default take is loaded before the first frame.
    bool loadDefaultTake = true;
    // Set before SetUp: the data tree the program runs in (none: the generated one).
    std::filesystem::path tree;
    DesktopSystem system;
    platform::ManualClockOutput* clock = nullptr;
    std::unique_ptr<platform::MediaControl> media;
    std::unique_ptr<MakerApp> app;
    std::unique_ptr<TempDir> home;
    std::filesystem::path previousFolder;
    std::string previousHome;
    bool hadHome = false;
    int mouseX = 0;
    int mouseY = 0;
    uint32_t mouseTime = 1000;
};

// The tree `from` again under `to`, made of links to it, without the given paths (relative to it).
void LinkTreeWithout(const std::filesystem::path& from, const std::filesystem::path& to,
                     const std::set<std::string>& omit, const std::filesystem::path& below = {});

} // namespace zmtest

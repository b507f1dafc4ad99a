// What the screens need of the application that creates them: the page table by id, the scene
// the hub and its sub-screens work on, the song player, and the display's set-up.
//
// The application registers itself as the host for its life and creates every screen; a screen
// reaches another only through the page table. Without a host (a screen on its own in a test)
// there is no page to go to. Main thread only.
#pragma once

#include "app/pages/pageids.h"
#include "app/sound/musicplayer.h"
#include "engine/shell/ozmdisplaysettings.h"

#include <cstdint>

class ozmSceneBase;

// The program asks for a back buffer that can be read.
constexpr uint8_t gLockableBackBuffer = 1;
// Every page is laid out at 4:3, and every back buffer keeps that shape: a window or full-screen
// mode of another shows it between black bars.
constexpr int kPageShapeWidth = 4;
constexpr int kPageShapeHeight = 3;

class PageHost {
public:
    // The screen of the page table by its id.
    virtual ozmSceneBase* Page(int id) = 0;
    virtual int& SelectedScene() = 0;
    virtual MusicPlayer& Music() = 0;
    // Fills the settings and the engine's device options.
    virtual bool ConfigureDisplay(ozmDisplaySettings& settings, bool lockableBackBuffer) = 0;
    // Makes the device again and sets up the current screen's viewports.
    virtual bool ResetDisplay() = 0;

protected:
    ~PageHost() = default;
};

extern PageHost* gPageHost;
// Set to 1 by the program's entry before the application is made: Init then registers the main
// menu as the first screen (with 0 it registers none and shows the cursor). No screen reads it.
extern uint8_t gNewLayout;

// The screen of the page table (none without a host, or for an id outside the table).
ozmSceneBase* GetPage(int id);

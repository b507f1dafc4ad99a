// The program's application object: start-up, frame and shutdown of the video maker.
//
// MakerApp lives on the entry function's stack for the whole run. It chooses the display
// settings (a window sized from the desktop), creates the screens, registers the first one
// and adds the program's own debug keys to the frame. Screens live until the process ends; the
// application is their host (app/pages/pagehost.h) for its life.
//
// RunProgram is the whole entry sequence over the given window and graphics systems, so
// that tests can run the program headless; main hands it the platform's.
#pragma once

#include "app/pages/menupage.h"
#include "app/pages/pagehost.h"
#include "app/pages/pageids.h"
#include "app/project/videoproject.h"
#include "app/sound/musicplayer.h"
#include "app/sound/soundtable.h"
#include "engine/shell/ozmapplication.h"

#include <functional>
#include <memory>

class MakerApp : public ozmApplication, public PageHost {
public:
    // Songs are played through media (none: the process's media service).
    explicit MakerApp(platform::MediaCommandTarget* media = nullptr);
    ~MakerApp() override;

    virtual bool Init(void* instance);
    // Fills the settings and the engine's device options; true.
    bool ConfigureDisplay(ozmDisplaySettings& settings, bool lockableBackBuffer) override;
    void CreatePages(int cameraSlots);

    void Shutdown() override;
    bool Start() override;
    void Stop() override;
    bool Frame() override;
    bool Render() override;
    // After every device reset: the viewports again, then the current screen's own.
    bool ResetDisplay() override { return RestoreViewports(); }
    bool RestoreViewports();

    ozmSceneBase* Page(int id) override { return pages[id]; }
    int& SelectedScene() override { return selectedScene; }
    MusicPlayer& Music() override { return music; }

    ozmSceneBase* pages[kPageCount] = {};
    MusicPlayer music;
    SoundTable sounds;
    VideoProject project;
    int maxSceneLights = 0;
    // The scene the hub and its sub-screens work on.
    int selectedScene = 0;

private:
    std::unique_ptr<MenuPage> screens_[kPageCount];
};

extern MakerApp* gMakerApp;

// The display-mode index of the largest standard window size within width x height.
int FindStandardModeIndex(int width, int height);

// The program from the tuning files to the shutdown; afterFrame (tests) runs after every
// frame of the main loop with the frame's number, before the loop's pause for the next. Returns 0 after a
// run, 1 when there is no window or no graphics device to start on (the reason goes to standard error).
int RunProgram(ozmGraphicsSystem* graphics, ozmWindowSystem* windows,
               const std::function<void(MakerApp&, int)>& afterFrame = {},
               platform::MediaCommandTarget* media = nullptr);

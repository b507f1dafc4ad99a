// The base of every screen of the program: an engine scene with camera controls.
//
// A screen loads its layout bitmap and turns the layout's white rectangles into viewports:
// viewport 0 covers the back buffer (background, highlight, logos), viewport 1 is the main
// view, and every further one previews a camera with a "select" button over it and a logo
// under it. On entry the screen sets the interface folders, closes the song (to open it again
// on its first frame), lights the project's current scene and hands it its camera slots. Each
// frame the input pass runs the camera controls and the project's update and maps Escape to
// OnEscape; the main view draws the project's current scene. A screen without a 3D view and
// without the song playing is still: it is drawn again only when input or a window event comes.
//
// While entered, the screen is the listener of the project's transport: it hears of playback,
// shows the camera paths of a scene that becomes current and names a missing song.
//
// Screens are created once by the application and live until the process ends; Enter and
// Leave may repeat. Main thread only.
#pragma once

#include "app/pages/cameracontrols.h"
#include "app/project/transport.h"
#include "engine/gui/imagebutton.h"
#include "engine/gui/imagewidget.h"
#include "engine/gui/layouttable.h"
#include "engine/gui/ozmscene.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int kMenuButtons = 15;
constexpr int kMenuLogos = 15;
// Logos drawn under the camera previews.
constexpr int kMaxPreviewLogos = 10;
// Draw priority of a screen's pictures: over the background, as the buttons are.
constexpr int kPicturePriority = 11;

class MenuPage : public CameraControls, public ozmScene, public PlaybackListener {
public:
    explicit MenuPage(int cameraSlots);
    ~MenuPage() override;

    // Screen slots.
    virtual void OnEscape() {}
    virtual void SetUpViewports();
    virtual void CreateButtons();
    virtual void CreateLogos();
    void OnSceneChanged(VideoScene& scene) override;
    void OnSongMissing(const std::string& files) override { NoteMissing(files); }

    bool Enter() override;
    void Leave() override;
    bool Update() override;
    bool Init() override;
    void Release() override;
    void HandleInput() override;
    bool RenderViewport(const ozmViewport& viewport) override;
    bool Still() const override;

    // Reads layoutFolder + name + ".bmp" and sets up the viewports; false when it cannot be read
    // (the screen then still draws over the whole back buffer, where the file is named missing).
    bool LoadLayout(const char* name);
    // The page background from backgroundName; a picture that cannot be loaded is named missing.
    void SetPageBackground();
    // A file of the data tree the screen could not load: named on the screen until it is left.
    void NoteMissing(const std::string& file);
    // The viewport set-up most screens share: the viewports cleared, the screen's layout loaded
    // and, when it loads, the screen's buttons created (no logos).
    void LoadLayoutViewports();
    // Leaves this screen for the page of the page table at the end of the frame.
    void SwitchTo(int page);
    static void SetLayoutFolders(LayoutTable& table);

    // Camera frames of slots 0 .. screenCameraSlots - 1.
    void SetCameraFramesTime(float t);
    void ResumeCameraFrames();
    void PauseCameraFrames();
    void RestartCameraFrames();
    void UpdateAllCameras();

    int timelineState = 0;
    ozmButtonColours buttonColours;
    ImageButton buttons[kMenuButtons];
    ImageWidget logos[kMenuLogos];
    ImageWidget highlight;
    LayoutTable layout2;
    int viewportCount = 0;
    int cameraSlots = 0;
    int screenCameraSlots = 0;
    std::string layoutName;
    std::string backgroundName;
    uint8_t drawButtons = 0;
    uint8_t timelineEntered = 0;
    uint8_t loadSongOnEntry = 0;
    uint8_t showHighlight = 0;
    uint8_t buttonsInOwnLayer = 0;
    // Set on entry and on every scene change: the screen picks the camera in effect again.
    uint8_t entered = 0;
    // The files noted missing since the screen was entered.
    std::vector<std::string> missingFiles;

private:
    void UpdateProjectWithoutDrawing();
    void QueueMissingFiles();
};

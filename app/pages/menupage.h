// The base of every screen of the program: an engine scene with camera controls.
//
// A screen loads its layout bitmap and turns the layout's white rectangles into viewports:
// viewport 0 covers the back buffer (background, highlight, logos), viewport 1 is the main
// view, and every further one previews a camera with a "select" button over it and a logo
// under it. On entry the screen sets the interface folders, closes the song (to open it again
// on its first frame), lights the project's current scene and hands it its camera slots. Each
// frame the input pass runs the camera controls and the project's update and maps Escape to
// OnEscape; the main view draws the project's current scene. A screen without a 3D view and
// without the song playing is still: it is drawn again only when input or a window event comes,
// or when a picture it shows for a while goes (it tells the application when, ChangeAt).
//
// While entered, the screen is the listener of the project's transport: it hears of playback,
// shows the camera paths of a scene that becomes current and names a missing song and the files
// the take's load could not use.
//
// Screens are created once by the application and live until the process ends; Enter and
// Leave may repeat. Main thread only.
#pragma once

#include "app/pages/cameracontrols.h"
#include "app/pages/pageflow.h"
#include "app/project/transport.h"
#include "engine/gui/imagebutton.h"
#include "engine/gui/imagewidget.h"
#include "engine/gui/layouttable.h"
#include "engine/gui/ozmscene.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

constexpr int kMenuButtons = 15;
constexpr int kMenuLogos = 15;
// Logos drawn under the camera previews.
constexpr int kMaxPreviewLogos = 10;
// Draw priority of a screen's pictures: over the background, as the buttons are.
constexpr int kPicturePriority = 11;
// Ids of a screen's own buttons run from 0 to this.
constexpr int kMaxPageButtons = 32;
static_assert(kHubBack < kMaxPageButtons && kHubAccept < kMaxPageButtons);

// A button a screen declares: the id its OnButton receives (and its index in pageButtons), its
// picture folder under the layout's button folder, and the layout rectangle it fills.
struct PageButton {
    int id;
    const char* picture;
    ozmLayoutColour colour;
    int region;
};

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
    void OnFileMissing(const std::string& file) override { NoteMissing(file); }
    void OnFileUnreadable(const std::string& file) override { NoteUnreadable(file); }
    void OnSongWithoutSound(const std::string& file) override { NoteWithoutSound(file); }

    bool Enter() override;
    void Leave() override;
    bool Update() override;
    bool Init() override;
    void Release() override;
    void HandleInput() override;
    bool RenderViewport(const ozmViewport& viewport) override;
    bool Still() const override;

    // The screen's buttons again from its table, each in its rectangle of the layout (one the
    // screen does not make now is released). Creating a button clears its state.
    void CreatePageButtons();
    // Hands the first click on a shown button of the table (in table order) to OnButton; true
    // when there was one (its id in taken).
    bool TakeButtonClick(int* taken = nullptr);

    // Reads layoutFolder + name + ".bmp" and sets up the viewports; false when it cannot be read
    // (the screen then still draws over the whole back buffer, where the file is named missing).
    bool LoadLayout(const char* name);
    // The page background from backgroundName; a picture that cannot be loaded is named missing.
    void SetPageBackground();
    // A file of the data tree the screen could not load: named on the screen until it is left.
    void NoteMissing(const std::string& file);
    // A file that is there but could not be read: named the same way.
    void NoteUnreadable(const std::string& file);
    // A song that opens but holds no sound: named the same way.
    void NoteWithoutSound(const std::string& file);
    // The lines that name them as they are drawn: "Missing: <file>" for each missing file, then
    // "Cannot be read: <file>" for each unreadable one and "No sound: <file>" for a song
    // without sound, at the bottom of the screen beside the
    // buttons there. A line wider than its band (less a margin each side) loses folders from the
    // front of its path, shown as "...".
    std::vector<std::string> NoticeLines() const;
    // Where those lines stand, in back-buffer pixels: from top down, between left and right.
    struct NoticeBand {
        int top = 0, left = 0, right = 0;
    };
    NoticeBand BandForNotice(int lines) const;
    static constexpr int kNoticeTextSize = 16;
    static constexpr int kNoticeMargin = 4;
    // The viewport set-up most screens share: the viewports cleared, the screen's layout loaded
    // and, when it loads, the screen's buttons created (no logos).
    void LoadLayoutViewports();
    // Leaves by the flow table's row of this screen's button (or kEscapeKey), telling the next
    // screen where it is opened from when the row says so; false when the table has no row.
    bool Follow(int button);
    // Where the screen was opened from, for the rows of the flow table that depend on it.
    virtual int CameFrom() const { return kAnyCameFrom; }
    // This screen's place in the page table (-1 outside it).
    int PageIndex() const;
    // The screen's button table.
    std::span<const PageButton> ButtonTable() const { return buttonTable_; }
    static void SetLayoutFolders(LayoutTable& table);

    void UpdateAllCameras();

    // The camera the main view shows.
    int mainViewCamera = 0;
    ozmButtonColours buttonColours;
    ImageButton buttons[kMenuButtons];
    // The screen's own buttons by id, made from its button table.
    ImageButton pageButtons[kMaxPageButtons];
    ImageWidget logos[kMenuLogos];
    ImageWidget highlight;
    int viewportCount = 0;
    int cameraSlots = 0;
    int screenCameraSlots = 0;
    std::string layoutName;
    std::string backgroundName;
    uint8_t drawButtons = 0;
    uint8_t loadSongOnEntry = 0;
    uint8_t showHighlight = 0;
    uint8_t buttonsInOwnLayer = 0;
    // Set on entry and on every scene change: the screen picks the camera in effect again.
    uint8_t entered = 0;
    // The files noted missing since the screen was entered.
    std::vector<std::string> missingFiles;
    // The files noted unreadable since the screen was entered.
    std::vector<std::string> unreadableFiles;
    // The songs noted without sound since the screen was entered.
    std::vector<std::string> silentSongs;

protected:
    // The screen's buttons: created with the layout, drawn in the back-buffer viewport in table
    // order while shown, released with the screen.
    void SetButtonTable(std::span<const PageButton> table) { buttonTable_ = table; }
    // What the screen draws under its buttons; Update draws the buttons over it. A base with more
    // to draw under every screen's buttons (the time bar, the strip) adds it here.
    virtual bool UpdateUnderButtons();
    // Draws (and so hit-tests) the shown buttons of the table in the back-buffer viewport.
    void UpdatePageButtons();
    // Whether the button is made when the layout is.
    virtual bool ButtonMade(int) const { return true; }
    // Whether the button is drawn this frame and its clicks are taken.
    virtual bool ButtonShown(int) const { return true; }
    // A click on a shown button.
    virtual void OnButton(int) {}

private:
    void UpdateProjectWithoutDrawing();
    void QueueMissingFiles();
    std::string FitNoticeLine(const std::string& line, int width) const;

    std::span<const PageButton> buttonTable_;
};

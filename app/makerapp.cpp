/*
 * Runs the video maker's application object from start to shutdown. RunProgram reads the tuning
 * files and builds a MakerApp over the given graphics and window systems. It then calls Init for
 * the display settings, pages, device, timer and folders, and after it Start, a first Render and a
 * loop of Frame, Render, the test hook and PaceFrame. Shutdown runs whenever Init succeeded. While
 * it lives, MakerApp publishes itself and its project through gMakerApp, gPageHost and
 * gVideoProject; screens_ owns the pages, and pages reaches them by id.
 */
#include "app/makerapp.h"

#include "app/appicon.h"
#include "app/files/datapaths.h"
#include "app/files/tuningfiles.h"
#include "app/pages/editvideopage.h"
#include "app/pages/exportvideopage.h"
#include "app/pages/fireoptionspage.h"
#include "app/pages/loadvideopage.h"
#include "app/pages/mainmenupage.h"
#include "app/pages/playvideopage.h"
#include "app/pages/remakevideopage.h"
#include "app/pages/savevideopage.h"
#include "app/pages/screenoptionspage.h"
#include "app/pages/selection/castinglocationpage.h"
#include "app/pages/selection/castingpage.h"
#include "app/pages/selection/characterselectionpage.h"
#include "app/pages/selection/dancerwardrobepage.h"
#include "app/pages/selection/lightingselectionpage.h"
#include "app/pages/selection/performerwardrobepage.h"
#include "app/pages/selection/propsselectionpage.h"
#include "app/pages/selection/setoptionscarspage.h"
#include "app/pages/selection/setoptionspenthousepage.h"
#include "app/pages/selection/setoptionstubespage.h"
#include "app/pages/selection/setuppage.h"
#include "engine/gui/ozmfont.h"
#include "engine/gui/ozmstatspanels.h"
#include "engine/load/ozmloader.h"
#include "platform/system/diagnostics.h"

MakerApp* gMakerApp = nullptr;

namespace {

struct StandardSize {
    int width, height, index;
};

// Standard window sizes with their display-mode index, from largest to smallest.
// FindStandardModeIndex takes the first entry that fits, so the first match is the largest only
// while this order holds.
constexpr StandardSize kStandardSizes[] = {
    {2560, 1600, 16}, {2048, 1280, 14}, {1920, 1200, 12}, {1600, 1200, 11}, {1600, 1024, 10}, {1280, 960, 7},
    {1024, 768, 5},   {800, 600, 3},    {640, 480, 2},    {512, 384, 1},    {320, 240, 0},
};

// The product is truncated toward zero: 1080 * 0.5f gives 540.
int ScaledSize(int size, float factor)
{
    return static_cast<int>(static_cast<float>(size) * factor);
}

} // namespace

// For a 1920 x 1080 desktop the small window box is 960 x 540. 800 x 600 is too tall for it, so
// 640 x 480 matches and the result is 2. A box smaller than 320 x 240 also gives 0.
int FindStandardModeIndex(int width, int height)
{
    for (const StandardSize& s : kStandardSizes)
        if (s.width <= width && s.height <= height)
            return s.index;
    return 0;
}

MakerApp::MakerApp(platform::MediaCommandTarget* media) : music(media)
{
    // The globals point at this object and its project for its whole life, and the project reaches
    // the player through music.
    gMakerApp = this;
    gPageHost = this;
    gVideoProject = &project;
    project.music = &music;
}

MakerApp::~MakerApp()
{
    // Each global is cleared only while it still points here, so destroying an older instance
    // leaves a newer one registered.
    if (gMakerApp == this)
        gMakerApp = nullptr;
    if (gPageHost == this)
        gPageHost = nullptr;
    if (gVideoProject == &project)
        gVideoProject = nullptr;
}

bool MakerApp::ConfigureDisplay(ozmDisplaySettings& settings, bool lockableBackBuffer)
{
    ozmPCEngine& e = engine;
    // These engine options are filled before Init calls Create, which builds the device from them.
    e.lockableBackBuffer = lockableBackBuffer;
    e.stencilBits = 0;
    e.options.depthBits = 24;
    e.options.multiSampleType = 1;
    // Mixed vertex processing where the hardware can, else software.
    e.options.softwareVertexProcessing = 1;
    e.options.hwTransform = 0;
    e.options.skinning = 1;
    e.options.meshOption = 1; // new meshes are drawn without back-face culling
    e.options.sampler.mipMapping = 1;
    e.options.sampler.anisoMag3 = 1;
    e.options.sampler.anisoMin = 1;
    e.options.normalizeNormals = 0;

    settings.adapter = -1;
    settings.device = -1;
    settings.mode = -4;
    settings.preferredModeIndex = 5;
    settings.preferredColourBits = 32;
    settings.minColourBits = 24;
    settings.maxColourBits = 32;
    settings.shapeWidth = kPageShapeWidth;
    settings.shapeHeight = kPageShapeHeight;

    // 640 x 480 stands as the desktop size when the engine has no window system.
    int width = 640, height = 480;
    if (ozmWindowSystem* windows = e.Windows())
        windows->GetDesktopSize(width, height);
    // The factors are single-precision values, as the window boxes have always been measured.
    settings.smallWindowMode = FindStandardModeIndex(ScaledSize(width, 0.5f), ScaledSize(height, 0.5f));
    settings.mediumWindowMode =
        FindStandardModeIndex(ScaledSize(width, 0.69999999f), ScaledSize(height, 0.69999999f));
    settings.largeWindowMode =
        FindStandardModeIndex(ScaledSize(width, 0.89999998f), ScaledSize(height, 0.89999998f));
    return true;
}

void MakerApp::CreatePages(int cameraSlots)
{
    screens_[kMainMenuPage] = std::make_unique<MainMenuPage>(cameraSlots);
    screens_[kPlayVideoPage] = std::make_unique<PlayVideoPage>(cameraSlots);
    screens_[kLoadVideoPage] = std::make_unique<LoadVideoPage>(cameraSlots);
    screens_[kEditVideoPage] = std::make_unique<EditVideoPage>(cameraSlots);
    screens_[kSaveVideoPage] = std::make_unique<SaveVideoPage>(cameraSlots);
    screens_[kRemakeVideoPage] = std::make_unique<RemakeVideoPage>(cameraSlots);
    screens_[kFireOptionsPage] = std::make_unique<FireOptionsPage>(cameraSlots);
    screens_[kScreenOptionsPage] = std::make_unique<ScreenOptionsPage>(cameraSlots);
    screens_[kPropsSelectionPage] = std::make_unique<PropsSelectionPage>(cameraSlots);
    screens_[kLightingSelectionPage] = std::make_unique<LightingSelectionPage>(cameraSlots);
    screens_[kSetOptionsPenthousePage] = std::make_unique<SetOptionsPenthousePage>(cameraSlots);
    screens_[kSetOptionsTubesPage] = std::make_unique<SetOptionsTubesPage>(cameraSlots);
    screens_[kSetOptionsCarsPage] = std::make_unique<SetOptionsCarsPage>(cameraSlots);
    screens_[kCastingLocationPage] = std::make_unique<CastingLocationPage>(cameraSlots);
    screens_[kPerformerWardrobePage] = std::make_unique<PerformerWardrobePage>(cameraSlots);
    screens_[kDancerWardrobePage] = std::make_unique<DancerWardrobePage>(cameraSlots);
    screens_[kCharacterSelectionPage] = std::make_unique<CharacterSelectionPage>(cameraSlots);
    screens_[kCastingPage] = std::make_unique<CastingPage>(cameraSlots);
    screens_[kSetUpPage] = std::make_unique<SetUpPage>(cameraSlots);
    screens_[kExportVideoPage] = std::make_unique<ExportVideoPage>(cameraSlots);
    // pages holds non-owning pointers into screens_; any id not made above stays null.
    for (int i = 0; i < kPageCount; ++i)
        pages[i] = screens_[i].get();
}

bool MakerApp::Init(void* instance)
{
    maxSceneLights = 5;
    ozmDisplaySettings settings;
    settings.instance = instance;
    settings.showConfigDialog = false;
    // The result is not checked because ConfigureDisplay always returns true. The pages exist
    // before the device is created.
    ConfigureDisplay(settings, gLockableBackBuffer);
    CreatePages(32);
    // On failure the pages stay and the timer and folders are not set. RunProgram then reports the
    // failure without calling Shutdown.
    if (!Create(settings))
        return false;
    ozmTimer& timer = engine.GetTimer();
    timer.Reset(30.0f, 0, false);
    timer.historyLength = 20;
    engine.SetTextureFolder(datapaths::kTextureFolder, true);
    engine.SetModelFolder(datapaths::kModelFolder, true);
    // RunProgram sets gNewLayout to 1 before Init, so on that path the main menu is added as scene
    // 0; otherwise only the cursor is shown.
    if (gNewLayout)
        AddScene(0, pages[kMainMenuPage]);
    else
        engine.viewportSet.SetCursorVisible(true);
    return true;
}

bool MakerApp::Start()
{
    // The music is reset before the base start, and Stop closes every song before the base stop.
    music.Reset();
    return ozmApplication::Start();
}

void MakerApp::Stop()
{
    music.CloseAll();
    ozmApplication::Stop();
}

void MakerApp::Shutdown()
{
    // Stop runs first, so the songs are closed before the scenes and the device go.
    Stop();
    // The scenes' models go before the device does, however the loop ended.
    project.ReleaseScenes();
    // The statistics font holds a device texture: it goes before the device does.
    ozmReleaseDefaultPrintFont();
    ozmApplication::Shutdown();
}

bool MakerApp::Frame()
{
    if (!ozmApplication::Frame()) {
        // When the base frame ends the run, the scenes are released at once. RunProgram then skips
        // Render and calls Shutdown, which releases them again.
        project.ReleaseScenes();
        return false;
    }
    const ozmInputBinding* b = engine.input.bindings;
    // Debug keys work only while Down is held, so F2 (also a recording key) never changes
    // the picture during a recording.
    if (b[kBindDown].held) {
        if (b[kBindF7].pressed)
            ozmToggleStatistics();
        if (b[kBindF8].pressed)
            ToggleFpsPanel();
        if (b[kBindF2].pressed) {
            float& bias = engine.options.sampler.lodBias;
            // The bias flips between -1 and 0; any other value goes to -1.
            bias = bias == -1.0f ? 0.0f : -1.0f;
        }
    }
    return true;
}

bool MakerApp::Render()
{
    return ozmApplication::Render();
}

bool MakerApp::RestoreViewports()
{
    // The base reset runs first. Only a current scene that is a MenuPage then sets its own
    // viewports; any other scene gets only the base reset.
    ozmApplication::ResetDisplay();
    if (auto* page = dynamic_cast<MenuPage*>(ozmScene::Current()))
        page->SetUpViewports();
    return true;
}

int RunProgram(ozmGraphicsSystem* graphics, ozmWindowSystem* windows,
               const std::function<void(MakerApp&, int)>& afterFrame, platform::MediaCommandTarget* media)
{
    // Set before Init, which reads it.
    gNewLayout = 1;
    MakerApp app(media);
    app.engine.SetGraphicsSystem(graphics);
    app.engine.SetWindowSystem(windows);
    // The tuning files are read, and the key step handed to the loader, before Init creates the
    // pages and the device.
    ReadTuningFiles();
    ozmSetKeyStep(gAnimKeyStep);
    const bool initialised = app.Init(nullptr);
    // Init can succeed without a device, so both cases end the start here.
    if (!initialised || !app.engine.HasDevice()) {
        // The window or the device's own report went out first; this line says what it means.
        platform::DebugOutput(app.window
                                  ? "ZelvoMaker cannot start: no graphics device (it needs OpenGL 3.3).\n"
                                  : "ZelvoMaker cannot start: no window (no usable video driver).\n");
        // Shutdown needs a successful Init; after a failed one it is skipped.
        if (initialised)
            app.Shutdown();
        return 1;
    }
    if (windows) {
        windows->SetWindowTitle(app.engine.window, "ZelvoMaker");
        windows->SetWindowIcon(app.engine.window, AppIconPixels(), kAppIconSize, kAppIconSize);
    }
    app.Start();
    // The first Render runs before any Frame. When it fails no frame runs, yet Shutdown still
    // follows and the result is 0.
    if (app.Render()) {
        for (int frame = 0;; ++frame) {
            // Render is skipped once Frame fails. afterFrame still sees that last frame with its
            // number, but PaceFrame does not run after it.
            const bool more = app.Frame() && app.Render();
            if (afterFrame)
                afterFrame(app, frame);
            if (!more)
                break;
            app.PaceFrame();
        }
    }
    app.Shutdown();
    return 0;
}

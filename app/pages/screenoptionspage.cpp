/*
 * Implements the screen options. OnButton turns a click into a size and a mode. ApplySize finds
 * the target: a window mode from kWindowModes, or a full-screen mode searched by
 * FindFullScreenMode through FindEntry. It fills display settings from the page host and hands
 * them to ApplyDisplay, which reinitialises the engine, falls back to the previous display on
 * failure, and rebuilds the viewports and buttons through SetUpViewports.
 */
#include "app/pages/screenoptionspage.h"

#include "app/files/datapaths.h"
#include "app/pages/pagehost.h"
#include "engine/shell/ozmengine.h"

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kYellow{1.0f, 1.0f, 0.0f, 1.0f};
constexpr const char* kLayoutName = "screenoptions";

using Page = ScreenOptionsPage;
// The two mode buttons share a region.
const PageButton kButtons[] = {
    {Page::kSmall, "y_small", kGrey, 0},
    {Page::kMedium, "y_medium", kGrey, 1},
    {Page::kLarge, "y_large", kGrey, 2},
    {Page::kBack, "y_back", kGrey, 3},
    {Page::kNext, "y_next", kGrey, 4},
    {Page::kFullScreenMode, "y_fullscreenmode", kYellow, 0},
    {Page::kWindowMode, "y_windowmode", kYellow, 0},
};

// Full-screen sizes, searched in order.
constexpr ozmScreenSize kSmallTable[] = {{800, 600}, {640, 480}, {320, 240}, {0, 0}};
// Each table ends at its 0 x 0 entry. The medium table lists 1024 x 640 first, yet the 4:3 pass
// picks 1024 x 768 before it.
constexpr ozmScreenSize kMediumTable[] = {{1024, 640}, {1024, 768}, {800, 600}, {640, 480}, {0, 0}};
// Within a pass, entries are tried in table order, so 2560 x 1600 is tried first among the wide
// sizes and 2048 x 1536 first among the 4:3 ones.
constexpr ozmScreenSize kLargeTable[] = {{2560, 1600}, {2048, 1280}, {1920, 1200}, {1600, 1024},
                                         {1440, 900},  {1280, 800},  {2048, 1536}, {1600, 1200},
                                         {1280, 960},  {1024, 768},  {0, 0}};
// The window modes of the settings, by size.
constexpr int kWindowModes[ScreenOptionsPage::kSizeCount] = {-2, -3, -4};

bool HasPageShape(const ozmScreenSize& size)
{
    // Cross-multiplied to stay in integers. For 4:3, 1024 x 768 gives 3072 = 3072, while 1280 x
    // 800 gives 3840 against 3200.
    return size.width * kPageShapeHeight == size.height * kPageShapeWidth;
}

// Four bytes a pixel, eight bits a colour channel.
bool IsFull32Bit(const ozmDisplayMode& mode)
{
    // Both the X8 and the A8 variant of the 32-bit format count.
    return mode.bitsPerPixel == 32 &&
           (mode.format == gfx::D3DFMT_X8R8G8B8 || mode.format == gfx::D3DFMT_A8R8G8B8);
}

// The entry on some device of the enumeration, one that accepts the desktop's format preferred.
bool FindEntry(const std::vector<ozmAdapterInfo>& adapters, const ozmScreenSize& entry, ozmModeLocation& out)
{
    // found keeps the first match in adapter, device, mode order; its adapter of -1 marks that
    // none was found yet.
    ozmModeLocation found;
    for (int a = 0; a < static_cast<int>(adapters.size()); ++a)
        for (int d = 0; d < adapters[a].DeviceCount(); ++d) {
            const ozmDeviceInfo& device = adapters[a].devices[d];
            for (int m = 0; m < device.ModeCount(); ++m) {
                const ozmDisplayMode& mode = device.modes[m];
                if (mode.width != entry.width || mode.height != entry.height || !IsFull32Bit(mode))
                    continue;
                // A match on a device that accepts the desktop format ends the search at once.
                if (device.desktopFormatAccepted) {
                    out = {a, d, m};
                    return true;
                }
                if (found.adapter < 0)
                    found = {a, d, m};
            }
        }
    if (found.adapter < 0)
        return false;
    out = found;
    return true;
}

} // namespace

ScreenOptionsPage::ScreenOptionsPage(int cameraSlots) : MenuPage(cameraSlots)
{
    layoutName = kLayoutName;
    backgroundName = datapaths::kScreenOptionsBackground;
    SetButtonTable(kButtons);
}

const ozmScreenSize* ScreenOptionsPage::FullScreenTable(Size size)
{
    switch (size) {
    case kSmallSize:
        return kSmallTable;
    case kMediumSize:
        return kMediumTable;
    default:
        return kLargeTable;
    }
}

bool ScreenOptionsPage::FindFullScreenMode(const std::vector<ozmAdapterInfo>& adapters,
                                           const ozmScreenSize* table, ozmModeLocation& out)
{
    // Sizes of the pages' shape first: one of another shape shows them between bars.
    for (const bool pageShape : {true, false})
        for (const ozmScreenSize* entry = table; entry && (entry->width || entry->height); ++entry) {
            // Pass one keeps the 4:3 entries and pass two the rest; the loop also stops on a null
            // table.
            if (HasPageShape(*entry) != pageShape)
                continue;
            if (FindEntry(adapters, *entry, out))
                return true;
        }
    return false;
}

void ScreenOptionsPage::SetUpViewports()
{
    MenuPage::SetUpViewports();
    if (!LoadLayout(layoutName.c_str()))
        return;
    CreateButtons();
    SetPageBackground();
}

bool ScreenOptionsPage::ButtonShown(int id) const
{
    const bool fullScreen = gRenderEngine && gRenderEngine->fullScreen;
    return id != (fullScreen ? kFullScreenMode : kWindowMode);
}

bool ScreenOptionsPage::ApplyDisplay(ozmDisplaySettings& settings)
{
    ozmEngine* engine = gRenderEngine;
    if (!engine)
        return false;
    ozmViewportSet& set = engine->viewportSet;
    // Viewport 1's camera is kept across SetUpViewports and written back after it.
    const int mainCamera = set.viewports[1].camera;
    // What runs now, to come back to when the change is refused.
    ozmDisplaySettings previous = engine->settings;
    previous.adapter = engine->currentAdapter;
    previous.device = engine->currentDevice;
    previous.mode = engine->currentMode;
    // The fallback describes the running display by its actual adapter, device and mode, and with
    // no dialog.
    previous.windowed = engine->fullScreen ? 0 : 1;
    previous.showConfigDialog = false;

    // ResetDevice runs only after a successful Init. The result reports the requested change, so
    // it is false even when the previous display was restored.
    bool applied = engine->Init(&settings) && engine->ResetDevice();
    if (!applied && engine->Init(&previous))
        engine->ResetDevice();
    SetUpViewports();
    set.viewports[1].camera = mainCamera;
    return applied;
}

void ScreenOptionsPage::ApplySize(Size size, bool windowed)
{
    // For a window only the mode is set; adapter and device stay -1.
    ozmModeLocation target;
    if (windowed)
        target.mode = kWindowModes[size];
    else if (!gRenderEngine || !FindFullScreenMode(gRenderEngine->adapters, FullScreenTable(size), target))
        return;
    // Every change starts from the program's own settings, the window sizes of the desktop
    // among them.
    ozmDisplaySettings settings;
    // Without a page host the settings keep their defaults before the target is written in.
    if (gPageHost)
        gPageHost->ConfigureDisplay(settings, gLockableBackBuffer);
    settings.adapter = target.adapter;
    settings.device = target.device;
    settings.mode = target.mode;
    settings.windowed = windowed ? 1 : 0;
    settings.showConfigDialog = false;
    ApplyDisplay(settings);
}

void ScreenOptionsPage::HandleInput()
{
    // Base input runs unless a button click was taken and the page finished, so a click that
    // leaves the page open still lets the base handle input.
    if (TakeButtonClick() && finished)
        return;
    MenuPage::HandleInput();
}

void ScreenOptionsPage::OnButton(int id)
{
    const bool windowed = !(gRenderEngine && gRenderEngine->fullScreen);
    switch (id) {
    case kSmall:
    case kMedium:
    case kLarge:
        // Example: kMedium - kSmall + kSmallSize gives kMediumSize, applied in the current mode.
        ApplySize(static_cast<Size>(id - kSmall + kSmallSize), windowed);
        return;
    case kFullScreenMode:
    case kWindowMode:
        ApplySize(kLargeSize, !windowed);
        return;
    default:
        Follow(id);
    }
}

void ScreenOptionsPage::OnEscape()
{
    Follow(kEscapeKey);
}

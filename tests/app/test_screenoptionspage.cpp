// The screen options on the demo tree: the full-screen size tables searched over a made-up
// enumeration, the three window sizes of a 1920 x 1080 desktop applied on the headless display
// (the layout traced again at each size), full screen and back over a fake list of display
// modes, and a display change the machine refuses.
#include "app/pages/screenoptionspage.h"
#include "app/screenfixture.h"
#include "platform/gfx/gfxformat.h"
#include "platform/input/keyboard.h"
#include "testsupport/pictureoutput.h"

#include <optional>

namespace zmtest {
namespace {

// The page's layout marks its regions by colour and index: the grey regions are the three window
// sizes and the back and next buttons, and yellow region 0 switches between window and full
// screen.
const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kYellow{1.0f, 1.0f, 0.0f, 1.0f};
constexpr int kSmallRegion = 0, kMediumRegion = 1, kLargeRegion = 2, kBackRegion = 3, kNextRegion = 4;
constexpr int kModeRegion = 0;

// ---- The full-screen search over an enumeration made by hand.

struct ModeSpec {
    int width, height;
    // A mode with no format given is 32-bit X8R8G8B8, the format the search counts as full 32
    // bits.
    gfx::D3DFORMAT format = gfx::D3DFMT_X8R8G8B8;
};

// Builds one device of the hand-made enumeration; bitsPerPixel comes from the format, so a 32-bit
// format of 10-bit channels still reports 32 bits and the search must reject it by its format.
ozmDeviceInfo Device(std::initializer_list<ModeSpec> modes, bool desktopFormatAccepted)
{
    ozmDeviceInfo device;
    device.desktopFormatAccepted = desktopFormatAccepted;
    for (const ModeSpec& m : modes) {
        ozmDisplayMode mode;
        mode.width = m.width;
        mode.height = m.height;
        mode.format = m.format;
        mode.bitsPerPixel = gfx::FormatBits(m.format);
        device.modes.push_back(mode);
    }
    return device;
}

// Each adapter's ordinal is its place in the list, so the expected locations below are plain
// indices.
std::vector<ozmAdapterInfo> Adapters(std::initializer_list<std::vector<ozmDeviceInfo>> adapters)
{
    std::vector<ozmAdapterInfo> out;
    for (const auto& devices : adapters) {
        ozmAdapterInfo a;
        a.ordinal = static_cast<int>(out.size());
        a.devices = devices;
        out.push_back(a);
    }
    return out;
}

TEST(ScreenOptionsSearch, FirstTableEntryOfferedAtFull32BitsPreferringADeviceOfTheDesktopFormat)
{
    using P = ScreenOptionsPage;
    struct Case {
        const char* what;
        std::vector<ozmAdapterInfo> adapters;
        P::Size size;
        std::optional<ozmModeLocation> want;
    };
    // Each expected location is {adapter, device, mode}. The table for a size is read in order,
    // and within one entry a device that accepts the desktop's format beats an earlier match. For
    // example, small's first entry is 800 x 600, found at {0,0,0}, {1,0,0} and {1,1,0}; only
    // device 1 of adapter 1 accepts the desktop format, so {1,1,0} is chosen.
    const Case cases[] = {
        {"small takes 800 x 600 when offered", Adapters({{Device({{640, 480}, {800, 600}}, true)}}),
         P::kSmallSize, ozmModeLocation{0, 0, 1}},
        {"small without 800 x 600 at 32 bits falls to 640 x 480",
         Adapters({{Device({{800, 600, gfx::D3DFMT_R5G6B5}, {640, 480}}, true)}}), P::kSmallSize,
         ozmModeLocation{0, 0, 1}},
        {"then to 320 x 240", Adapters({{Device({{1024, 768}, {320, 240}}, true)}}), P::kSmallSize,
         ozmModeLocation{0, 0, 1}},
        {"32 bits of 10-bit channels do not count",
         Adapters({{Device({{800, 600, gfx::D3DFMT_A2R10G10B10}, {640, 480, gfx::D3DFMT_A8R8G8B8}}, true)}}),
         P::kSmallSize, ozmModeLocation{0, 0, 1}},
        {"medium offers 1024 x 640 before 1024 x 768", Adapters({{Device({{1024, 768}, {1024, 640}}, true)}}),
         P::kMediumSize, ozmModeLocation{0, 0, 1}},
        {"the wide 1280 x 800 is found for the large size",
         Adapters({{Device({{1024, 768}, {1280, 800}}, true)}}), P::kLargeSize, ozmModeLocation{0, 0, 1}},
        {"but not for the medium one", Adapters({{Device({{1280, 800}}, true)}}), P::kMediumSize,
         std::nullopt},
        {"nor for the small one", Adapters({{Device({{1280, 800}}, true)}}), P::kSmallSize, std::nullopt},
        {"large goes down its table to 1024 x 768", Adapters({{Device({{640, 480}, {1024, 768}}, true)}}),
         P::kLargeSize, ozmModeLocation{0, 0, 1}},
        {"a device of the desktop's format is preferred within the entry",
         Adapters({{Device({{800, 600}}, false), Device({{640, 480}}, true)},
                   {Device({{800, 600}}, false), Device({{800, 600}}, true)}}),
         P::kSmallSize, ozmModeLocation{1, 1, 0}},
        {"without one the first match stands",
         Adapters(
             {{Device({{640, 480}}, false)}, {Device({{800, 600}}, false), Device({{800, 600}}, false)}}),
         P::kSmallSize, ozmModeLocation{1, 0, 0}},
        {"an earlier entry wins over a later one on a preferred device",
         Adapters({{Device({{800, 600}}, false), Device({{640, 480}}, true)}}), P::kSmallSize,
         ozmModeLocation{0, 0, 0}},
        {"nothing offered", Adapters({{Device({{1152, 864}}, true)}}), P::kLargeSize, std::nullopt},
        {"no adapters", {}, P::kSmallSize, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled with 7s so that a found location must have been written in all three fields.
        ozmModeLocation got{7, 7, 7};
        const bool found = P::FindFullScreenMode(c.adapters, P::FullScreenTable(c.size), got);
        ASSERT_EQ(found, c.want.has_value());
        if (!found)
            continue;
        EXPECT_EQ(got.adapter, c.want->adapter);
        EXPECT_EQ(got.device, c.want->device);
        EXPECT_EQ(got.mode, c.want->mode);
    }
}

// ---- The screen in the program.

// A 1920 x 1080 desktop whose display lists the given 32-bit modes. Full screen is played in a
// window of the mode's size (the headless display has no screen to take over), or refused.
class ModeListSystem : public DesktopSystem {
public:
    uint32_t GetAdapterModeCount(uint32_t, gfx::D3DFORMAT format) override
    {
        // Only the 32-bit format lists modes; any other format offers none.
        return format == gfx::D3DFMT_X8R8G8B8 ? static_cast<uint32_t>(modes.size()) : 0;
    }
    gfx::Result EnumAdapterModes(uint32_t, gfx::D3DFORMAT format, uint32_t index,
                                 gfx::D3DDISPLAYMODE& out) override
    {
        if (format != gfx::D3DFMT_X8R8G8B8 || index >= modes.size())
            return gfx::D3DERR_INVALIDCALL;
        // Every listed mode is reported at 60 Hz in the format asked for.
        out = {static_cast<uint32_t>(modes[index].first), static_cast<uint32_t>(modes[index].second), 60,
               format};
        return gfx::S_OK;
    }
    gfx::Result CreateDevice(uint32_t adapter, gfx::D3DDEVTYPE type, void* window, gfx::DWORD behaviour,
                             const gfx::D3DPRESENT_PARAMETERS& params,
                             std::unique_ptr<ozmGraphicsDevice>& out) override
    {
        if (params.Windowed)
            return DesktopSystem::CreateDevice(adapter, type, window, behaviour, params, out);
        // Counted before the refusal, so a refused change is still counted as asked for.
        ++fullScreenRequests;
        if (refuseFullScreen)
            return gfx::D3DERR_NOTAVAILABLE;
        // The window takes the mode's size and the device is made windowed, which is how the
        // headless display plays full screen.
        PlaceWindow(window, static_cast<int>(params.BackBufferWidth),
                    static_cast<int>(params.BackBufferHeight));
        gfx::D3DPRESENT_PARAMETERS inWindow = params;
        inWindow.Windowed = true;
        return DesktopSystem::CreateDevice(adapter, type, window, behaviour, inWindow, out);
    }
    // From these the large full-screen size is 1280 x 800, the medium one 1024 x 768 and the small
    // one 800 x 600.
    std::vector<std::pair<int, int>> modes{{640, 480}, {800, 600}, {1024, 768}, {1280, 800}, {1280, 960}};
    bool refuseFullScreen = false;
    int fullScreenRequests = 0;
};

class ScreenOptionsTest : public ScreenTest {
protected:
    void SetUp() override
    {
        // Both systems see the same 1920 x 1080 desktop, so the large window is the same before
        // and after the switch to the mode list.
        system.desktopWidth = modeList.desktopWidth = 1920;
        system.desktopHeight = modeList.desktopHeight = 1080;
        // The window starts small; the program sizes it to its large window (1280 x 960).
        system.windowWidth = 640;
        system.windowHeight = 480;
        ScreenTest::SetUp();
        // If the base fixture failed, app cannot be used, so nothing more is set up.
        if (HasFatalFailure())
            return;
        // Displays are made again through the fake mode list from here on.
        app->engine.SetGraphicsSystem(&modeList);
        // Enumeration is run again so that the full-screen search sees the fake mode list rather
        // than the first system's.
        ASSERT_TRUE(app->engine.Enumerate());
        Enter(kScreenOptionsPage);
        Step();
    }
    ScreenOptionsPage* Page() { return dynamic_cast<ScreenOptionsPage*>(app->pages[kScreenOptionsPage]); }
    // Also checks that applying a size did not leave the screen options page.
    void ExpectBackBuffer(int width, int height, bool fullScreen)
    {
        EXPECT_EQ(app->engine.backBufferWidth, width);
        EXPECT_EQ(app->engine.backBufferHeight, height);
        EXPECT_EQ(app->engine.fullScreen, fullScreen);
        EXPECT_EQ(app->current, app->pages[kScreenOptionsPage]) << "the screen stays";
    }
    void ExpectClientSize(int width, int height)
    {
        int w = 0, h = 0;
        // The client size is read from the mode list, which placed the window at the last change.
        modeList.GetClientSize(app->engine.window, w, h);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
    }
    // The screen's picture: written out, and its corners and the back button drawn.
    void CheckPicture(const std::string& name)
    {
        int w = 0, h = 0;
        const std::vector<uint8_t> bgra = ReadFrame(w, h);
        EXPECT_TRUE(WritePng(OutputPath(name + ".png", "screens"), bgra.data(), w, h, 1));
        // Sums the blue, green and red bytes of a pixel in the BGRA frame, which has 4 bytes per
        // pixel in rows of w pixels.
        const auto brightness = [&](int x, int y) {
            const size_t i = (static_cast<size_t>(y) * w + x) * 4;
            return bgra[i] + bgra[i + 1] + bgra[i + 2];
        };
        for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
            EXPECT_GT(brightness(x, y), 0) << "corner " << x << ", " << y << " of " << name << " is black";
        const ozmLayoutRect* back = Page()->layout.GetRect(kGrey, kBackRegion);
        ASSERT_NE(back, nullptr);
        // Three pixels in from the button's left edge, at its middle height, must be brighter than
        // a sum of 60.
        EXPECT_GT(brightness(back->left + 3, (back->top + back->bottom) / 2), 60)
            << "the back button is drawn";
    }

    ModeListSystem modeList;
};

TEST_F(ScreenOptionsTest, WindowSizesComeFromTheDesktopAndTheLayoutFollowsThem)
{
    // On a 1920 x 1080 desktop the large window is 1280 x 960, sized at start from the 640 x 480
    // window.
    ExpectBackBuffer(1280, 960, false);
    CheckPicture("screenoptions_1280x960");
    const ImageButton& back = Page()->pageButtons[ScreenOptionsPage::kBack];
    const ozmLayoutRect large = *Page()->layout.GetRect(kGrey, kBackRegion);
    const struct {
        int region, width, height;
    } sizes[] = {{kSmallRegion, 640, 480},
                 {kMediumRegion, 800, 600},
                 {kLargeRegion, 1280, 960},
                 {kSmallRegion, 640, 480}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        Click(kGrey, s.region);
        ExpectBackBuffer(s.width, s.height, false);
        ExpectClientSize(s.width, s.height);
        // The layout was traced at the new size: the back button's place scales with it.
        const ozmLayoutRect* r = Page()->layout.GetRect(kGrey, kBackRegion);
        ASSERT_NE(r, nullptr);
        // Regions scale with the width. At 640 x 480 the scale is 0.5, so the back button's left
        // edge must be within 2 pixels of half its left edge at 1280 x 960.
        const float scale = static_cast<float>(s.width) / 1280.0f;
        EXPECT_NEAR(r->left, large.left * scale, 2.0f);
        EXPECT_NEAR(r->right, large.right * scale, 2.0f);
        EXPECT_NEAR(r->top, large.top * scale, 2.0f);
        EXPECT_NEAR(r->bottom, large.bottom * scale, 2.0f);
        EXPECT_EQ(back.states[0].left, r->left) << "the button stands on its region";
        EXPECT_EQ(back.states[0].top, r->top);
    }
    CheckPicture("screenoptions_640x480");
    // Changing the window size never goes through a full-screen device.
    EXPECT_EQ(modeList.fullScreenRequests, 0);
}

TEST_F(ScreenOptionsTest, FullScreenInTheLargeSizeAndBackToTheLargeWindow)
{
    Click(kYellow, kModeRegion);
    // 2560 x 1600 .. 1440 x 900 are not offered; 1280 x 800 is the first of the large table.
    ExpectBackBuffer(1280, 800, true);
    CheckPicture("screenoptions_fullscreen_1280x800");
    Click(kGrey, kSmallRegion);
    ExpectBackBuffer(800, 600, true);
    Click(kGrey, kMediumRegion);
    // The medium table's first entry, 1024 x 640, is not in the mode list, so the search falls to
    // 1024 x 768.
    ExpectBackBuffer(1024, 768, true); // 1024 x 640 is not offered
    Click(kYellow, kModeRegion);
    // Leaving full screen restores the large window, not the medium size picked while in full
    // screen.
    ExpectBackBuffer(1280, 960, false);
    ExpectClientSize(1280, 960);
    // One request each for the large, small and medium full-screen sizes; leaving full screen asks
    // for none.
    EXPECT_EQ(modeList.fullScreenRequests, 3);
}

TEST_F(ScreenOptionsTest, ASizeNoDeviceOffersChangesNothing)
{
    // In this list only 1280 x 960 is in the large table, and no entry of the small table is
    // offered.
    modeList.modes = {{1280, 960}, {1152, 864}};
    Click(kYellow, kModeRegion);
    ExpectBackBuffer(1280, 960, true);
    // None of 800 x 600, 640 x 480 and 320 x 240 is offered.
    Click(kGrey, kSmallRegion);
    ExpectBackBuffer(1280, 960, true);
    // The small size found no mode, so only the first switch made a full-screen request.
    EXPECT_EQ(modeList.fullScreenRequests, 1) << "no display change was tried";
}

TEST_F(ScreenOptionsTest, ARefusedChangeKeepsTheOldModeAndTheScreenWorks)
{
    Click(kGrey, kMediumRegion);
    ExpectBackBuffer(800, 600, false);
    modeList.refuseFullScreen = true;
    Click(kYellow, kModeRegion);
    // At least one request is expected, because the number of attempts is not fixed here.
    EXPECT_GE(modeList.fullScreenRequests, 1) << "full screen was asked for";
    ExpectBackBuffer(800, 600, false);
    ExpectClientSize(800, 600);
    // After the refusal the screen must still be drawn: its corners are not black and the back
    // button shows.
    CheckPicture("screenoptions_refused_800x600");
    // Still usable: the next size applies.
    Click(kGrey, kSmallRegion);
    ExpectBackBuffer(640, 480, false);
}

TEST_F(ScreenOptionsTest, BackNextAndEscapeLeadToTheMainMenu)
{
    // -1 stands for the escape key, and the other values are the grey regions to click. The page
    // is entered again after each way, so every way starts from the screen options.
    for (int way : {kBackRegion, kNextRegion, -1}) {
        SCOPED_TRACE(testing::Message() << "way " << way);
        if (way < 0)
            Key(platform::VK_ESCAPE);
        else
            Click(kGrey, way);
        Step();
        EXPECT_EQ(app->current, app->pages[kMainMenuPage]);
        Enter(kScreenOptionsPage);
        Step();
    }
}

} // namespace
} // namespace zmtest

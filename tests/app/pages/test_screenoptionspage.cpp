// The screen options on the demo tree: the full-screen size tables searched over a made-up
// enumeration, the three window sizes of a 1920 x 1080 desktop applied on the headless display
// (the layout traced again at each size), full screen and back over a fake list of display
// modes, and a display change the machine refuses. On displays of 5:4, 16:9, 16:10 and 4:3 the
// pages keep their 4:3 shape, in a window and full screen, between bars where the size is wide.
#include "app/pages/screenoptionspage.h"
#include "app/screenfixture.h"
#include "platform/gfx/gfxformat.h"
#include "platform/input/keyboard.h"
#include "platform/window/window.h"
#include "testsupport/pictureoutput.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zmtest {
namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kYellow{1.0f, 1.0f, 0.0f, 1.0f};
constexpr int kSmallRegion = 0, kMediumRegion = 1, kLargeRegion = 2, kBackRegion = 3, kNextRegion = 4;
constexpr int kModeRegion = 0;

// ---- The full-screen search over an enumeration made by hand.

struct ModeSpec {
    int width, height;
    gfx::D3DFORMAT format = gfx::D3DFMT_X8R8G8B8;
};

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

TEST(ScreenOptionsSearch, FirstEntryOfferedAtFull32BitsThePagesShapeFirstAndADeviceOfTheDesktopFormat)
{
    using P = ScreenOptionsPage;
    struct Case {
        const char* what;
        std::vector<ozmAdapterInfo> adapters;
        P::Size size;
        std::optional<ozmModeLocation> want;
    };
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
        {"medium takes 1024 x 768, of the pages' shape, before the wide 1024 x 640",
         Adapters({{Device({{1024, 640}, {1024, 768}}, true)}}), P::kMediumSize, ozmModeLocation{0, 0, 1}},
        {"and the wide 1024 x 640 when it offers nothing of their shape",
         Adapters({{Device({{1280, 800}, {1024, 640}}, true)}}), P::kMediumSize, ozmModeLocation{0, 0, 1}},
        {"large takes 1024 x 768 before the wide 1280 x 800",
         Adapters({{Device({{1280, 800}, {1024, 768}}, true)}}), P::kLargeSize, ozmModeLocation{0, 0, 1}},
        {"and 1280 x 960 before 2560 x 1600", Adapters({{Device({{2560, 1600}, {1280, 960}}, true)}}),
         P::kLargeSize, ozmModeLocation{0, 0, 1}},
        {"the wide 1280 x 800 is found for the large size when nothing of the pages' shape is",
         Adapters({{Device({{1152, 864}, {1280, 800}}, true)}}), P::kLargeSize, ozmModeLocation{0, 0, 1}},
        {"then in its table's order", Adapters({{Device({{1280, 800}, {1440, 900}}, true)}}), P::kLargeSize,
         ozmModeLocation{0, 0, 1}},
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

// A desktop whose display lists the given 32-bit modes.
class ListedModesSystem : public DesktopSystem {
public:
    uint32_t GetAdapterModeCount(uint32_t, gfx::D3DFORMAT format) override
    {
        return format == gfx::D3DFMT_X8R8G8B8 ? static_cast<uint32_t>(modes.size()) : 0;
    }
    gfx::Result EnumAdapterModes(uint32_t, gfx::D3DFORMAT format, uint32_t index,
                                 gfx::D3DDISPLAYMODE& out) override
    {
        if (format != gfx::D3DFMT_X8R8G8B8 || index >= modes.size())
            return gfx::D3DERR_INVALIDCALL;
        out = {static_cast<uint32_t>(modes[index].first), static_cast<uint32_t>(modes[index].second), 60,
               format};
        return gfx::S_OK;
    }
    std::vector<std::pair<int, int>> modes;
};

// A 1920 x 1080 desktop whose display lists the given 32-bit modes. Full screen is played in a
// window of the mode's size (the headless display has no screen to take over), or refused.
class ModeListSystem : public ListedModesSystem {
public:
    ModeListSystem() { modes = {{640, 480}, {800, 600}, {1024, 768}, {1280, 800}, {1280, 960}}; }
    gfx::Result CreateDevice(uint32_t adapter, gfx::D3DDEVTYPE type, void* window, gfx::DWORD behaviour,
                             const gfx::D3DPRESENT_PARAMETERS& params,
                             std::unique_ptr<ozmGraphicsDevice>& out) override
    {
        if (params.Windowed)
            return DesktopSystem::CreateDevice(adapter, type, window, behaviour, params, out);
        ++fullScreenRequests;
        if (refuseFullScreen)
            return gfx::D3DERR_NOTAVAILABLE;
        PlaceWindow(window, static_cast<int>(params.BackBufferWidth),
                    static_cast<int>(params.BackBufferHeight));
        gfx::D3DPRESENT_PARAMETERS inWindow = params;
        inWindow.Windowed = true;
        return DesktopSystem::CreateDevice(adapter, type, window, behaviour, inWindow, out);
    }
    bool refuseFullScreen = false;
    int fullScreenRequests = 0;
};

class ScreenOptionsTest : public ScreenTest {
protected:
    void SetUp() override
    {
        system.desktopWidth = modeList.desktopWidth = 1920;
        system.desktopHeight = modeList.desktopHeight = 1080;
        // The window starts small; the program sizes it to its large window (1280 x 960).
        system.windowWidth = 640;
        system.windowHeight = 480;
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        // Displays are made again through the fake mode list from here on.
        app->engine.SetGraphicsSystem(&modeList);
        ASSERT_TRUE(app->engine.Enumerate());
        Enter(kScreenOptionsPage);
        Step();
    }
    ScreenOptionsPage* Page() { return dynamic_cast<ScreenOptionsPage*>(app->pages[kScreenOptionsPage]); }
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
        const auto brightness = [&](int x, int y) {
            const size_t i = (static_cast<size_t>(y) * w + x) * 4;
            return bgra[i] + bgra[i + 1] + bgra[i + 2];
        };
        for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
            EXPECT_GT(brightness(x, y), 0) << "corner " << x << ", " << y << " of " << name << " is black";
        const ozmLayoutRect* back = Page()->layout.GetRect(kGrey, kBackRegion);
        ASSERT_NE(back, nullptr);
        EXPECT_GT(brightness(back->left + 3, (back->top + back->bottom) / 2), 60)
            << "the back button is drawn";
    }

    ModeListSystem modeList;
};

TEST_F(ScreenOptionsTest, WindowSizesComeFromTheDesktopAndTheLayoutFollowsThem)
{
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
        const float scale = static_cast<float>(s.width) / 1280.0f;
        EXPECT_NEAR(r->left, large.left * scale, 2.0f);
        EXPECT_NEAR(r->right, large.right * scale, 2.0f);
        EXPECT_NEAR(r->top, large.top * scale, 2.0f);
        EXPECT_NEAR(r->bottom, large.bottom * scale, 2.0f);
        EXPECT_EQ(back.states[0].left, r->left) << "the button stands on its region";
        EXPECT_EQ(back.states[0].top, r->top);
    }
    CheckPicture("screenoptions_640x480");
    EXPECT_EQ(modeList.fullScreenRequests, 0);
}

TEST_F(ScreenOptionsTest, FullScreenInTheLargeSizeAndBackToTheLargeWindow)
{
    Click(kYellow, kModeRegion);
    // 1280 x 960 is the first of the large table's sizes of the pages' shape offered; the wide
    // 1280 x 800 comes after them.
    ExpectBackBuffer(1280, 960, true);
    CheckPicture("screenoptions_fullscreen_1280x960");
    Click(kGrey, kSmallRegion);
    ExpectBackBuffer(800, 600, true);
    Click(kGrey, kMediumRegion);
    ExpectBackBuffer(1024, 768, true); // 1024 x 640 is not offered
    Click(kYellow, kModeRegion);
    ExpectBackBuffer(1280, 960, false);
    ExpectClientSize(1280, 960);
    EXPECT_EQ(modeList.fullScreenRequests, 3);
}

TEST_F(ScreenOptionsTest, ASizeNoDeviceOffersChangesNothing)
{
    modeList.modes = {{1280, 960}, {1152, 864}};
    Click(kYellow, kModeRegion);
    ExpectBackBuffer(1280, 960, true);
    // None of 800 x 600, 640 x 480 and 320 x 240 is offered.
    Click(kGrey, kSmallRegion);
    ExpectBackBuffer(1280, 960, true);
    EXPECT_EQ(modeList.fullScreenRequests, 1) << "no display change was tried";
}

TEST_F(ScreenOptionsTest, ARefusedChangeKeepsTheOldModeAndTheScreenWorks)
{
    Click(kGrey, kMediumRegion);
    ExpectBackBuffer(800, 600, false);
    modeList.refuseFullScreen = true;
    Click(kYellow, kModeRegion);
    EXPECT_GE(modeList.fullScreenRequests, 1) << "full screen was asked for";
    ExpectBackBuffer(800, 600, false);
    ExpectClientSize(800, 600);
    CheckPicture("screenoptions_refused_800x600");
    // Still usable: the next size applies.
    Click(kGrey, kSmallRegion);
    ExpectBackBuffer(640, 480, false);
}

TEST_F(ScreenOptionsTest, BackNextAndEscapeLeadToTheMainMenu)
{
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

// ---- A display the program cannot switch, as a virtual X screen or a desktop without the mode:
// full screen leaves the window at the display's size, so the picture is shown scaled to fit it.

struct Size {
    int width, height;
};

struct Display {
    int width, height;
    // What the display lists: its own size, and the program's standard sizes that fit it (the
    // program offers those when the display lists none of them).
    std::vector<std::pair<int, int>> modes;
    // The large window the program starts in, and full screen in the small, medium and large
    // sizes: the window's or mode's size, then the back buffer's, the largest of the pages' 4:3
    // inside it. 0 x 0: no mode of that size is offered.
    Size window, windowBack;
    Size fullScreen[3], fullScreenBack[3];
};

const Display kDisplays[] = {
    // 5:4, listing the wide 1280 x 800 and 1024 x 640 beside 1280 x 960 and 1024 x 768.
    {1280,
     1024,
     {{1280, 1024}, {1280, 960}, {1280, 800}, {1024, 768}, {1024, 640}, {800, 600}, {640, 480}},
     {1024, 768},
     {1024, 768},
     {{800, 600}, {1024, 768}, {1280, 960}},
     {{800, 600}, {1024, 768}, {1280, 960}}},
    // 16:9.
    {1920,
     1080,
     {{1920, 1080},
      {1600, 1050},
      {1600, 1024},
      {1440, 900},
      {1280, 960},
      {1280, 800},
      {1024, 768},
      {1024, 640},
      {800, 600},
      {640, 480}},
     {1280, 960},
     {1280, 960},
     {{800, 600}, {1024, 768}, {1280, 960}},
     {{800, 600}, {1024, 768}, {1280, 960}}},
    // 16:10: the large window is the wide 1600 x 1024.
    {1920,
     1200,
     {{1920, 1200},
      {1600, 1200},
      {1600, 1024},
      {1440, 900},
      {1280, 960},
      {1280, 800},
      {1024, 768},
      {1024, 640},
      {800, 600},
      {640, 480}},
     {1600, 1024},
     {1365, 1024},
     {{800, 600}, {1024, 768}, {1600, 1200}},
     {{800, 600}, {1024, 768}, {1600, 1200}}},
    // 4:3.
    {1024,
     768,
     {{1024, 768}, {1024, 640}, {800, 600}, {640, 480}},
     {800, 600},
     {800, 600},
     {{800, 600}, {1024, 768}, {1024, 768}},
     {{800, 600}, {1024, 768}, {1024, 768}}},
    // 16:10, listing wide sizes only: full screen shows the pages between bars.
    {1680,
     1050,
     {{1680, 1050}, {1440, 900}, {1280, 800}, {1024, 640}},
     {1024, 768},
     {1024, 768},
     {{0, 0}, {1024, 640}, {1440, 900}},
     {{0, 0}, {853, 640}, {1200, 900}}},
};

void PrintTo(const Display& d, std::ostream* out)
{
    *out << d.width << " x " << d.height;
}

class DisplayTest : public ScreenTest, public testing::WithParamInterface<Display> {
protected:
    void SetUp() override
    {
        const Display& d = GetParam();
        system.desktopWidth = display.desktopWidth = d.width;
        system.desktopHeight = display.desktopHeight = d.height;
        display.modes = d.modes;
        // The headless window keeps the drawing surface it is made with: it is made at the
        // display's size, the largest it takes.
        system.windowWidth = d.width;
        system.windowHeight = d.height;
        platform::SimulateFullScreenDisplay(d.width, d.height);
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        app->engine.SetGraphicsSystem(&display);
        ASSERT_TRUE(app->engine.Enumerate());
        Enter(kScreenOptionsPage);
        Step();
    }
    void TearDown() override
    {
        ScreenTest::TearDown();
        platform::SimulateFullScreenDisplay(0, 0);
    }
    std::string Name(const char* what) const
    {
        return std::string(what) + "_" + std::to_string(GetParam().width) + "x" +
               std::to_string(GetParam().height);
    }
    void ClientSize(int& width, int& height) { display.GetClientSize(app->engine.window, width, height); }
    // Where the window shows the back buffer's pixel (x, y): the back buffer scaled by one factor
    // to fit the window, to whole pixels, centred (a bar of an odd width one pixel narrower on the
    // left or top).
    void ShownAt(int x, int y, int& wx, int& wy)
    {
        int left = 0, top = 0, right = 0, bottom = 0;
        Shown(left, top, right, bottom);
        wx =
            left + static_cast<int>(std::floor((x + 0.5) * (right - left + 1) / app->engine.backBufferWidth));
        wy =
            top + static_cast<int>(std::floor((y + 0.5) * (bottom - top + 1) / app->engine.backBufferHeight));
    }
    // The window's pixels that show the back buffer, first and last.
    void Shown(int& left, int& top, int& right, int& bottom)
    {
        int cw = 0, ch = 0;
        ClientSize(cw, ch);
        const double bw = app->engine.backBufferWidth, bh = app->engine.backBufferHeight;
        const double scale = std::min(cw / bw, ch / bh);
        const int width = static_cast<int>(std::round(bw * scale)),
                  height = static_cast<int>(std::round(bh * scale));
        left = (cw - width) / 2;
        top = (ch - height) / 2;
        right = left + width - 1;
        bottom = top + height - 1;
    }
    // A click where the window shows the centre of the region.
    void ClickShown(const ozmLayoutColour& key, int region)
    {
        int x = 0, y = 0, wx = 0, wy = 0;
        ASSERT_TRUE(Centre(key, region, x, y)) << "no region " << region;
        ShownAt(x, y, wx, wy);
        MoveMouse(wx, wy);
        Step();
        MouseDown(wx, wy);
        Step();
        MouseUp();
        Step(2);
    }
    // The window's picture: written out; black outside the shown back buffer; and each region
    // drawn where ShownAt puts it (the back buffer's pixels of the region against the window's
    // pixels shown in their place).
    void CheckShown(const std::string& name, const ozmLayoutColour& key, std::initializer_list<int> regions)
    {
        std::vector<uint8_t> shown;
        uint32_t w = 0, h = 0;
        ASSERT_EQ(app->engine.Device()->Gfx()->ReadShownPixels(shown, w, h), gfx::S_OK);
        EXPECT_TRUE(WritePng(OutputPath(name + ".png", "screens"), shown.data(), static_cast<int>(w),
                             static_cast<int>(h), 1));
        int cw = 0, ch = 0;
        ClientSize(cw, ch);
        ASSERT_EQ(static_cast<int>(w), cw);
        ASSERT_EQ(static_cast<int>(h), ch);
        const auto at = [&](int x, int y) { return &shown[(static_cast<size_t>(y) * w + x) * 4]; };
        int bw = 0, bh = 0;
        const std::vector<uint8_t> back = ReadFrame(bw, bh);
        int left = 0, top = 0, right = 0, bottom = 0;
        Shown(left, top, right, bottom);
        for (const auto& [x, y] : {std::pair{0, 0},
                                   {cw - 1, ch - 1},
                                   {left - 1, top - 1},
                                   {right + 1, bottom + 1},
                                   {right + 1, top},
                                   {left - 1, bottom},
                                   {left, top - 1},
                                   {right, bottom + 1}}) {
            if (x < 0 || y < 0 || x >= cw || y >= ch || (x >= left && x <= right && y >= top && y <= bottom))
                continue;
            EXPECT_EQ(at(x, y)[0] + at(x, y)[1] + at(x, y)[2], 0) << "the bar at " << x << ", " << y;
        }
        for (const auto& [x, y] : {std::pair{left, top}, {right, top}, {left, bottom}, {right, bottom}})
            EXPECT_GT(at(x, y)[0] + at(x, y)[1] + at(x, y)[2], 0)
                << "the picture's corner " << x << ", " << y;
        // The page keeps its shape: the picture between those corners is 4:3.
        const int drawnWidth = right - left + 1, drawnHeight = bottom - top + 1;
        EXPECT_NEAR(drawnWidth * 3.0 / (drawnHeight * 4.0), 1.0, 0.01)
            << "the picture is drawn " << drawnWidth << " x " << drawnHeight;
        for (int region : regions) {
            const ozmLayoutRect* r = Current()->layout.GetRect(key, region);
            ASSERT_NE(r, nullptr) << "region " << region;
            long difference = 0, count = 0;
            for (int y = r->top; y <= r->bottom; y += 2)
                for (int x = r->left; x <= r->right; x += 2) {
                    int wx = 0, wy = 0;
                    ShownAt(x, y, wx, wy);
                    const uint8_t* b = &back[(static_cast<size_t>(y) * bw + x) * 4];
                    for (int c = 0; c < 3; ++c)
                        difference += std::abs(b[c] - at(wx, wy)[c]);
                    ++count;
                }
            EXPECT_LT(difference / (3 * count), 16)
                << "region " << region << " is not drawn where it is shown";
        }
    }
    void ExpectMode(int width, int height, bool fullScreen)
    {
        EXPECT_EQ(app->engine.backBufferWidth, width);
        EXPECT_EQ(app->engine.backBufferHeight, height);
        EXPECT_EQ(app->engine.fullScreen, fullScreen);
    }
    bool On(int page) const { return app->current == app->pages[page]; }
    // Each main-menu button clicked where it is drawn leads to its page; back to the menu after.
    void ClickEveryMainMenuButton(const std::string& name)
    {
        ASSERT_TRUE(On(kMainMenuPage));
        CheckShown(Name(name.c_str()), kGrey, {0, 1, 2, 3});
        const int leadsTo[] = {kPlayVideoPage, kRemakeVideoPage, kLoadVideoPage, kScreenOptionsPage};
        for (int button = 0; button < 4; ++button) {
            SCOPED_TRACE(testing::Message() << "main menu button " << button);
            ClickShown(kGrey, button);
            EXPECT_TRUE(On(leadsTo[button])) << "the click acted";
            Enter(kMainMenuPage);
            Step();
        }
    }

    ListedModesSystem display;
};

TEST_P(DisplayTest, FullScreenFillsTheDisplayAndEveryButtonActsWhereItIsDrawn)
{
    const Display& d = GetParam();
    ExpectMode(d.windowBack.width, d.windowBack.height, false);
    int cw = 0, ch = 0;
    ClientSize(cw, ch);
    EXPECT_EQ(cw, d.window.width) << "the large window of the desktop";
    EXPECT_EQ(ch, d.window.height);
    CheckShown(Name("window_large"), kGrey,
               {kSmallRegion, kMediumRegion, kLargeRegion, kBackRegion, kNextRegion});

    ClickShown(kYellow, kModeRegion);
    ExpectMode(d.fullScreenBack[2].width, d.fullScreenBack[2].height, true);
    ClientSize(cw, ch);
    ASSERT_EQ(cw, d.width) << "the full-screen window covers the display";
    ASSERT_EQ(ch, d.height);
    CheckShown(Name("fullscreen_large"), kGrey,
               {kSmallRegion, kMediumRegion, kLargeRegion, kBackRegion, kNextRegion});
    CheckShown(Name("fullscreen_large"), kYellow, {kModeRegion});
    const int regions[] = {kSmallRegion, kMediumRegion, kLargeRegion};
    Size shown = d.fullScreenBack[2];
    for (int size = 0; size < 3; ++size) {
        SCOPED_TRACE(testing::Message() << "size button " << size);
        ClickShown(kGrey, regions[size]);
        // A size the display does not offer changes nothing.
        if (d.fullScreen[size].width > 0)
            shown = d.fullScreenBack[size];
        ExpectMode(shown.width, shown.height, true);
        CheckShown(Name(("fullscreen_" + std::to_string(shown.width)).c_str()), kGrey,
                   {kSmallRegion, kMediumRegion, kLargeRegion, kBackRegion, kNextRegion});
    }
    for (int way : {kBackRegion, kNextRegion}) {
        ClickShown(kGrey, way);
        EXPECT_TRUE(On(kMainMenuPage)) << "region " << way << " leads to the main menu";
        Enter(kScreenOptionsPage);
        Step();
    }
    Enter(kMainMenuPage);
    Step();
    ClickEveryMainMenuButton("fullscreen_mainmenu");
    ClickShown(kGrey, 3);
    ASSERT_TRUE(On(kScreenOptionsPage));
    ClickShown(kYellow, kModeRegion);
    EXPECT_FALSE(app->engine.fullScreen) << "the window button acts";
    ExpectMode(d.windowBack.width, d.windowBack.height, false);
    ClientSize(cw, ch);
    EXPECT_EQ(cw, d.window.width);
    EXPECT_EQ(ch, d.window.height);
}

// A window the window system gave another size than the program asked for.
TEST_P(DisplayTest, AWindowOfAnotherSizeShowsThePictureScaledAndEveryButtonActsWhereItIsDrawn)
{
    const Display& d = GetParam();
    ASSERT_FALSE(app->engine.fullScreen);
    auto* window = static_cast<platform::Window*>(app->engine.window);
    window->SetClientSize(d.width, d.height);
    Step();
    CheckShown(Name("window_resized"), kGrey,
               {kSmallRegion, kMediumRegion, kLargeRegion, kBackRegion, kNextRegion});
    ClickShown(kGrey, kBackRegion);
    ClickEveryMainMenuButton("window_resized_mainmenu");
}

INSTANTIATE_TEST_SUITE_P(Displays, DisplayTest, testing::ValuesIn(kDisplays),
                         [](const testing::TestParamInfo<Display>& info) {
                             return "At" + std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
} // namespace zmtest

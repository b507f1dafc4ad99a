/*
 * Checks how ozmPCEngine enumerates graphics adapters against a fake graphics system. The tests
 * cover which depth-stencil formats it probes and in what order, which display modes survive
 * filtering and how they are sorted, and which device type it settles on. They also cover how
 * device creation retries refresh rates and falls back to a reference device. Each test builds
 * adapters on gfxSystem, calls Enumerate or a search method, then reads both the engine's records
 * and the fake's call logs (depthChecks, creates), so the order of probes is checked as well as
 * the result. Every report the engine raises goes to the recording handler and can be counted by
 * its message text.
 */
#include "engine/shell/ozmpcengine.h"

#include "platform/gfx/gfxformat.h"
#include "testsupport/fakedisplay.h"

#include <gtest/gtest.h>

namespace {

// An engine over a fake machine, with its reports recorded.
class AdapterTest : public ::testing::Test {
protected:
    // The fakes are wired in before any test body runs. configDialog is set to nullptr so no
    // dialog callback is set for these tests.
    AdapterTest()
    {
        engine.SetGraphicsSystem(&gfxSystem);
        engine.SetWindowSystem(&windows);
        engine.configDialog = nullptr;
        engine.SetErrorHandler(reports);
    }

    zmtest::FakeGraphicsSystem gfxSystem;
    zmtest::FakeWindowSystem windows;
    zmtest::RecordingErrorHandler* reports = new zmtest::RecordingErrorHandler; // owned by engine
    // Declared after gfxSystem and windows, so the engine is built after and destroyed before the
    // fakes whose addresses it holds.
    ozmPCEngine engine;
};

TEST_F(AdapterTest, DepthStencilSearchStepsDownAndTriesFormatsInOrder)
{
    // Each case gives the requested depth and stencil bits and the formats the adapter accepts. It
    // also gives the expected outcome and the complete list of formats the engine must have
    // probed, in order.
    struct Case {
        const char* what;
        int depth, stencil;
        std::vector<gfx::D3DFORMAT> supported;
        bool found;
        gfx::D3DFORMAT format;
        int depthOut, stencilOut;
        std::vector<gfx::D3DFORMAT> tried;
    } cases[] = {
        {"32 without D32 steps to 24",
         32,
         0,
         {gfx::D3DFMT_D24X8},
         true,
         gfx::D3DFMT_D24X8,
         24,
         0,
         {gfx::D3DFMT_D32, gfx::D3DFMT_D24X8}},
        {"24 with stencil 4 and no D24S8",
         24,
         4,
         {gfx::D3DFMT_D24X4S4},
         true,
         gfx::D3DFMT_D24X4S4,
         24,
         4,
         {gfx::D3DFMT_D24S8, gfx::D3DFMT_D24X4S4}},
        {"15 does not step down",
         15,
         0,
         {},
         false,
         gfx::D3DFMT_UNKNOWN,
         0,
         0,
         {gfx::D3DFMT_D16, gfx::D3DFMT_D15S1, gfx::D3DFMT_D24X8, gfx::D3DFMT_D24S8, gfx::D3DFMT_D24X4S4,
          gfx::D3DFMT_D32}},
        {"16 prefers D16",
         16,
         0,
         {gfx::D3DFMT_D16, gfx::D3DFMT_D24X8},
         true,
         gfx::D3DFMT_D16,
         16,
         0,
         {gfx::D3DFMT_D16}},
    };
    // Adapters, accepted formats and the probe log are reset for each case, so probes from an
    // earlier case cannot show up in a later one.
    for (const Case& c : cases) {
        gfxSystem.adapters.clear();
        zmtest::FakeAdapter& a = gfxSystem.AddAdapter({});
        a.depthFormats.clear();
        for (gfx::D3DFORMAT f : c.supported)
            a.depthFormats.insert({gfx::D3DFMT_X8R8G8B8, f});
        gfxSystem.depthChecks.clear();
        engine.depthBits = c.depth;
        engine.stencilBits = c.stencil;
        // The outputs start at UNKNOWN and 0, and they are only compared when the case expects
        // success. In the 15-bit case all six formats are refused and the search does not fall
        // back to a lower depth.
        gfx::D3DFORMAT format = gfx::D3DFMT_UNKNOWN;
        int depth = 0, stencil = 0;
        EXPECT_EQ(
            engine.FindDepthStencil(0, gfx::D3DDEVTYPE_HAL, gfx::D3DFMT_X8R8G8B8, format, depth, stencil),
            c.found)
            << c.what;
        EXPECT_EQ(gfxSystem.depthChecks, c.tried) << c.what;
        if (c.found) {
            EXPECT_EQ(format, c.format) << c.what;
            EXPECT_EQ(depth, c.depthOut) << c.what;
            EXPECT_EQ(stencil, c.stencilOut) << c.what;
        }
    }
}

// The request goes in through options.depthBits and the result is read from engine.depthBits.
// After the first display format lowers 32 to 24, the second format's first probe is D24X8 rather
// than D32.
TEST_F(AdapterTest, LoweredDepthRequestStaysForTheNextFormat)
{
    zmtest::FakeAdapter& a =
        gfxSystem.AddAdapter({{800, 600, 60, gfx::D3DFMT_X8R8G8B8}, {800, 600, 60, gfx::D3DFMT_R5G6B5}});
    a.desktop.Format = gfx::D3DFMT_X8R8G8B8;
    a.depthFormats = {{gfx::D3DFMT_X8R8G8B8, gfx::D3DFMT_D24X8}, {gfx::D3DFMT_R5G6B5, gfx::D3DFMT_D24X8}};
    engine.options.depthBits = 32;
    ASSERT_TRUE(engine.Enumerate());
    // First format: D32 refused, then 24 -> D24X8. Second format starts at 24 at once.
    EXPECT_EQ(gfxSystem.depthChecks,
              (std::vector<gfx::D3DFORMAT>{gfx::D3DFMT_D32, gfx::D3DFMT_D24X8, gfx::D3DFMT_D24X8}));
    // The lowered value stays after enumeration rather than going back to the 32 asked for.
    EXPECT_EQ(engine.depthBits, 24);
}

TEST_F(AdapterTest, ModesAreFilteredByIndexAndDepthThenSorted)
{
    // Three of the eight modes remain. The 75 Hz 800x600 repeats a size and format already listed,
    // and 1920x1080 has no table index. 320x240 and 2560x1600 fall outside the index range, and
    // A2R10G10B10 is dropped because FormatBits gives it 0.
    zmtest::FakeAdapter& a = gfxSystem.AddAdapter({
        {800, 600, 60, gfx::D3DFMT_R5G6B5},
        {800, 600, 60, gfx::D3DFMT_X8R8G8B8},
        {640, 480, 60, gfx::D3DFMT_X8R8G8B8},
        {800, 600, 75, gfx::D3DFMT_X8R8G8B8},     // same size and format again
        {1920, 1080, 60, gfx::D3DFMT_X8R8G8B8},   // no table size
        {320, 240, 60, gfx::D3DFMT_X8R8G8B8},     // index 0, below the range
        {2560, 1600, 60, gfx::D3DFMT_X8R8G8B8},   // index 16, above the range
        {1024, 768, 60, gfx::D3DFMT_A2R10G10B10}, // no bit count of its own
    });
    (void)a;
    ASSERT_TRUE(engine.Enumerate());
    ASSERT_EQ(engine.AdapterCount(), 1);
    ASSERT_EQ(engine.adapters[0].DeviceCount(), 1);
    const ozmDeviceInfo& d = engine.adapters[0].devices[0];
    EXPECT_EQ(d.name, "HAL");
    EXPECT_TRUE(d.hardware);
    EXPECT_TRUE(d.desktopFormatAccepted);
    // The survivors are sorted by width, and equal sizes are ordered by bits per pixel, highest
    // first. The result is 640x480x32, then 800x600x32, then 800x600x16.
    ASSERT_EQ(d.ModeCount(), 3);
    EXPECT_EQ(d.modes[0].width, 640);
    EXPECT_EQ(d.modes[1].width, 800);
    EXPECT_EQ(d.modes[1].bitsPerPixel, 32) << "equal sizes: more bits first";
    EXPECT_EQ(d.modes[2].bitsPerPixel, 16);
    // Only the 32-bit 800x600 mode is flagged as being in the desktop format; the 16-bit one is
    // not.
    EXPECT_TRUE(d.modes[1].desktopFormat);
    EXPECT_FALSE(d.modes[2].desktopFormat);
    // Each kept mode carries the depth format found for it during enumeration.
    EXPECT_EQ(d.modes[0].depthFormat, gfx::D3DFMT_D24X8);
}

TEST_F(AdapterTest, DeviceTypeFallsBackToSoftwareAndReference)
{
    // Only the pair of REF device type and X8R8G8B8 is accepted, so a HAL device cannot be made.
    // The single device is recorded as the reference device and marked as not hardware.
    zmtest::FakeAdapter& a = gfxSystem.AddAdapter({{800, 600, 60, gfx::D3DFMT_X8R8G8B8}});
    a.deviceTypes = {{gfx::D3DDEVTYPE_REF, gfx::D3DFMT_X8R8G8B8}};
    ASSERT_TRUE(engine.Enumerate());
    EXPECT_EQ(engine.adapters[0].devices[0].name, "REFERENCE");
    EXPECT_FALSE(engine.adapters[0].devices[0].hardware);
}

TEST_F(AdapterTest, DesktopFormatRefusedMeansNoDefaultMode)
{
    zmtest::FakeAdapter& a = gfxSystem.AddAdapter({{800, 600, 60, gfx::D3DFMT_R5G6B5}});
    a.desktop.Format = gfx::D3DFMT_X8R8G8B8;
    // Erasing the HAL pair for the desktop format makes that format refused. A device still
    // exists, but FindDefaultMode has no desktop-format mode to return.
    a.deviceTypes.erase({gfx::D3DDEVTYPE_HAL, gfx::D3DFMT_X8R8G8B8});
    ASSERT_TRUE(engine.Enumerate());
    EXPECT_FALSE(engine.adapters[0].devices[0].desktopFormatAccepted);
    ozmDisplayMode mode;
    EXPECT_FALSE(engine.FindDefaultMode(mode));

    // A fresh adapter with a 32-bit mode gives a default mode in X8R8G8B8 with D24X8 depth.
    gfxSystem.adapters.clear();
    gfxSystem.AddAdapter({{800, 600, 60, gfx::D3DFMT_X8R8G8B8}});
    ASSERT_TRUE(engine.Enumerate());
    ASSERT_TRUE(engine.FindDefaultMode(mode));
    EXPECT_EQ(mode.format, gfx::D3DFMT_X8R8G8B8);
    EXPECT_EQ(mode.bitsPerPixel, 32);
    EXPECT_EQ(mode.depthFormat, gfx::D3DFMT_D24X8);
}

TEST_F(AdapterTest, NoUsableAdapterIsReported)
{
    // With no adapters at all, Enumerate fails and raises the report once.
    EXPECT_FALSE(engine.Enumerate());
    EXPECT_EQ(reports->Count("No device was accepted after enumeration"), 1);

    // An adapter whose only mode is out of the table range counts as no device. Messages are not
    // cleared between the calls, so the count reaches 2.
    gfxSystem.AddAdapter({{1920, 1080, 60, gfx::D3DFMT_X8R8G8B8}}); // no mode in range
    EXPECT_FALSE(engine.Enumerate());
    EXPECT_EQ(reports->Count("No device was accepted after enumeration"), 2);
}

TEST_F(AdapterTest, RefreshRatesAreRetriedOnlyInFullScreenAndOnlyForTheirErrors)
{
    struct Case {
        const char* what;
        // kind 3 is the full-screen creation and kind 2 the windowed one, as the case names state.
        int kind;
        std::vector<gfx::Result> results;
        bool created;
        // rates lists the refresh rate of every create call, in order. In the invalid-call case,
        // 85 and 75 each return INVALIDCALL, and the third try at 0 meets an empty result queue
        // and succeeds.
        std::vector<int> rates;
    } cases[] = {
        {"full screen, 85 Hz not available", 3, {gfx::D3DERR_NOTAVAILABLE}, true, {85, 75}},
        {"full screen, invalid calls",
         3,
         {gfx::D3DERR_INVALIDCALL, gfx::D3DERR_INVALIDCALL},
         true,
         {85, 75, 0}},
        {"full screen, other failure stops", 3, {gfx::E_FAIL}, false, {85}},
        {"window tries 0 only", 2, {gfx::D3DERR_NOTAVAILABLE}, false, {0}},
        {"window succeeds", 2, {}, true, {0}},
    };
    gfxSystem.AddAdapter({{800, 600, 60, gfx::D3DFMT_X8R8G8B8}});
    ASSERT_TRUE(engine.Enumerate());
    for (const Case& c : cases) {
        gfxSystem.creates.clear();
        // createResults is a queue of results for successive create calls. An empty queue lets
        // creation succeed, as the "window succeeds" case shows.
        gfxSystem.createResults.assign(c.results.begin(), c.results.end());
        reports->messages.clear();
        ozmDisplayMode mode = engine.adapters[0].devices[0].modes[0];
        const bool created =
            engine.CreateDevice(&engine.adapters[0], &engine.adapters[0].devices[0], &mode, c.kind);
        EXPECT_EQ(created, c.created) << c.what;
        std::vector<int> rates;
        for (const auto& call : gfxSystem.creates)
            rates.push_back(call.refreshRate);
        EXPECT_EQ(rates, c.rates) << c.what;
        // The reference-rasterizer report is expected exactly once in each failing case and never
        // in a successful one.
        EXPECT_EQ(reports->Count("Trying reference rasterizer"), c.created ? 0 : 1) << c.what;
        // Releasing the device between cases makes each case start from no device.
        engine.ReleaseDevice();
    }
}

TEST_F(AdapterTest, FailedCreationFallsBackToTheReferenceDevice)
{
    gfxSystem.AddAdapter({{800, 600, 60, gfx::D3DFMT_X8R8G8B8}});
    ASSERT_TRUE(engine.Enumerate());
    ozmDeviceInfo reference = engine.adapters[0].devices[0];
    reference.type = gfx::D3DDEVTYPE_REF;
    reference.name = "REFERENCE";
    engine.adapters[0].devices.push_back(reference);
    gfxSystem.createResults = {gfx::E_FAIL};
    ozmDisplayMode mode = engine.adapters[0].devices[0].modes[0];
    // The first create returns E_FAIL. The second uses the REF device and succeeds on the empty
    // queue, and currentDevice moves to 1.
    ASSERT_TRUE(engine.CreateDevice(&engine.adapters[0], &engine.adapters[0].devices[0], &mode, 2));
    ASSERT_EQ(gfxSystem.creates.size(), 2u);
    EXPECT_EQ(gfxSystem.creates[1].type, gfx::D3DDEVTYPE_REF);
    EXPECT_FALSE(engine.adapters[0].devices[1].hardware);
    EXPECT_EQ(engine.currentDevice, 1);
    EXPECT_EQ(reports->Count("Trying reference rasterizer"), 1);
}

TEST_F(AdapterTest, WindowedDeviceTakesTheClientSizeAndWarnsOfMissingStencil)
{
    gfxSystem.AddAdapter({{800, 600, 60, gfx::D3DFMT_X8R8G8B8}});
    ASSERT_TRUE(engine.Enumerate());
    // The fake reports a client area smaller than the mode. The window is placed at the mode's 800
    // width, and the back buffer takes the 790x590 client size.
    gfxSystem.clientWidth = 790;
    gfxSystem.clientHeight = 590;
    // Eight stencil bits are requested, but only D24X8, which has no stencil bits, is accepted.
    // This raises the stencil report, and stencil is left out of the clear flags.
    engine.stencilBits = 8;
    ozmDisplayMode mode = engine.adapters[0].devices[0].modes[0];
    ASSERT_TRUE(engine.CreateDevice(&engine.adapters[0], &engine.adapters[0].devices[0], &mode, 2));
    EXPECT_EQ(gfxSystem.placedWidth, 800);
    EXPECT_EQ(engine.backBufferWidth, 790);
    EXPECT_EQ(engine.backBufferHeight, 590);
    EXPECT_FALSE(engine.fullScreen);
    EXPECT_EQ(reports->Count("Do not support requested stencil buffer"), 1);
    // The device is cleared with the depth buffer (auto depth-stencil) and without stencil.
    EXPECT_EQ(gfxSystem.deviceLog.lastClearFlags, gfx::D3DCLEAR_TARGET | gfx::D3DCLEAR_ZBUFFER);
    // The sampler caps are read from the fake device after creation.
    EXPECT_EQ(engine.caps.sampler.mipMapping, 1);
    EXPECT_EQ(engine.caps.sampler.multiTexture, 1);
}

TEST(FormatBits, CountsOfTheDisplayFormats)
{
    // Depth formats are counted by their full width: D24S8 gives 32 and D15S1 gives 16.
    // A2R10G10B10 gives 0, which is why enumeration drops modes in that format.
    EXPECT_EQ(gfx::FormatBits(gfx::D3DFMT_R8G8B8), 24);
    EXPECT_EQ(gfx::FormatBits(gfx::D3DFMT_X8R8G8B8), 32);
    EXPECT_EQ(gfx::FormatBits(gfx::D3DFMT_D24S8), 32);
    EXPECT_EQ(gfx::FormatBits(gfx::D3DFMT_R5G6B5), 16);
    EXPECT_EQ(gfx::FormatBits(gfx::D3DFMT_D15S1), 16);
    EXPECT_EQ(gfx::FormatBits(gfx::D3DFMT_P8), 8);
    EXPECT_EQ(gfx::FormatBits(gfx::D3DFMT_A2R10G10B10), 0);
}

} // namespace

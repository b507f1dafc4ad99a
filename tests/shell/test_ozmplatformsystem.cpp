// The program's binding of the graphics interface on the headless display: it answers as the
// adapter object does, with the desktop size of its window half, the standard sizes standing in
// when the display lists none of the mode table, and devices made on its windows.
#include "engine/shell/ozmdisplaysettings.h"
#include "engine/shell/ozmplatformsystem.h"
#include "platform/gfx/gfxdevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A 900 x 670 desktop, whatever the display says.
class SmallDesktop : public ozmPlatformSystem {
public:
    // A fixed desktop size gives the mode tests fixed bounds, whatever the headless display
    // reports.
    bool GetDesktopSize(int& width, int& height) override
    {
        width = 900;
        height = 670;
        return true;
    }
};

TEST(PlatformSystem, AnswersAsTheAdapter)
{
    SmallDesktop system;
    // The system has to be opened before it is queried; the adapter, made separately, is the
    // reference each answer is compared to.
    ASSERT_TRUE(system.Open());
    auto adapter = gfx::Direct3D::Create();
    ASSERT_NE(adapter, nullptr);

    // The system takes references where the adapter takes pointers, and it has no flags argument
    // on GetAdapterIdentifier.
    ASSERT_EQ(system.GetAdapterCount(), adapter->GetAdapterCount());
    gfx::D3DADAPTER_IDENTIFIER9 mine, theirs;
    ASSERT_EQ(system.GetAdapterIdentifier(0, mine), gfx::S_OK);
    ASSERT_EQ(adapter->GetAdapterIdentifier(0, 0, &theirs), gfx::S_OK);
    EXPECT_STREQ(mine.Description, theirs.Description);
    // Only adapter 0 exists, so index 1 is refused as an invalid call.
    EXPECT_EQ(system.GetAdapterIdentifier(1, mine), gfx::D3DERR_INVALIDCALL);

    const gfx::D3DFORMAT display = gfx::D3DFMT_X8R8G8B8;
    const gfx::D3DFORMAT formats[] = {gfx::D3DFMT_X8R8G8B8, gfx::D3DFMT_A8R8G8B8, gfx::D3DFMT_R5G6B5,
                                      gfx::D3DFMT_D24S8,    gfx::D3DFMT_D24X8,    gfx::D3DFMT_D16,
                                      gfx::D3DFMT_D32,      gfx::D3DFMT_D15S1,    gfx::D3DFMT_V8U8};
    // Each device type and format is checked four ways: as display and back buffer, as a
    // depth-stencil surface, as a texture, and as a depth match for an X8R8G8B8 display.
    for (gfx::D3DDEVTYPE type : {gfx::D3DDEVTYPE_HAL, gfx::D3DDEVTYPE_SW, gfx::D3DDEVTYPE_REF}) {
        for (gfx::D3DFORMAT f : formats) {
            SCOPED_TRACE(testing::Message() << "type " << type << " format " << f);
            EXPECT_EQ(system.CheckDeviceType(0, type, f, f, false),
                      adapter->CheckDeviceType(0, type, f, f, false));
            EXPECT_EQ(system.CheckDeviceFormat(0, type, display, gfx::D3DUSAGE_DEPTHSTENCIL,
                                               gfx::D3DRTYPE_SURFACE, f),
                      adapter->CheckDeviceFormat(0, type, display, gfx::D3DUSAGE_DEPTHSTENCIL,
                                                 gfx::D3DRTYPE_SURFACE, f));
            EXPECT_EQ(system.CheckDeviceFormat(0, type, display, 0, gfx::D3DRTYPE_TEXTURE, f),
                      adapter->CheckDeviceFormat(0, type, display, 0, gfx::D3DRTYPE_TEXTURE, f));
            EXPECT_EQ(system.CheckDepthStencilMatch(0, type, display, display, f),
                      adapter->CheckDepthStencilMatch(0, type, display, display, f));
        }
        for (auto samples : {gfx::D3DMULTISAMPLE_NONE, static_cast<gfx::D3DMULTISAMPLE_TYPE>(4)}) {
            // The system's multisample check has no quality-level output, so the adapter is given
            // nullptr there.
            EXPECT_EQ(system.CheckDeviceMultiSampleType(0, type, display, true, samples),
                      adapter->CheckDeviceMultiSampleType(0, type, display, true, samples, nullptr));
        }
    }
    gfx::D3DCAPS9 mineCaps, theirCaps;
    ASSERT_EQ(system.GetDeviceCaps(0, gfx::D3DDEVTYPE_HAL, mineCaps), gfx::S_OK);
    ASSERT_EQ(adapter->GetDeviceCaps(0, gfx::D3DDEVTYPE_HAL, &theirCaps), gfx::S_OK);
    // The caps are compared byte by byte, so every field has to match.
    EXPECT_EQ(std::memcmp(&mineCaps, &theirCaps, sizeof mineCaps), 0);
    // Caps for the reference device type are refused as not available.
    EXPECT_EQ(system.GetDeviceCaps(0, gfx::D3DDEVTYPE_REF, mineCaps), gfx::D3DERR_NOTAVAILABLE);
}

TEST(PlatformSystem, DesktopModeHasTheWindowSystemsSizeAndModesFitTheTable)
{
    SmallDesktop system;
    ASSERT_TRUE(system.Open());
    gfx::D3DDISPLAYMODE desktop;
    // The desktop mode takes its size from the overridden GetDesktopSize, and its format is
    // X8R8G8B8.
    ASSERT_EQ(system.GetAdapterDisplayMode(0, desktop), gfx::S_OK);
    EXPECT_EQ(desktop.Width, 900u);
    EXPECT_EQ(desktop.Height, 670u);
    EXPECT_EQ(desktop.Format, gfx::D3DFMT_X8R8G8B8);

    // What the display lists, through the adapter.
    auto adapter = gfx::Direct3D::Create();
    ASSERT_NE(adapter, nullptr);
    ozmDisplaySettings table;
    bool listedStandard = false;
    for (uint32_t i = 0; i < adapter->GetAdapterModeCount(0, gfx::D3DFMT_X8R8G8B8); ++i) {
        gfx::D3DDISPLAYMODE m;
        ASSERT_EQ(adapter->EnumAdapterModes(0, gfx::D3DFMT_X8R8G8B8, i, &m), gfx::S_OK);
        listedStandard = listedStandard || ozmGetModeIndex(table, static_cast<int>(m.Width),
                                                           static_cast<int>(m.Height)) < kModeIndexCustom;
    }

    const uint32_t count = system.GetAdapterModeCount(0, gfx::D3DFMT_X8R8G8B8);
    ASSERT_GT(count, 0u) << "a window can always be one of the standard sizes";
    for (uint32_t i = 0; i < count; ++i) {
        gfx::D3DDISPLAYMODE m;
        ASSERT_EQ(system.EnumAdapterModes(0, gfx::D3DFMT_X8R8G8B8, i, m), gfx::S_OK);
        EXPECT_EQ(m.Format, gfx::D3DFMT_X8R8G8B8);
        // When the display lists standard sizes, these modes are checked only for their format.
        if (!listedStandard) {
            // The stand-ins: sizes of the table that fit the desktop.
            EXPECT_LT(ozmGetModeIndex(table, static_cast<int>(m.Width), static_cast<int>(m.Height)),
                      kModeIndexCustom);
            EXPECT_LE(m.Width, 900u);
            EXPECT_LE(m.Height, 670u);
        }
    }
    gfx::D3DDISPLAYMODE m;
    // Index count is one past the last mode, so it is refused.
    EXPECT_EQ(system.EnumAdapterModes(0, gfx::D3DFMT_X8R8G8B8, count, m), gfx::D3DERR_INVALIDCALL);
    EXPECT_EQ(system.GetAdapterModeCount(0, gfx::D3DFMT_R5G6B5), 0u)
        << "the device has no 16-bit back buffer";
    EXPECT_EQ(system.GetAdapterModeCount(1, gfx::D3DFMT_X8R8G8B8), 0u);
}

TEST(PlatformSystem, MakesTheDeviceOnItsWindowOrRefuses)
{
    SmallDesktop system;
    ASSERT_TRUE(system.Open());
    // The 200 x 150 window matches the back buffer size given in params.
    void* window = system.CreateMainWindow("binding", 200, 150);
    ASSERT_NE(window, nullptr);
    gfx::D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = 200;
    params.BackBufferHeight = 150;
    params.AutoDepthStencilFormat = gfx::D3DFMT_D24X8;
    std::unique_ptr<ozmGraphicsDevice> device;
    // The new device comes back through the unique_ptr when the call returns S_OK.
    ASSERT_EQ(system.CreateDevice(0, gfx::D3DDEVTYPE_HAL, window, gfx::D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                  params, device),
              gfx::S_OK);
    ASSERT_NE(device, nullptr);
    ASSERT_NE(device->Gfx(), nullptr);
    EXPECT_EQ(device->Gfx()->BackBufferWidth(), 200u);
    EXPECT_EQ(device->Gfx()->BackBufferHeight(), 150u);
    gfx::D3DCAPS9 caps;
    ASSERT_EQ(device->GetCaps(caps), gfx::S_OK);
    EXPECT_GE(caps.MaxSimultaneousTextures, 2u);

    gfx::D3DVIEWPORT9 viewport;
    viewport.Width = 200;
    viewport.Height = 150;
    ASSERT_EQ(device->SetViewport(viewport), gfx::S_OK);
    ASSERT_EQ(device->Clear(gfx::D3DCLEAR_TARGET | gfx::D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0), gfx::S_OK);
    uint8_t px[4] = {};
    // The rectangle is the single bottom-right pixel, from (199,149) up to (200,150), so its 4
    // bytes fit px.
    gfx::RECT corner{199, 149, 200, 150};
    ASSERT_EQ(device->Gfx()->ReadPixels(corner, px, 4), gfx::S_OK);
    // After a clear to 0xFF0000FF, byte 0 is 255 and byte 2 is 0, so the readback puts blue first.
    EXPECT_EQ(px[0], 255) << "blue, in the last pixel of the back buffer";
    EXPECT_EQ(px[2], 0);
    device.reset();

    std::unique_ptr<ozmGraphicsDevice> refused;
    // The reference device type is refused as not available, and refused stays null.
    EXPECT_EQ(system.CreateDevice(0, gfx::D3DDEVTYPE_REF, window, 0, params, refused),
              gfx::D3DERR_NOTAVAILABLE);
    EXPECT_EQ(refused, nullptr);
    // Changing only the depth format to D32 makes the same request an invalid call.
    params.AutoDepthStencilFormat = gfx::D3DFMT_D32;
    EXPECT_EQ(system.CreateDevice(0, gfx::D3DDEVTYPE_HAL, window, 0, params, refused),
              gfx::D3DERR_INVALIDCALL);
    // A null window is refused as an invalid call.
    EXPECT_EQ(system.CreateDevice(0, gfx::D3DDEVTYPE_HAL, nullptr, 0, params, refused),
              gfx::D3DERR_INVALIDCALL);
    EXPECT_EQ(refused, nullptr);
}

} // namespace

/*
 * Checks what gfx::Direct3D reports through the Direct3D 9 names and result codes. It reports one
 * adapter with a short description, a desktop mode in X8R8G8B8, and modes listed in that format
 * only. The tests also cover which device types, resource formats, depth buffers and multisample
 * types it accepts, and the capabilities it reports. A device created for a window must get a back
 * buffer of the requested size that can be cleared and read back. Each test makes its own object
 * through Direct3D::Create, and the last also opens a 160 by 120 window.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/gfxadapter.h"
#include "platform/window/window.h"

using namespace gfx;

namespace {

TEST(Adapter, OneAdapterWithTheDesktopModeAndItsModes)
{
    auto d3d = Direct3D::Create();
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(d3d->GetAdapterCount(), 1u);
    D3DADAPTER_IDENTIFIER9 id;
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), S_OK);
    EXPECT_GT(std::strlen(id.Description), 0u);
    EXPECT_LT(std::strlen(id.Description), 64u) << "fits the 63 characters the display code keeps";
    // The only adapter is index 0, so index 1 is refused with D3DERR_INVALIDCALL.
    EXPECT_EQ(d3d->GetAdapterIdentifier(1, 0, &id), D3DERR_INVALIDCALL);
    D3DDISPLAYMODE desktop;
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), S_OK);
    EXPECT_GT(desktop.Width, 0u);
    EXPECT_EQ(desktop.Format, D3DFMT_X8R8G8B8);
    const uint32_t count = d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
    ASSERT_GT(count, 0u);
    // Mode indices run from 0 to count - 1, and every listed mode keeps the format it was asked
    // for.
    for (uint32_t i = 0; i < count; ++i) {
        D3DDISPLAYMODE m;
        ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, i, &m), S_OK);
        EXPECT_EQ(m.Format, D3DFMT_X8R8G8B8);
        EXPECT_GT(m.Width, 0u);
    }
    D3DDISPLAYMODE m;
    // The index equal to count is one past the end and is refused.
    EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, count, &m), D3DERR_INVALIDCALL);
    // A 10-bit format has no modes at all, rather than an error.
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_A2R10G10B10), 0u);
}

TEST(Adapter, FormatChecks)
{
    auto d3d = Direct3D::Create();
    ASSERT_NE(d3d, nullptr);
    const D3DFORMAT display = D3DFMT_X8R8G8B8;
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, display, display, false), S_OK);
    // Only the HAL type with X8R8G8B8 on both sides passes; the REF type or R5G6B5 gives
    // D3DERR_NOTAVAILABLE.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_REF, display, display, false), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, false),
              D3DERR_NOTAVAILABLE);
    // Depth buffers are accepted in D24S8, D24X8 and D16 but not D32 or D15S1. Textures are
    // accepted in the listed colour and DXT1 formats but not the bump formats, and render targets
    // in A8R8G8B8 but not R5G6B5.
    const struct {
        DWORD usage;
        D3DRESOURCETYPE type;
        D3DFORMAT format;
        Result want;
    } cases[] = {
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, S_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X8, S_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16, S_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D32, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D15S1, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_TEXTURE, D3DFMT_DXT1, S_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, S_OK},
        {0, D3DRTYPE_CUBETEXTURE, D3DFMT_A8R8G8B8, S_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_V8U8, D3DERR_NOTAVAILABLE}, // no bump mapping
        {0, D3DRTYPE_TEXTURE, D3DFMT_L6V5U5, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, S_OK},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5, D3DERR_NOTAVAILABLE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, display, c.usage, c.type, c.format), c.want)
            << "format " << c.format << " usage " << c.usage;
    }
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, display, display, D3DFMT_D24S8), S_OK);
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, display, true, D3DMULTISAMPLE_NONE, nullptr),
              S_OK);
    // Any multisample type other than D3DMULTISAMPLE_NONE is reported as not available.
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, display, true,
                                              static_cast<D3DMULTISAMPLE_TYPE>(4), nullptr),
              D3DERR_NOTAVAILABLE);
    D3DCAPS9 caps;
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), S_OK);
    // No W-buffer capability bit is set.
    EXPECT_EQ(caps.RasterCaps & D3DPRASTERCAPS_WBUFFER, 0u);
    EXPECT_EQ(caps.MaxVertexBlendMatrices, 4u) << "vertices are blended in the vertex program";
    EXPECT_GE(caps.MaxVertexBlendMatrixIndex, 59u) << "at least the palette any GL 3.3 context holds";
    EXPECT_GE(caps.MaxSimultaneousTextures, 2u);
    EXPECT_EQ(caps.MaxActiveLights, 8u);
}

TEST(Adapter, CreatedDeviceHasTheWindowsBackBuffer)
{
    auto d3d = Direct3D::Create();
    ASSERT_NE(d3d, nullptr);
    auto window = platform::Window::Create("adapter", 160, 120);
    ASSERT_NE(window, nullptr);
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = 160;
    pp.BackBufferHeight = 120;
    Device* device = nullptr;
    ASSERT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, window.get(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
        S_OK);
    EXPECT_EQ(device->BackBufferWidth(), 160u);
    EXPECT_EQ(device->BackBufferHeight(), 120u);
    int w = 0, h = 0;
    window->GetClientSize(w, h);
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 120);
    // 0xFF00FF00 is opaque green. Green is the second byte whether the read gives red or blue
    // first, so px[1] is checked.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), S_OK);
    uint8_t px[4] = {};
    // RECT holds left, top, right and bottom, so this one covers only the bottom-right pixel of
    // the 160 by 120 buffer.
    RECT r{159, 119, 160, 120};
    ASSERT_EQ(device->ReadPixels(r, px, 4), S_OK);
    EXPECT_EQ(px[1], 255) << "the last pixel of the back buffer is cleared";
    delete device;
    pp.AutoDepthStencilFormat = D3DFMT_D32;
    // Creation with a D32 depth buffer fails and leaves the device pointer null.
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window.get(), 0, &pp, &device), D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_REF, window.get(), 0, &pp, &device), D3DERR_NOTAVAILABLE);
    // A device needs a window, so a null window is an invalid call.
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device), D3DERR_INVALIDCALL);
}

} // namespace

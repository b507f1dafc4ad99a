// The display classes' implementation: enumeration, depth-stencil choice, device creation.
//
// Enumerate fills the adapter records once per engine start: per adapter, the display modes of
// the six colour formats that lie in the settings' mode-index and colour-bits ranges (sorted by
// CompareDisplayModes), one device record of the first device type that accepts them, and each
// accepted format's depth-stencil format (FindDepthStencil). CreateDevice sizes the window or
// switches to full screen, fills the present parameters and creates the device, retrying refresh
// rates and falling back to the reference device; ReleaseDevice ends it.
#pragma once

#include "engine/shell/ozmdisplay.h"

class ozmAdapter : public ozmDisplay {
public:
    bool Present() override;
    bool Clear(uint32_t colour, bool setViewport) override;
    bool Enumerate() override;
    bool CreateDevice(ozmAdapterInfo* adapter, ozmDeviceInfo* device, ozmDisplayMode* mode,
                      int kind) override;
    bool ReleaseDevice() override;
    bool FindDefaultMode(ozmDisplayMode& mode) override;

    // Finds a depth-stencil format for the format, starting at the requested depth bits (which
    // step down 32 -> 24 -> 16 -> 15 and stay lowered for later searches).
    bool FindDepthStencil(uint32_t adapter, gfx::D3DDEVTYPE type, gfx::D3DFORMAT format,
                          gfx::D3DFORMAT& depthFormat, int& depth, int& stencil);

private:
    bool AcceptFormat(ozmAdapterInfo& adapter, ozmDeviceInfo& device, gfx::D3DFORMAT format,
                      gfx::D3DFORMAT& depthFormat, int& stencil);
    gfx::DWORD BehaviourFlags(const gfx::D3DCAPS9& caps) const;
    void UnpackCaps(const gfx::D3DCAPS9& caps, gfx::DWORD behaviour);
    void ChooseBumpFormat(ozmAdapterInfo& adapter, ozmDeviceInfo& device, ozmDisplayMode& mode);
};

// Ascending width, then ascending height, then descending bits per pixel.
bool CompareDisplayModes(const ozmDisplayMode& a, const ozmDisplayMode& b);

// A graphics device that draws nothing and records what reaches it, for tests that need the
// device's state and the sequence of accepted calls but no pixels. It runs all the validation of
// the device base, so a call it refuses is refused by the real device too.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/gfxdevice.h"

namespace gfx {

class RecordingDevice final : public Device {
public:
    // A device with a back buffer of the given size and the capabilities of the GL device.
    RecordingDevice(uint32_t width, uint32_t height);
    ~RecordingDevice() override;

    // One line per accepted call that changed something, e.g. "RS 22 1", "DRAW 4 2 indexed".
    const std::vector<std::string>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    // What the pixel reads return: the last clear colour of the whole target.
    D3DCOLOR LastClearColour() const { return clearColour_; }

protected:
    void OnRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    void OnTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    void OnSamplerState(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value) override;
    void OnTexture(DWORD stage) override;
    void OnTransform(D3DTRANSFORMSTATETYPE state) override;
    void OnMaterial() override;
    void OnLight(DWORD index) override;
    void OnViewport() override;
    void OnRenderTarget() override;
    Result OnPresent() override;
    Result OnClear(const RECT& rect, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
    Result OnDraw(const DrawCall& call) override;
    Result OnReadPixels(const RECT& rect, void* bgra, int32_t pitch) override;
    Result OnWritePixels(int32_t x, int32_t y, uint32_t width, uint32_t height, const void* bgra,
                         int32_t pitch) override;
    Result OnStretchRect(Surface* source, const RECT& from, Surface* destination, const RECT& to,
                         bool linear) override;
    Result OnGetRenderTargetData(Texture* renderTarget, Texture* destination) override;

private:
    void Record(std::string line) { calls_.push_back(std::move(line)); }
    std::vector<std::string> calls_;
    D3DCOLOR clearColour_ = 0;
};

} // namespace gfx

// A saved copy of the device's whole state (render, texture-stage and sampler states, transforms,
// material, lights, viewport, bound textures and buffers, vertex format), taken by Capture and
// put back by Apply. The block holds references to the resources it saved. It belongs to its
// device and must be released before the device goes.
#pragma once

#include <array>

#include "platform/gfx/gfxdevice.h"

namespace gfx {

class StateBlock {
public:
    // Blocks are made by Device::CreateStateBlock, holding the state of that moment.
    uint32_t AddRef() { return ++refs_; }
    uint32_t Release();

    Result Capture();
    Result Apply();

private:
    friend class Device;
    explicit StateBlock(Device* device) : device_(device) {}
    ~StateBlock();
    void DropReferences();

    Device* device_;
    uint32_t refs_ = 1;
    std::array<DWORD, kRenderStateCount> renderStates_{};
    std::array<std::array<DWORD, kTextureStageStateCount>, kMaxTextureStages> stageStates_{};
    std::array<std::array<DWORD, kSamplerStateCount>, kMaxTextureStages> samplerStates_{};
    std::array<BaseTexture*, kMaxTextureStages> textures_{};
    D3DMATRIX world_, view_, projection_;
    D3DMATERIAL9 material_;
    std::array<D3DLIGHT9, kMaxActiveLights> lights_{};
    std::array<bool, kMaxActiveLights> lightEnabled_{};
    D3DVIEWPORT9 viewport_;
    DWORD fvf_ = 0;
    VertexBuffer* stream_ = nullptr;
    uint32_t streamOffset_ = 0;
    uint32_t streamStride_ = 0;
    IndexBuffer* indices_ = nullptr;
};

}  // namespace gfx

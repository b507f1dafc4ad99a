// A saved copy of the device's whole state (render, texture-stage and sampler states, transforms,
// material, lights, viewport, bound textures and buffers, vertex format), taken by Capture and
// put back by Apply. The block holds references to the resources it saved. It belongs to its
// device and must be released before the device goes.
#pragma once

#include <array>

#include "platform/gfx/gfxdevice.h"

namespace gfx {

class StateBlock : private DeviceState {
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
};

} // namespace gfx

/*
 * Implements a reference-counted copy of DeviceState. Capture copies the device's state over the
 * block's inherited state and takes references on the saved textures, stream and index buffer.
 * Apply replays each saved value through the device's setters. DropReferences releases those
 * references before every recapture and on destruction, keeping the counts balanced.
 * Device::CreateStateBlock accepts only D3DSBT_ALL and returns an already captured block holding
 * one reference.
 */
#include "platform/gfx/gfxstateblock.h"

namespace gfx {

uint32_t StateBlock::Release()
{
    const uint32_t left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

StateBlock::~StateBlock()
{
    DropReferences();
}

void StateBlock::DropReferences()
{
    for (BaseTexture*& t : textures_) {
        if (t != nullptr)
            t->Release();
        t = nullptr;
    }
    if (stream_ != nullptr)
        stream_->Release();
    if (indices_ != nullptr)
        indices_->Release();
    stream_ = nullptr;
    indices_ = nullptr;
}

Result StateBlock::Capture()
{
    const Device& d = *device_;
    // The old references are released before the pointers are overwritten; otherwise they would
    // never be given back.
    DropReferences();
    // Copies the DeviceState part of the device, including its raw resource pointers.
    static_cast<DeviceState&>(*this) = d;
    // Each copied pointer gets its own reference, so the block's resources outlive later unbinding
    // on the device.
    for (BaseTexture* t : textures_) {
        if (t != nullptr)
            t->AddRef();
    }
    if (stream_ != nullptr)
        stream_->AddRef();
    if (indices_ != nullptr)
        indices_->AddRef();
    return S_OK;
}

Result StateBlock::Apply()
{
    Device& d = *device_;
    for (DWORD s = 0; s < kRenderStateCount; ++s) {
        d.SetRenderState(static_cast<D3DRENDERSTATETYPE>(s), renderStates_[s]);
    }
    for (DWORD stage = 0; stage < static_cast<DWORD>(kMaxTextureStages); ++stage) {
        // Stage and sampler state types are replayed from 1; entry 0 is never set.
        for (DWORD t = 1; t < kTextureStageStateCount; ++t) {
            d.SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(t), stageStates_[stage][t]);
        }
        for (DWORD t = 1; t < kSamplerStateCount; ++t) {
            d.SetSamplerState(stage, static_cast<D3DSAMPLERSTATETYPE>(t), samplerStates_[stage][t]);
        }
        d.SetTexture(stage, textures_[stage]);
    }
    d.SetTransform(D3DTS_WORLD, &world_);
    // Index 0 is skipped because D3DTS_WORLDMATRIX(0) is the world transform set just above.
    for (DWORD i = 1; i < static_cast<DWORD>(kMaxWorldMatrices); ++i)
        d.SetTransform(D3DTS_WORLDMATRIX(i), &worldMatrices_[i]);
    d.SetTransform(D3DTS_VIEW, &view_);
    d.SetTransform(D3DTS_PROJECTION, &projection_);
    d.SetMaterial(&material_);
    for (DWORD i = 0; i < static_cast<DWORD>(kMaxActiveLights); ++i) {
        d.SetLight(i, &lights_[i]);
        d.LightEnable(i, lightEnabled_[i]);
    }
    // A viewport that no longer fits the current target is left as the target set it.
    d.SetViewport(&viewport_);
    d.SetFVF(fvf_);
    // Only stream 0 is restored.
    d.SetStreamSource(0, stream_, streamOffset_, streamStride_);
    d.SetIndices(indices_);
    return S_OK;
}

Result Device::CreateStateBlock(D3DSTATEBLOCKTYPE type, StateBlock** out)
{
    if (out == nullptr)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (type != D3DSBT_ALL)
        return D3DERR_INVALIDCALL;
    auto* block = new StateBlock(this);
    // The result is ignored because Capture always returns S_OK.
    block->Capture();
    *out = block;
    return S_OK;
}

} // namespace gfx

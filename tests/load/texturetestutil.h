// A texture with a pretend device part, for the texture and texture manager tests: it records
// what the engine asks of the device and can be told to fail.
#pragma once

#include "engine/render/texture/ozmtexturebase.h"

class FakeTexture : public ozmTextureBase {
public:
    static inline int created = 0;
    static inline int destroyed = 0;
    static inline bool failCreate = false; // every texture's Create fails while set

    FakeTexture() { ++created; }
    ~FakeTexture() override { ++destroyed; }

    void ReleaseDevice() override { device_ = false; }
    ozmTextureBase* Share() override
    {
        AddRef(1);
        return this;
    }
    ozmPixelFormat DescribeFormat(gfx::D3DFORMAT format) const override { return ozmDescribeFormat(format); }
    bool MatchFormat(gfx::D3DFORMAT*, int32_t*, const ozmPixelFormat&) override { return true; }
    uint32_t GetVideoMemorySize() const override { return device_ ? 1u : 0u; }
    uint8_t* Lock(int, int32_t*) override { return nullptr; }
    void Unlock(int) override {}
    bool CopyImage(ozmImage* image, uint32_t) override
    {
        ++copies;
        return image != nullptr;
    }
    bool Create(int32_t w, int32_t h, uint32_t, int32_t, bool, const ozmPixelFormat*) override
    {
        ++creates;
        if (failCreate)
            return false;
        width_ = w;
        height_ = h;
        device_ = true;
        return true;
    }
    bool HasDeviceTexture() const override { return device_; }

    static ozmTextureBase* Make() { return new FakeTexture; }

    int creates = 0;
    int copies = 0;

private:
    bool device_ = false;
};

// The headless device made the engine's: the device the low-level draws use and the device and
// display format textures are made with. The binding puts back what it replaced when it goes. Header-only, so
// only the test programs of the engine layers link the engine.
#pragma once

#include "engine/core/ozmenginecore.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/texture/ozmtexturebase.h"
#include "testsupport/headlessdevice.h"

namespace zmtest {

class EngineDeviceBinding {
public:
    EngineDeviceBinding(gfx::Device* device, gfx::D3DFORMAT displayFormat)
        : saved_(ozmGetTextureEnvironment())
    {
        ozmSetDevice(device);
        ozmGetTextureEnvironment().device = device;
        ozmGetTextureEnvironment().displayFormat = displayFormat;
    }
    ~EngineDeviceBinding()
    {
        ozmGetTextureEnvironment() = saved_;
        ozmSetDevice(nullptr);
    }
    EngineDeviceBinding(const EngineDeviceBinding&) = delete;
    EngineDeviceBinding& operator=(const EngineDeviceBinding&) = delete;

private:
    ozmTextureEnvironment saved_;
};

// A headless device of any size bound to the engine while open, with an engine core (textures
// upload only with an engine).
class EngineDevice : public HeadlessDevice {
public:
    ~EngineDevice() override { Close(); }

    ::testing::AssertionResult Open(int width, int height, const char* title = "engine test")
    {
        binding_.reset();
        ::testing::AssertionResult opened = HeadlessDevice::Open(width, height, title);
        if (opened)
            binding_ = std::make_unique<EngineDeviceBinding>(device_, presentation().BackBufferFormat);
        return opened;
    }
    void Close()
    {
        binding_.reset();
        HeadlessDevice::Close();
    }

private:
    ozmEngineCore engine_;
    std::unique_ptr<EngineDeviceBinding> binding_;
};

// The 64 x 48 fixture with its device bound to the engine. It makes no engine core: a test
// that needs one (or watches reports) declares it.
class EngineDeviceTest : public HeadlessDeviceTest {
protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        if (device_)
            binding_ = std::make_unique<EngineDeviceBinding>(device_, presentation().BackBufferFormat);
    }
    void TearDown() override
    {
        binding_.reset();
        HeadlessDeviceTest::TearDown();
    }

private:
    std::unique_ptr<EngineDeviceBinding> binding_;
};

} // namespace zmtest

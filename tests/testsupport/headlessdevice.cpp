#include "testsupport/headlessdevice.h"

#include "platform/gfx/gldevice.h"

namespace zmtest {

::testing::AssertionResult OpenHeadlessDevice(const char* title, int width, int height,
                                              std::unique_ptr<platform::Window>& window, gfx::Device*& device,
                                              gfx::D3DPRESENT_PARAMETERS* used)
{
    window = platform::Window::Create(title, width, height);
    if (!window)
        return ::testing::AssertionFailure() << "the offscreen display must be available";
    gfx::D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = static_cast<uint32_t>(width);
    pp.BackBufferHeight = static_cast<uint32_t>(height);
    const gfx::Result result = gfx::CreateGLDevice(window->Handle(), pp, &device);
    if (used)
        *used = pp;
    if (result != gfx::S_OK || !device)
        return ::testing::AssertionFailure() << "no OpenGL device on the headless display (result " << result << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace zmtest

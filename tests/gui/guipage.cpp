/*
 * Builds and tears down everything a widget test draws with, writes test pictures and sets mouse
 * state. Open first tears down whatever an earlier Open built. It then makes the engine and
 * device, a display format, image readers and a fresh texture manager, sizes the back buffer and
 * first viewport to the device, and enters a new scene. TearDown goes in reverse, leaving the
 * scene and dropping the default print font before the manager, device and engine go.
 */
#include "guipage.h"

#include "engine/gui/ozmfont.h"
#include "engine/load/ozmbmpwriter.h"
#include "engine/load/ozmimagefile.h"
#include "engine/load/ozmtgawriter.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/mesh/ozmmesh.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace zmtest {

void GuiPage::Open(int width, int height)
{
    TearDown();
    engine = std::make_unique<ozmPCEngine>();
    gd = std::make_unique<EngineDevice>();
    // On failure ASSERT_TRUE returns from Open at once, leaving engine and gd set but no manager
    // or scene.
    ASSERT_TRUE(gd->Open(width, height));
    ozmGetTextureEnvironment().displayFormat = gfx::D3DFMT_X8R8G8B8;
    ozmRegisterStandardImageReaders();
    manager = std::make_unique<ozmTextureManager>();
    ozmSetTextureManager(manager.get());
    engine->backBufferWidth = width;
    engine->backBufferHeight = height;
    engine->viewportSet.viewports[0] = ozmViewportSet::WholeTarget(width, height);
    ozmSetDevice(gd->device());
    queue = &engine->renderer;
    scene = std::make_unique<ozmScene>();
    scene->Enter();
    gd->Clear(0xFF000000u);
}

void GuiPage::TearDown()
{
    // Everything holding device textures goes before the device.
    if (scene) {
        scene->Leave();
        scene.reset();
    }
    queue = nullptr;
    ozmSetDevice(nullptr);
    ozmReleaseDefaultPrintFont();
    if (manager) {
        ozmSetTextureManager(nullptr);
        manager.reset();
    }
    gd.reset();
    engine.reset();
}

std::string GuiPage::Picture(const std::string& name, int width, int height, uint32_t fill, uint32_t border)
{
    ozmImage image;
    EXPECT_TRUE(image.Create(width, height, 32, 1.0f, false));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            const uint32_t c = edge ? border : fill;
            // Each ARGB value is copied as four bytes, using the image's first pitch as the row
            // stride.
            std::memcpy(image.pixels + static_cast<size_t>(y) * image.pitch[0] + x * 4, &c, 4);
        }
    std::vector<uint8_t> bytes;
    // Only a name longer than four characters that ends in .tga is written as TGA; anything else,
    // ".tga" alone included, is written as BMP.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tga") == 0)
        EXPECT_TRUE(ozmWriteTga(image, ozmTgaWriteOptions{}, bytes));
    else
        EXPECT_TRUE(ozmWriteBmp(image, ozmBmpWriteOptions{}, bytes));
    const std::string path = dir / name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteBytes(path, bytes.data(), bytes.size());
    return path;
}

void GuiPage::Mouse(int x, int y, bool held, bool pressed, bool released)
{
    ozmMouseState& m = engine->input.mouse;
    m.x = x;
    m.y = y;
    m.leftHeld = held;
    m.leftPressed = pressed;
    m.leftReleased = released;
}

} // namespace zmtest

// Which frames the screens draw, read from the device: the idle main menu draws nothing new
// until the pointer moves over it, and then shows the hover; a screen that plays the take
// draws every frame.
#include "app/pages/mainmenupage.h"
#include "app/pages/playvideopage.h"
#include "app/screenfixture.h"
#include "platform/gfx/gfxdevice.h"
#include "testsupport/pictureoutput.h"

namespace zmtest {
namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr int kPlayButton = 2; // on the play screen

class FrameDrawingTest : public ScreenTest {
protected:
    // The primitives the device drew in the next frames.
    uint64_t PrimitivesIn(int frames)
    {
        gfx::Device* device = app->engine.Device() ? app->engine.Device()->Gfx() : nullptr;
        EXPECT_NE(device, nullptr);
        if (!device)
            return 0;
        device->ResetPrimitiveCount();
        Step(frames);
        return device->PrimitiveCount();
    }
    uint32_t PixelAt(const std::vector<uint8_t>& bgra, int width, int x, int y)
    {
        const uint8_t* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
        return p[0] | p[1] << 8 | p[2] << 16;
    }
};

TEST_F(FrameDrawingTest, TheIdleMainMenuDrawsNothingNewUntilThePointerMovesOverIt)
{
    ASSERT_NE(CurrentAs<MainMenuPage>(), nullptr);
    Step(2);
    EXPECT_EQ(PrimitivesIn(10), 0u) << "nothing changed: nothing is drawn";
    int width = 0, height = 0;
    const std::vector<uint8_t> idle = ReadFrame(width, height);

    int x = 0, y = 0;
    ASSERT_TRUE(Centre(kGrey, MainMenuPage::kPlayVideo, x, y));
    MoveMouse(x, y);
    EXPECT_GT(PrimitivesIn(1), 0u) << "the pointer came over a button: the menu is drawn";
    const std::vector<uint8_t> hover = ReadFrame(width, height);
    EXPECT_TRUE(WritePng(OutputPath("mainmenu_hover.png", "screens"), hover.data(), width, height, 1));
    EXPECT_NE(PixelAt(hover, width, x, y), PixelAt(idle, width, x, y)) << "the button lights up";
    Step();
    EXPECT_EQ(PrimitivesIn(10), 0u) << "the pointer rests: nothing more is drawn";

    ASSERT_TRUE(Centre(kGrey, MainMenuPage::kLoadVersion, x, y));
    MoveMouse(x, y);
    EXPECT_GT(PrimitivesIn(1), 0u) << "the pointer moved to another button";
    EXPECT_EQ(CurrentAs<MainMenuPage>()->pageButtons[MainMenuPage::kLoadVersion].shownState, 1)
        << "drawn in its hover state";
}

TEST_F(FrameDrawingTest, AScreenThatPlaysDrawsEveryFrame)
{
    Enter(kPlayVideoPage);
    ASSERT_NE(CurrentAs<PlayVideoPage>(), nullptr);
    Click(kGrey, kPlayButton);
    ASSERT_TRUE(app->music.Current() && app->music.Current()->playing) << "the take plays";
    Step(2);
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_GT(PrimitivesIn(1), 0u) << "frame " << frame << " of the playing take";
}

} // namespace
} // namespace zmtest

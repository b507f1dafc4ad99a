// A page built in code: a background picture, a layout bitmap with grey, white and yellow
// regions, three buttons, a slider and text, drawn on the headless device at two screen sizes.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/gui/imagebutton.h"
#include "engine/gui/imagewidget.h"
#include "engine/gui/layouttable.h"
#include "engine/gui/ozmfont.h"
#include "engine/gui/sliderwidget.h"
#include "engine/load/ozmbmpwriter.h"
#include "guipage.h"
#include "layoutpicture.h"

namespace {

const ozmLayoutColour kWhite{1, 1, 1, 1};
const ozmLayoutColour kYellow{1, 1, 0, 1};
const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1};

class Page : public zmtest::GuiPage, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override { Open(GetParam().first, GetParam().second); }

    void WriteLayout()
    {
        auto layout = zmtest::BlackLayout(640, 480);
        zmtest::Outline(*layout, 20, 20, 299, 239, 0xFFFFFF);   // viewport 0
        zmtest::Outline(*layout, 340, 20, 619, 239, 0xFFFFFF);  // viewport 1
        for (int i = 0; i < 3; ++i)
            zmtest::Outline(*layout, 40 + i * 120, 300, 139 + i * 120, 339, 0xFFFF00);  // buttons
        zmtest::Outline(*layout, 40, 400, 599, 423, 0x808080);  // slider
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ozmWriteBmp(*layout, ozmBmpWriteOptions{}, bytes));
        std::filesystem::create_directories(dir / "layout");
        zmtest::WriteBytes(dir / "layout/page.bmp", bytes.data(), bytes.size());
        const uint32_t colours[] = {0xFF505050, 0xFF3050D0, 0xFFD03030, 0xFF30C030};
        for (int s = 0; s < 4; ++s)
            Picture("buttons/play/" + std::to_string(s) + ".tga", 16, 16, colours[s], 0xFFFFFFFF);
        Picture("back.bmp", 16, 16, 0xFF101830, 0xFF101830);
        Picture("track.bmp", 16, 16, 0xFF606060, 0xFFA0A0A0);
        Picture("thumb.bmp", 16, 16, 0xFFF0F0F0, 0xFFFFFFFF);
    }

    // Pixel colour at a point of a read-back, as 0xRRGGBB.
    uint32_t At(const std::vector<uint8_t>& px, int x, int y)
    {
        const uint8_t* p = px.data() + (static_cast<size_t>(y) * gd->width() + x) * 4;
        return static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    }
};

TEST_P(Page, RegionsButtonsSliderAndText)
{
    const int w = GetParam().first, h = GetParam().second;
    WriteLayout();
    LayoutTable layout;
    layout.layoutFolder = dir / "layout/";
    layout.buttonFolder = dir / "buttons/";
    ASSERT_TRUE(layout.Load("page.bmp", 0, 0));
    const float sx = w / 640.0f, sy = h / 480.0f;
    const ozmLayoutRect* v1 = layout.GetRect(kWhite, 1);
    ASSERT_NE(v1, nullptr);
    EXPECT_EQ(v1->left, static_cast<int>(340 * sx));
    EXPECT_EQ(v1->top, static_cast<int>(20 * sy));

    ImageWidget background;
    ASSERT_TRUE(background.Load((dir / "back.bmp").c_str(), 0, 0, w, h, 0, false, false, false));
    ImageButton buttons[3];
    for (int i = 0; i < 3; ++i) {
        layout.CreateButton(buttons[i], "play", kYellow, i, 2, 0, 0);
        ASSERT_EQ(buttons[i].valid, 1) << i;
    }
    buttons[2].selected = 1;
    SliderWidget slider;
    ASSERT_TRUE(layout.CreateSlider(slider, {0, (dir / "track.bmp").c_str(), (dir / "thumb.bmp").c_str(), nullptr,
                                             0.1f * 24, 0, 100, false},
                                    kGrey, 0, 0, 0));
    slider.SetFraction(0.5f);
    ozmFont* font = EnsureDefaultPrintFont();
    ASSERT_NE(font, nullptr);

    // Frame 1: the mouse goes down on button 1 while hovering nothing else.
    int bx, by, bw, bh;
    ASSERT_TRUE(layout.GetRectXYWH(bx, by, bw, bh, kYellow, 1, 0, 0));
    Mouse(bx + bw / 2, by + bh / 2, true, true);
    ASSERT_EQ(gd->device()->BeginScene(), gfx::S_OK);
    background.Update(false);
    // The viewports' regions are cleared to their own colours.
    for (int i = 0; i < 2; ++i) {
        const ozmLayoutRect* r = layout.GetRect(kWhite, i);
        const gfx::RECT rect{r->left, r->top, r->right + 1, r->bottom + 1};
        gd->device()->Clear(1, &rect, gfx::D3DCLEAR_TARGET, i ? 0xFF805020u : 0xFF205080u, 1.0f, 0);
    }
    for (ImageButton& b : buttons)
        b.Update(true);
    slider.Update();
    font->Print(static_cast<int>(30 * sx), static_cast<int>(250 * sy), "Scene one: 0:12.5", 255, 255, 255, 255, 18,
                18, 0);
    ASSERT_EQ(gd->device()->EndScene(), gfx::S_OK);
    gd->Save("page_" + std::to_string(w) + "x" + std::to_string(h) + "_pressed.png");
    std::vector<uint8_t> px = gd->Read();

    auto centreOf = [&](const ozmLayoutColour& c, int n, int& x, int& y) {
        int rx, ry, rw, rh;
        ASSERT_TRUE(layout.GetRectXYWH(rx, ry, rw, rh, c, n, 0, 0));
        x = rx + rw / 2;
        y = ry + rh / 2;
    };
    int x, y;
    centreOf(kWhite, 0, x, y);
    EXPECT_EQ(At(px, x, y), 0x205080u);
    centreOf(kWhite, 1, x, y);
    EXPECT_EQ(At(px, x, y), 0x805020u);
    centreOf(kYellow, 0, x, y);
    EXPECT_EQ(At(px, x, y), 0x505050u) << "normal";
    centreOf(kYellow, 1, x, y);
    EXPECT_EQ(At(px, x, y), 0xD03030u) << "pressed";
    centreOf(kYellow, 2, x, y);
    EXPECT_EQ(At(px, x, y), 0x30C030u) << "selected";
    centreOf(kGrey, 0, x, y);
    EXPECT_EQ(At(px, x, y), 0xF0F0F0u) << "the thumb in the middle of the track";
    EXPECT_EQ(At(px, static_cast<int>(100 * sx), y), 0x606060u) << "the track";
    EXPECT_EQ(At(px, 2, 2), 0x101830u) << "background";
    const int textX = static_cast<int>(30 * sx), textY = static_cast<int>(250 * sy);
    EXPECT_GT(gd->CountLit(px, textX, textY, textX + font->TextWidth("Scene one: 0:12.5", 18), textY + 30, 160), 100);

    // Frame 2: released over button 1 (clicked, selected picture); hover on button 0 in frame 3.
    Mouse(bx + bw / 2, by + bh / 2, false, false, true);
    gd->Clear(0xFF000000u);
    for (ImageButton& b : buttons)
        b.Update(true);
    EXPECT_TRUE(buttons[1].TakeClick());
    px = gd->Read();
    EXPECT_EQ(At(px, bx + bw / 2, by + bh / 2), 0x30C030u);
    int hx, hy;
    centreOf(kYellow, 0, hx, hy);
    Mouse(hx, hy, false);
    gd->Clear(0xFF000000u);
    for (ImageButton& b : buttons)
        b.Update(true);
    gd->Save("page_" + std::to_string(w) + "x" + std::to_string(h) + "_hover.png");
    px = gd->Read();
    EXPECT_EQ(At(px, hx, hy), 0x3050D0u) << "hover";
    EXPECT_FALSE(buttons[1].TakeClick());
}

INSTANTIATE_TEST_SUITE_P(Sizes, Page, ::testing::Values(std::make_pair(640, 480), std::make_pair(1024, 768)));

}  // namespace

// A page built in code and drawn through the engine scene: a background picture, a layout
// bitmap with grey, white and yellow regions, three buttons, a slider, two 3D viewports (the
// second captured on the first frame and shown frozen afterwards), 2D lines round the live
// viewport and texts, on the headless device at two screen sizes.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/gui/imagebutton.h"
#include "engine/gui/imagewidget.h"
#include "engine/gui/layouttable.h"
#include "engine/gui/ozmscene.h"
#include "engine/gui/ozmscreenqueue.h"
#include "engine/gui/sliderwidget.h"
#include "engine/load/ozmbmpwriter.h"
#include "guipage.h"
#include "layoutpicture.h"

namespace {

const ozmLayoutColour kWhite{1, 1, 1, 1};
const ozmLayoutColour kYellow{1, 1, 0, 1};
const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1};

constexpr uint32_t kLiveClear = 0xFF205080u;
constexpr uint32_t kFrozenClear = 0xFF805020u;
constexpr uint32_t kMarker = 0xFFF0F020u;

// The screen: viewport 0 (the whole back buffer) carries the widgets, lines and the title;
// viewports 1 and 2 each show a square that moves 40 pixels a frame and a caption.
class TestPage : public ozmScene {
public:
    bool Update() override
    {
        if (currentViewport == 0) {
            for (ImageButton& b : buttons)
                b.Update(true);
            slider.Update();
            const ozmViewport& live = gRenderEngine->viewportSet.viewports[1];
            ozmQueueOutline(live.x - 3, live.y - 3, live.x + live.width + 2, live.y + live.height + 2, 1.0f,
                            1.0f, 0.0f, 1.0f);
            ozmQueueText(ozmText2D(titleX, titleY, "Scene one: 0:12.5", 1.0f, 1.0f, 1.0f, 1.0f, 18, 18, 0));
            return true;
        }
        ImageWidget& marker = markers[currentViewport - 1];
        marker.MoveTo(10 + frame * 40, 40, false);
        marker.Update(false);
        // Placed relative to the viewport that prints it.
        ozmQueueText(ozmText2D(8, 8, "Cam", 1.0f, 1.0f, 1.0f, 1.0f, 18, 18, 0));
        return true;
    }

    ImageButton buttons[3];
    SliderWidget slider;
    ImageWidget markers[2];
    int frame = 0;
    int titleX = 0;
    int titleY = 0;
};

class Page : public zmtest::GuiPage, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override { Open(GetParam().first, GetParam().second); }

    void WriteLayout()
    {
        auto layout = zmtest::BlackLayout(640, 480);
        zmtest::Outline(*layout, 20, 20, 299, 239, 0xFFFFFF);  // live viewport
        zmtest::Outline(*layout, 340, 20, 619, 239, 0xFFFFFF); // captured viewport
        for (int i = 0; i < 3; ++i)
            zmtest::Outline(*layout, 40 + i * 120, 300, 139 + i * 120, 339, 0xFFFF00); // buttons
        zmtest::Outline(*layout, 40, 400, 599, 423, 0x808080);                         // slider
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
        Picture("marker.bmp", 8, 8, kMarker, kMarker);
    }

    // Pixel colour at a point of a read-back, as 0xRRGGBB.
    uint32_t At(const std::vector<uint8_t>& px, int x, int y)
    {
        const uint8_t* p = px.data() + (static_cast<size_t>(y) * gd->width() + x) * 4;
        return static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    }

    std::string Name(const char* what)
    {
        return "page_" + std::to_string(gd->width()) + "x" + std::to_string(gd->height()) + "_" + what;
    }
};

TEST_P(Page, RegionsButtonsCaptureLinesAndText)
{
    const int w = GetParam().first, h = GetParam().second;
    WriteLayout();
    TestPage page;
    scene->Leave();
    ASSERT_TRUE(page.Enter());
    page.layout.layoutFolder = dir / "layout/";
    page.layout.buttonFolder = dir / "buttons/";
    ASSERT_TRUE(page.layout.Load("page.bmp", 0, 0));
    const float sx = w / 640.0f, sy = h / 480.0f;
    const ozmLayoutRect* r1 = page.layout.GetRect(kWhite, 1);
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r1->left, static_cast<int>(340 * sx));
    EXPECT_EQ(r1->top, static_cast<int>(20 * sy));

    // The screen's Init: viewports from the layout, widgets, background.
    ozmViewportSet& set = engine->viewportSet;
    ASSERT_TRUE(page.layout.SetupLayer(1, 0, kWhite, 0, 0, 0));
    ASSERT_TRUE(page.layout.SetupLayer(2, 1, kWhite, 1, 0, 0));
    for (int v = 1; v <= 2; ++v) {
        set.viewports[v].enabled = 1;
        set.viewports[v].order = 10 + v;
        set.viewports[v].clearColour = v == 1 ? kLiveClear : kFrozenClear;
    }
    set.viewports[2].capture = 1;
    ASSERT_TRUE(page.SetBackground((dir / "back.bmp").c_str(), 0));
    for (int i = 0; i < 3; ++i) {
        page.layout.CreateButton(page.buttons[i], "play", kYellow, i, 2, 0, 0);
        ASSERT_EQ(page.buttons[i].valid, 1) << i;
    }
    page.buttons[2].selected = 1;
    ASSERT_TRUE(page.layout.CreateSlider(
        page.slider,
        {0, (dir / "track.bmp").c_str(), (dir / "thumb.bmp").c_str(), nullptr, 0.1f * 24, 0, 100, false},
        kGrey, 0, 0, 0));
    page.slider.SetFraction(0.5f);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(
            page.markers[i].Load((dir / "marker.bmp").c_str(), 0, 0, 20, 20, i + 1, false, false, false));
    page.titleX = static_cast<int>(30 * sx);
    page.titleY = static_cast<int>(250 * sy);
    page.ready = 1;

    auto centreOf = [&](const ozmLayoutColour& c, int n, int& x, int& y) {
        int rx, ry, rw, rh;
        ASSERT_TRUE(page.layout.GetRectXYWH(rx, ry, rw, rh, c, n, 0, 0));
        x = rx + rw / 2;
        y = ry + rh / 2;
    };
    int b1x, b1y;
    centreOf(kYellow, 1, b1x, b1y);
    const ozmViewport live = set.viewports[1];
    const ozmViewport frozen = set.viewports[2];

    // Frame 0: the mouse goes down on button 1.
    Mouse(b1x, b1y, true, true);
    ASSERT_TRUE(page.Render());
    gd->SavePng(Name("pressed"));
    std::vector<uint8_t> px = gd->ReadAll();
    int x, y;
    EXPECT_EQ(At(px, live.x + live.width - 10, live.y + live.height - 10), kLiveClear & 0xFFFFFFu);
    EXPECT_EQ(At(px, frozen.x + frozen.width - 10, frozen.y + frozen.height - 10), kFrozenClear & 0xFFFFFFu);
    centreOf(kYellow, 0, x, y);
    EXPECT_EQ(At(px, x, y), 0x505050u) << "normal";
    EXPECT_EQ(At(px, b1x, b1y), 0xD03030u) << "pressed";
    centreOf(kYellow, 2, x, y);
    EXPECT_EQ(At(px, x, y), 0x30C030u) << "selected";
    centreOf(kGrey, 0, x, y);
    EXPECT_EQ(At(px, x, y), 0xF0F0F0u) << "the thumb in the middle of the track";
    EXPECT_EQ(At(px, static_cast<int>(100 * sx), y), 0x606060u) << "the track";
    EXPECT_EQ(At(px, 2, 2), 0x101830u) << "background";
    EXPECT_EQ(At(px, live.x + 20, live.y + 50), kMarker & 0xFFFFFFu) << "the square at its first place";
    EXPECT_EQ(At(px, frozen.x + 20, frozen.y + 50), kMarker & 0xFFFFFFu);
    // The lines three pixels outside the live viewport, drawn from viewport 0 in back-buffer
    // pixels; the viewport's own clear stops short of them.
    EXPECT_EQ(At(px, live.x - 3, live.y + live.height / 2), 0xFFFF00u) << "left line";
    EXPECT_EQ(At(px, live.x + live.width / 2, live.y + live.height + 2), 0xFFFF00u) << "bottom line";
    EXPECT_EQ(At(px, live.x - 1, live.y + live.height / 2), 0x101830u);
    // Texts where they were printed: the title in back-buffer pixels, each viewport's caption
    // relative to its viewport.
    const ozmFont& font = page.font;
    const int titleWidth = font.TextWidth("Scene one: 0:12.5", 18);
    EXPECT_GT(gd->CountLit(px, page.titleX, page.titleY, page.titleX + titleWidth, page.titleY + 30, 160),
              100);
    EXPECT_EQ(gd->CountLit(px, page.titleX + titleWidth + 4, page.titleY, page.titleX + titleWidth + 60,
                           page.titleY + 30, 160),
              0);
    for (const ozmViewport& v : {live, frozen})
        EXPECT_GT(gd->CountLit(px, v.x + 8, v.y + 8, v.x + 8 + font.TextWidth("Cam", 18), v.y + 32, 200), 20);
    EXPECT_EQ(set.viewports[2].showCapture, 1);
    EXPECT_EQ(set.viewports[2].enabled, 0);

    // Frame 1: released over button 1 (clicked: the selected picture); the squares move on,
    // but the captured viewport keeps its first picture.
    page.frame = 1;
    Mouse(b1x, b1y, false, false, true);
    ASSERT_TRUE(page.Render());
    EXPECT_TRUE(page.buttons[1].TakeClick());
    px = gd->ReadAll();
    EXPECT_EQ(At(px, b1x, b1y), 0x30C030u) << "selected after the click";
    EXPECT_EQ(At(px, live.x + 60, live.y + 50), kMarker & 0xFFFFFFu) << "the live square moved";
    EXPECT_EQ(At(px, live.x + 20, live.y + 50), kLiveClear & 0xFFFFFFu);
    EXPECT_EQ(At(px, frozen.x + 20, frozen.y + 50), kMarker & 0xFFFFFFu) << "frozen";
    EXPECT_EQ(At(px, frozen.x + 60, frozen.y + 50), kFrozenClear & 0xFFFFFFu) << "frozen";

    // Frame 2: hover on button 0.
    page.frame = 2;
    int hx, hy;
    centreOf(kYellow, 0, hx, hy);
    Mouse(hx, hy, false);
    ASSERT_TRUE(page.Render());
    gd->SavePng(Name("hover"));
    px = gd->ReadAll();
    EXPECT_EQ(At(px, hx, hy), 0x3050D0u) << "hover";
    EXPECT_EQ(At(px, b1x, b1y), 0x505050u) << "normal again";
    EXPECT_FALSE(page.buttons[1].TakeClick());
    EXPECT_EQ(At(px, live.x + 100, live.y + 50), kMarker & 0xFFFFFFu);
    EXPECT_EQ(At(px, frozen.x + 20, frozen.y + 50), kMarker & 0xFFFFFFu);
    EXPECT_EQ(At(px, frozen.x + 100, frozen.y + 50), kFrozenClear & 0xFFFFFFu);
    page.Leave();
}

INSTANTIATE_TEST_SUITE_P(Sizes, Page, ::testing::Values(std::make_pair(640, 480), std::make_pair(1024, 768)));

} // namespace

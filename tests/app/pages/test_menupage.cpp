// The menu page base. On generated layout bitmaps: white rectangles become viewports with
// their cameras, select buttons on the previews and logos under at most ten of them. Its
// button table: a screen's buttons are drawn over what the screen draws under them, in table
// order, in the back-buffer viewport only; a click reaches OnButton only from a shown button.
#include "app/videoscenefixture.h"

#include "app/makerapp.h"
#include "app/pages/menupage.h"
#include "engine/load/ozmbmpwriter.h"
#include "engine/render/texture/ozmimage.h"
#include "engine/shell/ozmengine.h"

#include <cstring>
#include <filesystem>
#include <vector>

using namespace zmtest;
namespace fs = std::filesystem;

namespace {

// A screen that loads its layout and makes the default buttons and logos.
class LayoutPage : public MenuPage {
public:
    explicit LayoutPage(int previews) : MenuPage(32) { screenCameraSlots = previews; }
    void SetUpViewports() override
    {
        MenuPage::SetUpViewports();
        if (LoadLayout(layoutName.c_str())) {
            CreateButtons();
            CreateLogos();
        }
    }
    bool Present() override { return true; }
};

class MenuPageTest : public VideoSceneTest {
protected:
    void SetUp() override
    {
        VideoSceneTest::SetUp();
        gNewLayout = 1; // the interface the program always runs with
        for (int s = 0; s < 4; ++s)
            WritePicture("art/textures/buttons/select/" + std::to_string(s) + ".tga", 0xFF40A040);
        WritePicture("art/textures/icons/misc/tarnwell.bmp", 0xFFE0C000);
    }
    // art/layout/<name>.bmp at the back buffer's size, black with count white outlines
    // (numbered top to bottom, left to right) and one grey one.
    void WriteLayout(const std::string& name, int count)
    {
        ozmImage image;
        ASSERT_TRUE(image.Create(kWidth, kHeight, 32, 1.0f, false));
        for (int y = 0; y < kHeight; ++y)
            std::memset(image.pixels + static_cast<size_t>(y) * image.pitch[0], 0, kWidth * 4);
        auto outline = [&](int left, int top, int width, int height, uint32_t argb) {
            for (int x = left; x < left + width; ++x)
                for (int y : {top, top + height - 1})
                    std::memcpy(image.pixels + static_cast<size_t>(y) * image.pitch[0] + x * 4, &argb, 4);
            for (int y = top; y < top + height; ++y)
                for (int x : {left, left + width - 1})
                    std::memcpy(image.pixels + static_cast<size_t>(y) * image.pitch[0] + x * 4, &argb, 4);
        };
        for (int i = 0; i < count; ++i)
            outline(4 + (i % 6) * 52, 4 + (i / 6) * 56, 44, 30, 0xFFFFFFFF);
        outline(280, 220, 30, 12, 0xFF808080);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ozmWriteBmp(image, ozmBmpWriteOptions{}, bytes));
        fs::create_directories("art/layout");
        WriteBytes("art/layout/" + name + ".bmp", bytes.data(), bytes.size());
    }
    int LogoCount(const MenuPage& page) const
    {
        int n = 0;
        for (const ImageWidget& logo : page.logos)
            n += logo.valid ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(MenuPageTest, WhiteRectanglesBecomeViewportsWithCamerasButtonsAndLogos)
{
    WriteLayout("three", 3);
    LayoutPage page(5);
    page.layoutName = "three";
    ASSERT_TRUE(page.Enter());
    const ozmViewportSet& set = app.engine.viewportSet;
    EXPECT_EQ(page.viewportCount, 4);
    EXPECT_EQ(page.viewport, 1) << "viewport 1 is the main view";
    EXPECT_EQ(page.cameraSlots, 5);
    EXPECT_TRUE(set.viewports[0].enabled);
    EXPECT_EQ(set.viewports[0].width, kWidth);
    EXPECT_EQ(set.viewports[0].height, kHeight);
    const int cameras[] = {0, 0, 1};
    for (int v = 1; v <= 3; ++v) {
        SCOPED_TRACE(v);
        EXPECT_TRUE(set.viewports[v].enabled);
        EXPECT_EQ(set.viewports[v].camera, cameras[v - 1]);
    }
    // Rectangle 0 of the layout is the main view: x 4.., y 4.. with the outline inside.
    EXPECT_NEAR(set.viewports[1].x, 4, 1);
    EXPECT_NEAR(set.viewports[1].width, 44, 2);
    EXPECT_FALSE(set.viewports[4].enabled);
    EXPECT_TRUE(page.buttons[0].valid) << "viewport 2 has its select button";
    EXPECT_TRUE(page.buttons[1].valid) << "viewport 3 has its select button";
    EXPECT_FALSE(page.buttons[2].valid);
    EXPECT_EQ(page.buttons[0].layer, 2) << "in the viewport's own layer";
    EXPECT_EQ(LogoCount(page), 2);
    EXPECT_TRUE(page.ready);
    page.Leave();
    page.Leave(); // twice is harmless
    EXPECT_FALSE(page.buttons[0].valid);
    EXPECT_EQ(LogoCount(page), 0);
    EXPECT_FALSE(page.ready);
}

TEST_F(MenuPageTest, ViewportCountsForNoAndManyRectangles)
{
    const struct {
        int rects, previews;
        int viewportCount, logos, buttons;
    } cases[] = {
        {0, 5, 1, 0, 0},
        {1, 5, 2, 0, 0},
        {14, 32, 15, 10, 13},
        // Only as many rectangles as the screen has camera previews (plus the main view).
        {14, 5, 7, 5, 5},
        // A select button index never passes 14.
        {20, 32, 17, 10, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rects << " rectangles, " << c.previews << " previews");
        const std::string name = "rects" + std::to_string(c.rects);
        WriteLayout(name, c.rects);
        LayoutPage page(c.previews);
        page.layoutName = name;
        ASSERT_TRUE(page.Enter());
        EXPECT_EQ(page.viewportCount, c.viewportCount);
        EXPECT_EQ(LogoCount(page), c.logos);
        int buttons = 0;
        for (const ImageButton& b : page.buttons)
            buttons += b.valid ? 1 : 0;
        EXPECT_EQ(buttons, c.buttons);
        for (int v = 2; v < page.viewportCount; ++v)
            EXPECT_EQ(app.engine.viewportSet.viewports[v].camera, v - 2);
        page.Leave();
    }
}

// Without its layout a screen has no views of its own, but still draws over the whole back
// buffer, where it names the missing layout.
TEST_F(MenuPageTest, AMissingLayoutLeavesOnlyTheWholeScreen)
{
    LayoutPage page(5);
    page.layoutName = "none";
    EXPECT_FALSE(page.LoadLayout("none"));
    ASSERT_TRUE(page.Enter());
    EXPECT_EQ(page.viewportCount, 1);
    EXPECT_EQ(page.missingFiles, std::vector<std::string>{"art/layout/none.bmp"});
    const ozmViewport* views = app.engine.viewportSet.viewports;
    EXPECT_TRUE(views[0].enabled);
    EXPECT_EQ(views[0].width, app.engine.backBufferWidth);
    EXPECT_EQ(views[0].height, app.engine.backBufferHeight);
    for (int i = 1; i < kViewportCount; ++i)
        EXPECT_FALSE(views[i].enabled) << i;
    page.Leave();
}

namespace zmtest {
namespace {

// What the base asked of the screen, in order: kUnder for the drawing under the buttons, a
// button's id when it asked whether that button shows.
constexpr int kUnder = -1;
constexpr int kHidden = 5;

const PageButton kRows[] = {
    {3, "y_first", {0.5f, 0.5f, 0.5f, 1.0f}, 0},
    {kHidden, "y_hidden", {0.5f, 0.5f, 0.5f, 1.0f}, 1},
    {1, "y_last", {0.5f, 0.5f, 0.5f, 1.0f}, 2},
};

class LoggingPage : public MenuPage {
public:
    LoggingPage() : MenuPage(0) { SetButtonTable(kRows); }

    bool UpdateUnderButtons() override
    {
        asked.push_back(kUnder);
        return MenuPage::UpdateUnderButtons();
    }
    bool ButtonShown(int id) const override
    {
        asked.push_back(id);
        return id != kHidden;
    }
    void OnButton(int id) override { clicks.push_back(id); }

    mutable std::vector<int> asked;
    std::vector<int> clicks;
};

TEST(PageButtonTable, ButtonsAreDrawnOverTheScreenInTableOrderInTheBackBufferViewport)
{
    LoggingPage page;
    page.currentViewport = 0;
    EXPECT_TRUE(page.Update());
    EXPECT_EQ(page.asked, (std::vector<int>{kUnder, 3, kHidden, 1}));
    page.asked.clear();
    page.currentViewport = 1;
    EXPECT_TRUE(page.Update());
    EXPECT_EQ(page.asked, (std::vector<int>{kUnder})) << "no buttons in the other viewports";
}

TEST(PageButtonTable, AClickReachesOnButtonFromAShownButtonOnly)
{
    LoggingPage page;
    page.pageButtons[kHidden].clicked = 1;
    page.pageButtons[1].clicked = 1;
    int taken = kUnder;
    EXPECT_TRUE(page.TakeButtonClick(&taken));
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(page.clicks, (std::vector<int>{1}));
    EXPECT_FALSE(page.TakeButtonClick()) << "a click is taken once";
    EXPECT_EQ(page.clicks, (std::vector<int>{1}));
    EXPECT_EQ(page.pageButtons[kHidden].clicked, 1) << "a hidden button's click is left alone";
}

} // namespace
} // namespace zmtest

#include <gtest/gtest.h>

#include "engine/gui/ozmstatspanels.h"
#include "guipage.h"

namespace {

using Panels = zmtest::GuiPage;

TEST_F(Panels, TogglesShowAndHideKeepingThePlace)
{
    ozmViewport* stats = engine->viewportSet.Layer(0);
    ozmViewport* fps = engine->viewportSet.Layer(1);
    ozmToggleStatistics();
    EXPECT_TRUE(ozmStatisticsShown());
    EXPECT_EQ(stats->x, 50);
    EXPECT_EQ(stats->width, 280);
    EXPECT_EQ(stats->height, 280);
    EXPECT_EQ(stats->clearColour, 0x88888888u);
    stats->x = 70;
    ozmToggleStatistics();
    EXPECT_FALSE(ozmStatisticsShown());
    EXPECT_EQ(stats->x, 70);
    ozmShowStatistics(true);
    EXPECT_EQ(stats->x, 70) << "a panel that has a size keeps its place";

    EXPECT_FALSE(FpsPanelShown());
    ToggleFpsPanel();
    EXPECT_TRUE(FpsPanelShown());
    EXPECT_EQ(fps->width, 140);
    EXPECT_EQ(fps->height, 100);
    ToggleFpsPanel();
    EXPECT_FALSE(FpsPanelShown());
}

TEST(PanelText, SizeLines)
{
    EXPECT_EQ(ozmSizeLine("RAM", 2 * 1048576), "         RAM:  2.0 Mb");
    EXPECT_EQ(ozmSizeLine("RAM", 1023 * 1024), "         RAM: 1023.0 Kb");
    EXPECT_EQ(ozmSizeLine("VRAM Total", 0), "  VRAM Total:  0.0 Kb");
}

TEST_F(Panels, DrawnInsideTheirRectanglesByTheOverlayStep)
{
    gd->Clear(0xFF203040u);
    ozmShowStatistics(true);
    ASSERT_TRUE(scene->RenderOverlays(false));
    gd->Save("statistics_panel.png");
    std::vector<uint8_t> px = gd->Read();
    // The layer is cleared to the panel colour, black text inside, the white frame one pixel
    // inside the layer's rectangle, nothing outside it.
    EXPECT_EQ(gd->Brightness(px, 300, 300), 0x88);
    int dark = 0;
    for (int y = 60; y < 290; ++y)
        for (int x = 55; x < 320; ++x)
            dark += gd->Brightness(px, x, y) < 60;
    EXPECT_GT(dark, 300);
    EXPECT_GT(gd->Brightness(px, 150, 51), 240) << "top edge of the frame";
    EXPECT_GT(gd->Brightness(px, 51, 150), 240) << "left edge of the frame";
    EXPECT_GT(gd->Brightness(px, 328, 150), 240) << "right edge of the frame";
    EXPECT_EQ(gd->Brightness(px, 150, 49), 0x40) << "outside the layer";
    EXPECT_EQ(gd->Brightness(px, 331, 150), 0x40) << "outside the layer";

    // The frame-rate panel: cyan text near its top-left corner.
    gd->Clear(0xFF203040u);
    ozmShowStatistics(false);
    ShowFpsPanel(true);
    ASSERT_TRUE(scene->RenderOverlays(false));
    gd->Save("fps_panel.png");
    px = gd->Read();
    int cyan = 0;
    for (int y = 55; y < 85; ++y)
        for (int x = 55; x < 180; ++x) {
            const uint8_t* p = px.data() + (static_cast<size_t>(y) * gd->width() + x) * 4;
            cyan += p[0] > 160 && p[1] > 160 && p[2] < 100;
        }
    EXPECT_GT(cyan, 20);
    EXPECT_EQ(gd->Brightness(px, 300, 300), 0x40) << "the memory panel is hidden";
}

}  // namespace

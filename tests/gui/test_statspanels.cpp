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

TEST_F(Panels, DrawnInsideTheirRectangles)
{
    ozmStatisticsTotals totals;
    totals.files = 2;
    totals.frames = 14;
    totals.meshRam = 2 * 1048576;
    totals.textureVram = 300 * 1024;
    gd->Clear(0xFF203040u);
    ASSERT_EQ(gd->device()->BeginScene(), gfx::S_OK);
    // The overlay step clears the panel's rectangle to its colour before the panel draws.
    const gfx::RECT statsRect{50, 50, 330, 330};
    gd->device()->Clear(1, &statsRect, gfx::D3DCLEAR_TARGET, 0xFF888888u, 1.0f, 0);
    ozmDrawStatistics(totals);
    DrawFpsPanel();
    ASSERT_EQ(gd->device()->EndScene(), gfx::S_OK);
    gd->Save("statistics_panels.png");
    const std::vector<uint8_t> px = gd->Read();
    // Black text inside the grey panel, the white frame one pixel inside it.
    int dark = 0;
    for (int y = 60; y < 290; ++y)
        for (int x = 55; x < 320; ++x)
            dark += gd->Brightness(px, x, y) < 60;
    EXPECT_GT(dark, 300);
    EXPECT_GT(gd->Brightness(px, 150, 51), 240) << "top edge of the frame";
    EXPECT_GT(gd->Brightness(px, 51, 150), 240) << "left edge of the frame";
    EXPECT_LT(gd->Brightness(px, 150, 50), 160) << "the frame is one pixel inside";
}

}  // namespace

/*
 * Tests the memory-statistics panel in viewport layer 0 and the frame-rate panel in layer 1: their
 * show and hide toggles, the memory panel's text lines, where the overlay step draws each panel,
 * and the numbers behind them. The memory figures come from the registry totals, which change only
 * after ozmRegistry::RecomputeSizes or a measuring draw. Because of this, tests recompute or force
 * a refresh before reading them.
 */
#include <gtest/gtest.h>

#include "engine/core/ozmfile.h"
#include "engine/core/ozmregistry.h"
#include "engine/gui/ozmstatspanels.h"
#include "engine/load/ozmloader.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "guipage.h"
#include "platform/gfx/gfxvertexformat.h"

#include <string>

namespace {

using Panels = zmtest::GuiPage;

// The first show gives the memory panel x 50, a 280 by 280 size and its clear colour. After the
// test moves it to x 70, hiding it and showing it again leave x at 70. The defaults are applied
// only to a panel without a size.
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

// Labels are padded on the left to twelve characters before the colon. 2*1048576 bytes print as
// 2.0 Mb, 1023*1024 stays in Kb as 1023.0, and zero prints as 0.0 Kb.
TEST(PanelText, SizeLines)
{
    EXPECT_EQ(ozmSizeLine("RAM", 2 * 1048576), "         RAM:  2.0 Mb");
    EXPECT_EQ(ozmSizeLine("RAM", 1023 * 1024), "         RAM: 1023.0 Kb");
    EXPECT_EQ(ozmSizeLine("VRAM Total", 0), "  VRAM Total:  0.0 Kb");
}

// The layer spans x 50 to 329, so the frame is found at x 51 and 328 and at y 51. Meanwhile y 49
// and x 331 still show the background cleared to 0xFF203040, which Brightness reads as 0x40.
TEST_F(Panels, DrawnInsideTheirRectanglesByTheOverlayStep)
{
    gd->Clear(0xFF203040u);
    ozmShowStatistics(true);
    ASSERT_TRUE(scene->RenderOverlays(false));
    gd->SavePng("statistics_panel");
    std::vector<uint8_t> px = gd->ReadAll();
    // The layer is cleared to the panel colour, black text inside, the white frame one pixel
    // inside the layer's rectangle, nothing outside it.
    EXPECT_EQ(gd->Brightness(px, 300, 300), 0x88);
    int dark = 0;
    // Counts dark pixels over the panel's inside as a sign of text; 300 is a lower bound, not an
    // exact count.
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
    gd->SavePng("fps_panel");
    px = gd->ReadAll();
    int cyan = 0;
    // Counts pixels near the panel's top-left whose first two bytes exceed 160 and whose third is
    // below 100. The test takes these as the cyan text.
    for (int y = 55; y < 85; ++y)
        for (int x = 55; x < 180; ++x) {
            // Each pixel is four bytes and each row is gd->width() pixels; y is widened to size_t
            // before multiplying.
            const uint8_t* p = px.data() + (static_cast<size_t>(y) * gd->width() + x) * 4;
            cyan += p[0] > 160 && p[1] > 160 && p[2] < 100;
        }
    EXPECT_GT(cyan, 20);
    EXPECT_EQ(gd->Brightness(px, 300, 300), 0x40) << "the memory panel is hidden";
}

// One triangle as a text .X file: one frame, one mesh with one material.
constexpr char kTriangleX[] = R"(xof 0303txt 0032
Frame Corner {
  FrameTransformMatrix { 1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;; }
  Mesh {
    3;
    0.0;0.0;0.0;,
    1.0;0.0;0.0;,
    0.0;1.0;0.0;;
    1;
    3;0,1,2;;
    MeshMaterialList {
      1;
      1;
      0;;
      Material {
        1.0;1.0;1.0;1.0;;
        0.0;
        0.0;0.0;0.0;;
        0.0;0.0;0.0;;
      }
    }
  }
}
)";

// Totals are recomputed before each reading, so every comparison sees sizes measured at that
// moment. Loading a 16 by 8 picture and a one-triangle .X file must each add one registry entry
// with a measured size. Releasing both and clearing the manager must bring counts and sizes back
// exactly to the starting values.
TEST_F(Panels, MemoryPanelCountsLoadedMeshesAndTextures)
{
    ozmRegistry::RecomputeSizes();
    const ozmStatisticsTotals before = ozmRegistryTotals();

    const std::string picture = Picture("panel_picture.bmp", 16, 8, 0xFF336699u, 0xFFFFFFFFu);
    ozmTextureBase* texture = manager->Load(picture.c_str(), 0, 0, true, false);
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->HasDeviceTexture());
    const std::string model = dir / "corner.x";
    zmtest::WriteText(model, kTriangleX);
    ozmLoader loader;
    ozmFile* file = loader.Load(model.c_str(), 0);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->FindFrame("Corner"), nullptr);

    ozmRegistry::RecomputeSizes();
    const ozmStatisticsTotals loaded = ozmRegistryTotals();
    EXPECT_EQ(loaded.textures, before.textures + 1) << "the texture manager's texture is registered";
    EXPECT_GT(loaded.textureVram, before.textureVram) << "its device copy is measured";
    EXPECT_EQ(loaded.meshes, before.meshes + 1) << "the model's mesh is registered";
    EXPECT_GT(loaded.meshRam, before.meshRam) << "its vertices and indices are measured";
    EXPECT_GT(loaded.files, before.files);
    EXPECT_GT(loaded.frames, before.frames);

    file->Release(true);
    texture->Release(true);
    manager->Clear();
    ozmRegistry::RecomputeSizes();
    const ozmStatisticsTotals released = ozmRegistryTotals();
    EXPECT_EQ(released.meshes, before.meshes) << "a destroyed mesh leaves the registry";
    EXPECT_EQ(released.textures, before.textures) << "a destroyed texture leaves the registry";
    EXPECT_EQ(released.meshRam, before.meshRam);
    EXPECT_EQ(released.textureVram, before.textureVram);
}

// With refreshCounter at 0, the first draw measures and then keeps its totals, so a texture loaded
// afterwards does not show up yet. Hiding and showing the panel again makes the very next draw
// measure, and the new texture appears.
TEST_F(Panels, ToggledMemoryPanelShowsFreshSizesAtOnce)
{
    ozmShowStatistics(true);
    ozmRegistry::refreshCounter = 0;
    ASSERT_TRUE(scene->RenderOverlays(false)); // measures, then waits 30 draws
    const int32_t measured = ozmRegistryTotals().textureVram;

    const std::string picture = Picture("toggle_picture.bmp", 32, 32, 0xFF996633u, 0xFF000000u);
    ozmTextureBase* texture = manager->Load(picture.c_str(), 0, 0, true, false);
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(scene->RenderOverlays(false));
    EXPECT_EQ(ozmRegistryTotals().textureVram, measured) << "between refreshes the panel keeps its sizes";

    ozmToggleStatistics();
    ozmToggleStatistics();
    ASSERT_TRUE(ozmStatisticsShown());
    ASSERT_TRUE(scene->RenderOverlays(false));
    EXPECT_GT(ozmRegistryTotals().textureVram, measured) << "the first draw after a toggle measures again";
    texture->Release(true);
}

// A scene whose every viewport update draws one quad (two triangles) through the draw path.
class QuadScene : public ozmScene {
public:
    // Vertex i takes x from i % 2 and y from i / 2, giving corners (10,10), (30,10), (10,30) and
    // (30,30). Each corner has depth 0.5, w 1 and opaque white.
    QuadScene()
    {
        vb_.checkOnDelete = 0;
        vb_.SetData(gfx::VF_SCREENPOS | gfx::VF_COLOR, 4, nullptr, 0, 0);
        for (int i = 0; i < 4; ++i) {
            float* p = vb_.At(vb_.screenPos, i);
            p[0] = 10.0f + 20.0f * static_cast<float>(i % 2),
            p[1] = 10.0f + 20.0f * static_cast<float>(i / 2);
            p[2] = 0.5f, p[3] = 1.0f;
            *vb_.At(vb_.color, i) = 0xFFFFFFFFu;
        }
    }
    // Each viewport update draws the four vertices as two triangles.
    bool Update() override { return DrawVertexBuffer(&vb_, nullptr, true); }
    bool Present() override { return true; }

private:
    ozmVertexBufferDX9 vb_;
};

// The fixture's scene is left so that only QuadScene draws. In each of three frames, the panel
// text's first word must be 2, the triangles of that frame, while the device's own count keeps
// growing to at least 6. The fixture's scene is entered again at the end.
TEST_F(Panels, FrameRatePanelCountsThisFramesPrimitives)
{
    scene->Leave();
    QuadScene quads;
    ASSERT_TRUE(quads.Enter());
    quads.ready = 1;
    ShowFpsPanel(true);
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(quads.Render());
        const std::string text = FpsPanelText();
        EXPECT_EQ(text.substr(0, text.find(' ')), "2") << "frame " << frame << ": " << text;
    }
    EXPECT_GE(gd->device()->PrimitiveCount(), 6u) << "the device's own count runs on";
    quads.Leave();
    ASSERT_TRUE(scene->Enter());
}

} // namespace

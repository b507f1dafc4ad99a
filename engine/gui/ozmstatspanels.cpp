/*
 * Shows, places and draws two overlay panels that are layer records of the engine's viewport set.
 * Show enables a layer and gives it a default rectangle only while it has no size; the draw
 * functions set position, size and colour again on every call through Place, print their lines
 * with the default print font and queue a white frame. The memory panel takes its numbers from the
 * allocation registry through ozmRegistryTotals; the frame-rate panel reads the low-level
 * primitive counter and the engine timer. Without an engine there is no layer, so drawing does
 * nothing and both panels report hidden.
 */
#include "engine/gui/ozmstatspanels.h"

#include "engine/core/ozmregistry.h"
#include "engine/gui/ozmfont.h"
#include "engine/gui/ozmscreenqueue.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/texture/ozmtexturebase.h"
#include "engine/shell/ozmengine.h"
#include "platform/gfx/gfxdevice.h"

#include <cstdio>

namespace {

constexpr uint32_t kPanelColour = 0x88888888u;

ozmViewport* Panel(int layer)
{
    return gRenderEngine ? gRenderEngine->viewportSet.Layer(layer) : nullptr;
}

void Show(int layer, bool show, int width, int height)
{
    ozmViewport* panel = Panel(layer);
    if (!panel)
        return;
    panel->enabled = show;
    // A panel that is hidden and shown again keeps its last rectangle; only a zero width or height
    // brings back the 50, 50 default.
    if (show && (panel->width == 0 || panel->height == 0)) {
        panel->x = 50;
        panel->y = 50;
        panel->width = width;
        panel->height = height;
        panel->clearColour = kPanelColour;
    }
}

void Place(ozmViewport& panel, int width, int height, uint32_t colour)
{
    panel.x = 50;
    panel.y = 50;
    panel.width = width;
    panel.height = height;
    panel.clearColour = colour;
}

void Frame(const ozmViewport& p)
{
    // The outline sits one pixel inside the panel: for x 50 and width 280 the panel covers
    // 50..329, and the lines run from 51 to 328.
    ozmQueueOutline(p.x + 1, p.y + 1, p.x + p.width - 2, p.y + p.height - 2, 1.0f, 1.0f, 1.0f, 1.0f);
}

void Line(ozmFont& font, int x, int y, const std::string& text, int r, int g, int b)
{
    font.Print(x, y, text.c_str(), r, g, b, 255, 12, 12, 0);
}

} // namespace

void ozmShowStatistics(bool show)
{
    Show(OZM_STATISTICS_LAYER, show, 280, 280);
}

void ozmToggleStatistics()
{
    ozmShowStatistics(!ozmStatisticsShown());
    ozmRegistry::refreshCounter = 0; // the next draw shows today's sizes, not those of 30 draws ago
}

bool ozmStatisticsShown()
{
    const ozmViewport* panel = Panel(OZM_STATISTICS_LAYER);
    return panel && panel->enabled;
}

void ShowFpsPanel(bool show)
{
    Show(OZM_FPS_LAYER, show, 140, 100);
}

void ToggleFpsPanel()
{
    ShowFpsPanel(!FpsPanelShown());
}

bool FpsPanelShown()
{
    const ozmViewport* panel = Panel(OZM_FPS_LAYER);
    return panel && panel->enabled;
}

std::string ozmSizeLine(const char* label, int64_t bytes)
{
    char text[64];
    // Exactly 1048576 bytes or more print in Mb, so 1572864 bytes gives "1.5 Mb" and 512000 gives
    // "500.0 Kb"; the label is right-aligned in 12 characters.
    if (bytes >= 1048576)
        std::snprintf(text, sizeof text, "%12s: %4.1f Mb", label, static_cast<double>(bytes) / 1048576.0);
    else
        std::snprintf(text, sizeof text, "%12s: %4.1f Kb", label, static_cast<double>(bytes) / 1024.0);
    return text;
}

void ozmDrawStatistics(const ozmStatisticsTotals& t)
{
    ozmFont* font = EnsureDefaultPrintFont();
    ozmViewport* panel = Panel(OZM_STATISTICS_LAYER);
    if (!panel)
        return;
    Place(*panel, 280, 280, kPanelColour);
    if (font) {
        // Counts print as the label, a colon and the number, as in "Files: 12".
        auto count = [](const char* label, int n) { return std::string(label) + ": " + std::to_string(n); };
        Line(*font, 10, 20, count("Files", t.files), 0, 0, 0);
        Line(*font, 10, 40, count("Frames", t.frames), 0, 0, 0);
        Line(*font, 50, 55, ozmSizeLine("RAM", t.frameRam), 0, 0, 0);
        Line(*font, 10, 75, count("Meshes", t.meshes), 0, 0, 0);
        Line(*font, 50, 90, ozmSizeLine("RAM", t.meshRam), 0, 0, 0);
        Line(*font, 50, 105, ozmSizeLine("VRAM", t.meshVram), 0, 0, 0);
        Line(*font, 10, 140, count("Textures", t.textures), 0, 0, 0);
        Line(*font, 50, 155, ozmSizeLine("RAM", t.textureRam), 0, 0, 0);
        Line(*font, 50, 170, ozmSizeLine("VRAM", t.textureVram), 0, 0, 0);
        // The first operand is widened to 64 bits, so adding three 32-bit totals cannot overflow
        // before printing.
        Line(*font, 10, 205,
             ozmSizeLine("RAM Total", static_cast<int64_t>(t.textureRam) + t.meshRam + t.frameRam), 0, 0, 0);
        Line(*font, 10, 220, ozmSizeLine("VRAM Total", static_cast<int64_t>(t.textureVram) + t.meshVram), 0,
             0, 0);
    }
    Frame(*panel);
}

void DrawFpsPanel()
{
    ozmFont* font = EnsureDefaultPrintFont();
    ozmViewport* panel = Panel(OZM_FPS_LAYER);
    if (!panel)
        return;
    // The height is set to 120 on every draw, whatever Show gave the panel the first time.
    Place(*panel, 140, 120, 0x22222222u);
    if (font)
        Line(*font, 10, 10, FpsPanelText(), 0, 255, 255);
    Frame(*panel);
}

std::string FpsPanelText()
{
    // The draw path's counter, which the scene clears at the start of every frame (the
    // device's own count runs on from its creation).
    const double rate = gEngine ? gEngine->GetTimer().rate : 0.0;
    char text[64];
    // Prints the primitive count, then the timer rate with two decimals, for example "1500 at
    // 59.94"; with no engine the rate is 0.00.
    std::snprintf(text, sizeof text, "%d at %.2f", ozmLowLevel().primitives, rate);
    return text;
}

ozmStatisticsTotals ozmRegistryTotals()
{
    auto list = [](int32_t kind) -> const ozmRegistryList& { return ozmRegistry::List(kind); };
    ozmStatisticsTotals t;
    t.files = list(OZM_REGISTRY_FILE).count;
    t.frames = list(OZM_REGISTRY_FRAME).count;
    t.meshes = list(OZM_REGISTRY_MESH).count;
    t.textures = list(OZM_REGISTRY_TEXTURE).count;
    t.frameRam = list(OZM_REGISTRY_FRAME).ramTotal;
    t.meshRam = list(OZM_REGISTRY_MESH).ramTotal;
    t.meshVram = list(OZM_REGISTRY_MESH).vramTotal;
    t.textureRam = list(OZM_REGISTRY_TEXTURE).ramTotal;
    t.textureVram = list(OZM_REGISTRY_TEXTURE).vramTotal;
    return t;
}

void ozmDrawRegistryStatistics()
{
    ozmRegistry::RefreshSizes();
    ozmDrawStatistics(ozmRegistryTotals());
}

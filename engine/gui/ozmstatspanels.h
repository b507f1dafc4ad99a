// The statistics overlays: the memory-statistics panel (overlay layer 0) and the frame-rate
// panel (overlay layer 1) of the engine's viewport set.
//
// Showing a panel enables its layer record and gives it its place the first time; the debug
// keys toggle them. The panels draw with the engine's static print font inside their layer's
// rectangle and outline it in white. The memory panel prints the allocation registry's counts
// and sizes.
#pragma once

#include <cstdint>
#include <string>

struct ozmStatisticsTotals {
    int files = 0;
    int frames = 0;
    int meshes = 0;
    int textures = 0;
    int32_t frameRam = 0;
    int32_t meshRam = 0;
    int32_t meshVram = 0;
    int32_t textureRam = 0;
    int32_t textureVram = 0;
};

enum : int { OZM_STATISTICS_LAYER = 0, OZM_FPS_LAYER = 1 };

void ozmShowStatistics(bool show);
void ozmToggleStatistics();
bool ozmStatisticsShown();
void ShowFpsPanel(bool show);
void ToggleFpsPanel();
bool FpsPanelShown();

// "%12s: %4.1f Mb" at a mebibyte or more, else "%12s: %4.1f Kb".
std::string ozmSizeLine(const char* label, int64_t bytes);

// The panels' drawing (the scene's overlay step calls them while their layers are enabled):
// texts relative to the panel's layer, which is the viewport being drawn; the frame lines go
// to the render queue.
void ozmDrawStatistics(const ozmStatisticsTotals& totals);
// The allocation registry's counts, and its sizes as of its last refresh.
ozmStatisticsTotals ozmRegistryTotals();
// ozmDrawStatistics with the registry's totals, its sizes refreshed at most every 30 draws
// (and at the first draw after the panel is toggled).
void ozmDrawRegistryStatistics();
void DrawFpsPanel();
// The frame-rate panel's line: the primitives drawn so far this frame and the timer's rate.
std::string FpsPanelText();

// The demo interface's colours, shared by backgrounds, buttons and icons: a dark blue ground,
// light lettering, a teal accent; buttons slate when normal, blue when hovered, amber when
// pressed or selected.
#pragma once

#include "tools/datagen/canvas.h"

namespace datagen::theme {

inline constexpr Rgba kBackTop{24, 30, 46, 255};
inline constexpr Rgba kBackBottom{10, 12, 20, 255};
inline constexpr Rgba kTitleBand{14, 18, 30, 255};
inline constexpr Rgba kAccent{64, 170, 200, 255};
inline constexpr Rgba kTitle{236, 240, 248, 255};
inline constexpr Rgba kNote{140, 160, 190, 255};
inline constexpr Rgba kLabel{160, 176, 204, 255};

inline constexpr Rgba kPanelFill{32, 40, 60, 255};
inline constexpr Rgba kPanelEdge{80, 96, 128, 255};
inline constexpr Rgba kGrooveFill{16, 20, 30, 255};
inline constexpr Rgba kPictureFill{26, 32, 46, 255};
inline constexpr Rgba kPictureEdge{56, 68, 92, 255};
inline constexpr Rgba kViewFill{4, 6, 10, 255};
inline constexpr Rgba kViewEdge{60, 70, 92, 255};
inline constexpr Rgba kViewText{96, 108, 132, 255};

// Button states: fill top, fill bottom, edge, caption.
struct ButtonLook {
    Rgba top;
    Rgba bottom;
    Rgba edge;
    Rgba caption;
    int edgeWidth;
    int shift; // caption moved down-right when pressed
};
inline constexpr ButtonLook kNormal{
    {62, 76, 104, 255}, {38, 48, 70, 255}, {120, 140, 176, 255}, {236, 240, 248, 255}, 1, 0};
inline constexpr ButtonLook kHover{
    {72, 126, 178, 255}, {44, 86, 132, 255}, {156, 224, 255, 255}, {255, 255, 255, 255}, 2, 0};
inline constexpr ButtonLook kPressed{
    {240, 182, 70, 255}, {204, 134, 30, 255}, {255, 232, 160, 255}, {34, 24, 10, 255}, 2, 1};

} // namespace datagen::theme

// The widget layer (overlay layer 2 of the engine's viewport set) and the information box it
// can show: a progress bar with a white frame and a label under it.
//
// One InfoBox exists for the program (gInfoBox); DrawWidgetLayer draws it while `shown` and
// outlines the layer in grey. The bar's length is progress / total of 80% of the box width.
// The layer's lines and texts go through the render queue like every screen overlay.
#pragma once

#include "engine/core/ozmcolor.h"
#include "engine/gui/imagewidget.h"

#include <cstdint>

struct InfoBox {
    uint8_t shown = 0;
    int total = 1;
    int progress = 0;
    float scale = 1.0f;
    ozmColor colourA{0.0f, 0.0f, 1.0f, 1.0f};
    ozmColor colourB{1.0f, 0.0f, 0.0f, 1.0f};
    uint32_t boxColour = 0x88888888u;
    const char* labelSource = nullptr; // the name shown under the box, or none (not owned)
    int x = 0;
    int y = 0;
    int width = 400;
    int height = 100;
    ImageWidget bar;
    ImageWidget picture;

    // The bar's length in pixels: 0 while total is 0 or less.
    int BarWidth() const;
};

extern InfoBox gInfoBox;

// The content of overlay layer 2.
bool DrawWidgetLayer();

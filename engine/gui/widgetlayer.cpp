/*
 * Draws overlay layer 2 each time it is called: while gInfoBox is shown, the bar is resized to the
 * current progress, framed in white and labelled beneath; then, when the engine has a layer 2
 * viewport, that viewport is outlined in grey.
 */
#include "engine/gui/widgetlayer.h"

#include "engine/gui/ozmfont.h"
#include "engine/gui/ozmscreenqueue.h"
#include "engine/shell/ozmengine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

InfoBox gInfoBox;

int InfoBox::BarWidth() const
{
    // A box with nothing to count shows an empty bar rather than dividing by zero.
    if (total <= 0)
        return 0;
    // Progress above total is clamped, so the bar never overruns the frame; for example, progress
    // 30 of total 60 with width 400 gives 0.5 × 320 = 160 pixels.
    const float done = static_cast<float>(std::min(progress, total)) / static_cast<float>(total);
    return static_cast<int>(done * (0.8f * static_cast<float>(width)));
}

bool DrawWidgetLayer()
{
    EnsureDefaultPrintFont();
    InfoBox& box = gInfoBox;
    if (box.shown) {
        // The bar picture is placed by whoever shows the box; without one only the frame shows.
        if (box.bar.valid) {
            box.bar.Resize(box.BarWidth(), box.bar.bottom - box.bar.top, false);
            box.bar.Update(false);
        }
        // The frame's right edge follows the full 80% length, not the current bar: with x 10 and
        // width 400 it is 10 + 320 + 2 = 332.
        const int right = box.x + static_cast<int>(0.8f * static_cast<float>(box.width)) + 2;
        const int bottom = (box.bar.valid ? box.bar.bottom : box.y) + 2;
        ozmQueueOutline(box.x - 1, box.y - 1, right, bottom, 1.0f, 1.0f, 1.0f, 1.0f);
        if (box.labelSource) {
            // The label is read up to kMaxText characters, so a longer source is cut rather than
            // read on.
            const std::string label(box.labelSource, strnlen(box.labelSource, ozmText2D::kMaxText));
            int vx, vy;
            // The text is given relative to the current viewport's origin, two pixels under the
            // frame's bottom edge.
            ozmCurrentViewportOrigin(vx, vy);
            ozmQueueText(
                ozmText2D(box.x - vx, bottom + 2 - vy, label.c_str(), 1.0f, 1.0f, 1.0f, 1.0f, 10, 12, 0));
        }
    }
    if (gRenderEngine)
        if (const ozmViewport* layer = gRenderEngine->viewportSet.Layer(2))
            ozmQueueOutline(layer->x, layer->y, layer->x + layer->width - 1, layer->y + layer->height - 1,
                            0.5f, 0.5f, 0.5f, 1.0f);
    return true;
}

/*
 * Routes screen lines and texts to the current scene's render queue when there is one, and
 * otherwise draws or prints them at once. It also reports where the viewport being drawn starts,
 * so callers can make text positions relative to it.
 */
#include "engine/gui/ozmscreenqueue.h"

#include "engine/gui/ozmfont.h"
#include "engine/gui/ozmscene.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "engine/shell/ozmengine.h"

void ozmQueueLine2D(const ozmLine2D& line)
{
    if (ozmRendererDX9* queue = ozmScene::Queue()) {
        queue->AddLine2D(line);
        return;
    }
    DrawLine2D(line.x0, line.y0, line.x1, line.y1, line.r, line.g, line.b, line.a);
}

// Each corner pixel is covered by two of the four lines.
void ozmQueueOutline(int left, int top, int right, int bottom, float r, float g, float b, float a)
{
    ozmQueueLine2D({left, top, right, top, r, g, b, a});
    ozmQueueLine2D({left, bottom, right, bottom, r, g, b, a});
    ozmQueueLine2D({left, top, left, bottom, r, g, b, a});
    ozmQueueLine2D({right, top, right, bottom, r, g, b, a});
}

void ozmQueueText(const ozmText2D& text)
{
    if (ozmRendererDX9* queue = ozmScene::Queue()) {
        queue->AddText(text);
        return;
    }
    ozmPrintQueuedText(text);
}

void ozmCurrentViewportOrigin(int& x, int& y)
{
    x = y = 0;
    // Without an engine or a current viewport, as between frames, the result stays (0, 0).
    if (!gRenderEngine || !gRenderEngine->viewportSet.current)
        return;
    x = gRenderEngine->viewportSet.current->x;
    y = gRenderEngine->viewportSet.current->y;
}

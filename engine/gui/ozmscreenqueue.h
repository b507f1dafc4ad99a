// Screen-space lines and texts handed to the render queue, which draws them after the 3D
// lists of its next flush (in the viewport or overlay layer being drawn) and then forgets
// them. Lines are in back-buffer pixels; a text's position is relative to the top-left corner
// of the viewport current when the queue prints it. Without a render queue (tools, tests of
// single widgets) both are drawn at once instead.
#pragma once

#include "engine/render/queue/ozmoverlay.h"

#include <cstdint>

void ozmQueueLine2D(const ozmLine2D& line);
// The four edges of left..right, top..bottom (inclusive pixels) as four lines.
void ozmQueueOutline(int left, int top, int right, int bottom, float r, float g, float b, float a);
void ozmQueueText(const ozmText2D& text);

// The top-left corner of the viewport being drawn; (0, 0) between frames.
void ozmCurrentViewportOrigin(int& x, int& y);

// Where the back buffer is shown on a window's drawable of another size, and the way back.
//
// The drawable can differ from the back buffer: a full-screen mode the display did not switch to
// leaves the window at the display's size, and a window system may size a window as it likes.
// The device then shows the back buffer scaled by one factor to fit the drawable, centred, with
// black bars where the shapes differ; the window procedure maps the pointer back through the
// same rectangle, so a click lands on what is drawn under it. Equal sizes show the back buffer
// as it is. Pure arithmetic in pixels, rows counted from the top.
#pragma once

namespace gfx {

struct ShownRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The part of an area that shows the back buffer. An empty area or back buffer shows it as it is.
ShownRect FitBackBuffer(int backWidth, int backHeight, int areaWidth, int areaHeight);

// The back-buffer pixel shown at the area's pixel (x, y); outside the back buffer on a bar.
void ShownToBackBuffer(const ShownRect& shown, int backWidth, int backHeight, int x, int y, int& backX,
                       int& backY);

} // namespace gfx

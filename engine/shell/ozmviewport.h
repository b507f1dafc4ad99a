// The viewports every scene renders through.
//
// The display object owns one ozmViewportSet: 24 viewport records (rectangles on the back
// buffer, each showing one scene camera), 8 overlay-layer records of the same shape with an
// optional drawing callback each, and the drawing order of the viewports (indices sorted by
// their `order` key, smaller first). Reset leaves viewport 0 over the whole back buffer and
// every other viewport disabled. The set also remembers the window's `active` and `minimised`
// state and whether the cursor is shown.
#pragma once

#include <cstdint>

class ozmDisplay;

struct ozmViewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int camera = 0;           // scene camera slot; negative or out of range = none
    uint32_t clearColour = 0; // ARGB
    uint8_t enabled = 0;
    uint8_t once = 0;        // draw at the next frame only
    uint8_t capture = 0;     // copy the pixels into the scene's image of this index
    uint8_t advanceTime = 0; // the scene update for this viewport consumes the frame time
    uint8_t noClear = 0;
    uint8_t no3D = 0;
    uint8_t showCapture = 0;
    int order = 10; // drawing-order key, smaller first
};

constexpr int kViewportCount = 24;
constexpr int kLayerCount = 8;

class ozmViewportSet {
public:
    using LayerCallback = void (*)(ozmViewport& layer);

    // owner: the display whose back buffer the viewports cover (may have no device yet).
    explicit ozmViewportSet(ozmDisplay* owner);

    // Copies the record into slot index; false for an index outside 0..23.
    bool SetViewport(int index, const ozmViewport& viewport, bool selectCamera);
    // Every viewport disabled, the order re-sorted, viewport 0 over the whole back buffer,
    // which is cleared to black (when a device exists).
    void Reset();
    // Fills `order` with the indices by ascending key (the engine's exchange sort).
    void Sort();
    void SetCursorVisible(bool show);

    // A layer record; null for an index outside 0..7.
    ozmViewport* Layer(int index);
    bool SetLayerCallback(int index, LayerCallback callback);

    uint8_t cursorShown = 1;
    uint8_t active = 0;
    uint8_t minimised = 0;
    ozmViewport viewports[kViewportCount];
    ozmViewport layers[kLayerCount];
    LayerCallback layerCallbacks[kLayerCount] = {};
    int order[kViewportCount] = {};
    // The record being drawn (a viewport or an overlay layer of this set), null between frames.
    // Screen text is printed relative to its top-left corner.
    const ozmViewport* current = nullptr;

    // Viewport 0 set up over a whole target of the given size.
    static ozmViewport WholeTarget(int width, int height);

private:
    ozmDisplay* owner_;
};

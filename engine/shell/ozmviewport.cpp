#include "engine/shell/ozmviewport.h"

#include "engine/shell/ozmdisplay.h"

#include <utility>

ozmViewportSet::ozmViewportSet(ozmDisplay* owner) : owner_(owner)
{
    for (int i = 0; i < kViewportCount; ++i)
        viewports[i].camera = i;
    // The owner is still being built, so it has no device: the reset is the order alone.
    Sort();
}

ozmViewport ozmViewportSet::WholeTarget(int width, int height)
{
    ozmViewport v;
    v.width = width;
    v.height = height;
    v.enabled = 1;
    return v;
}

bool ozmViewportSet::SetViewport(int index, const ozmViewport& viewport, bool selectCamera)
{
    // Negative indices are refused as well: they would write before the table.
    if (index < 0 || index >= kViewportCount)
        return false;
    viewports[index] = viewport;
    // Looking the camera up in the scene has no effect of its own; the scene reads the slot
    // when it draws.
    (void)selectCamera;
    return true;
}

void ozmViewportSet::Reset()
{
    for (auto& v : viewports) {
        v.enabled = 0;
        v.once = 0;
    }
    Sort();
    if (owner_ && owner_->HasDevice()) {
        viewports[0] = WholeTarget(owner_->backBufferWidth, owner_->backBufferHeight);
        owner_->Clear(0, true);
    }
}

void ozmViewportSet::Sort()
{
    int keys[kViewportCount];
    for (int i = 0; i < kViewportCount; ++i) {
        keys[i] = viewports[i].order;
        order[i] = i;
    }
    for (int i = 0; i < kViewportCount - 1; ++i)
        for (int j = i + 1; j < kViewportCount; ++j)
            if (keys[j] < keys[i]) {
                std::swap(keys[i], keys[j]);
                std::swap(order[i], order[j]);
            }
}

void ozmViewportSet::SetCursorVisible(bool show)
{
    if (static_cast<uint8_t>(show) == cursorShown)
        return;
    if (owner_ && owner_->System())
        owner_->System()->ShowCursor(show);
    cursorShown = show ? 1 : 0;
}

ozmViewport* ozmViewportSet::Layer(int index)
{
    if (index < 0 || index >= kLayerCount)
        return nullptr;
    return &layers[index];
}

bool ozmViewportSet::SetLayerCallback(int index, LayerCallback callback)
{
    if (index < 0 || index >= kLayerCount)
        return false;
    layerCallbacks[index] = callback;
    return true;
}

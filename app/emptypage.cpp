/*
 * Draws a blank page by clearing it and presenting it.
 */
#include "app/emptypage.h"

#include "engine/render/ozmengine.h"

bool EmptyPage::Render()
{
    // With no render engine, nothing is drawn and the call still succeeds.
    if (!gRenderEngine)
        return true;
    gRenderEngine->Clear(0, true);
    return gRenderEngine->Present();
}

/*
 * Clears the back buffer and presents it; without a render engine, reports success.
 */
#include "app/pages/emptypage.h"

#include "engine/shell/ozmengine.h"

bool EmptyPage::Render()
{
    if (!gRenderEngine)
        return true;
    gRenderEngine->Clear(0, true);
    return gRenderEngine->Present();
}

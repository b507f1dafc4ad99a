/*
 * Implements the engine core's global registration, its error-handler ownership, the viewport
 * table and factories that return null here.
 */
#include "engine/core/ozmenginecore.h"

ozmEngineCore* gEngine = nullptr;

ozmEngineCore::ozmEngineCore() : errorHandler_(new ozmEngineErrorHandler)
{
    // The first engine constructed stays the global one; later ones do not replace it.
    if (!gEngine)
        gEngine = this;
}

ozmEngineCore::~ozmEngineCore()
{
    if (gEngine == this)
        gEngine = nullptr;
    delete errorHandler_;
}

void ozmEngineCore::SetErrorHandler(ozmErrorHandler* handler)
{
    // Null or the current handler is ignored, so the handler in use is never deleted.
    if (!handler || handler == errorHandler_)
        return;
    delete errorHandler_;
    errorHandler_ = handler;
}

ozmViewportRect ozmEngineCore::GetViewportRect(int index) const
{
    if (index < 0 || index >= kViewportCount)
        return {};
    return viewports_[index];
}

void ozmEngineCore::SetViewportRect(int index, const ozmViewportRect& rect)
{
    if (index >= 0 && index < kViewportCount)
        viewports_[index] = rect;
}

ozmLight* ozmEngineCore::NewLight(const ozmLightDesc& /*desc*/)
{
    return nullptr;
}

ozmObject* ozmEngineCore::LoadTexture(const char* /*name*/)
{
    return nullptr;
}

ozmProjectedShadow* ozmEngineCore::NewProjectedShadow()
{
    return nullptr;
}

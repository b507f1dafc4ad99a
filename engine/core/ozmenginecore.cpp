#include "engine/core/ozmenginecore.h"

ozmEngineCore* gEngine = nullptr;

ozmEngineCore::ozmEngineCore() : errorHandler_(new ozmEngineErrorHandler)
{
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
    if (!handler || handler == errorHandler_)
        return;
    delete errorHandler_;
    errorHandler_ = handler;
}

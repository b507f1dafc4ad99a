#include "engine/core/ozmobject.h"

#include "engine/core/ozmerror.h"

int ozmObject::AddRef(int n)
{
    refCount += n;
    return refCount;
}

int ozmObject::Release(bool /*destroy*/)
{
    return --refCount;
}

void ozmObject::CheckRefsOnDelete(const char* file, int line) const
{
    // ozmReport does nothing without an engine object, as the check requires.
    if (checkOnDelete && refCount != 0)
        ozmReport(OZM_E_REFERENCES_LEFT, OZM_WARNING, file, line);
}

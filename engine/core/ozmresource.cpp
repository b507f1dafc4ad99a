/*
 * Keeps the resource table in a function-local vector and searches it linearly, comparing both
 * type and name without regard to case. Registering a pair that is already present overwrites that
 * entry; a new pair is appended, which may move every entry.
 */
#include "engine/core/ozmresource.h"

#include <strings.h>

#include <vector>

namespace {

std::vector<ozmResource>& Table()
{
    // Built-in blobs are listed here; none are compiled in yet.
    static std::vector<ozmResource> table;
    return table;
}

bool Matches(const ozmResource& r, const char* type, const char* name)
{
    return strcasecmp(r.type.c_str(), type) == 0 && strcasecmp(r.name.c_str(), name) == 0;
}

} // namespace

void ozmRegisterResource(const char* type, const char* name, const void* data, size_t size)
{
    if (!type || !name)
        return;
    ozmResource resource{type, name, static_cast<const uint8_t*>(data), size};
    for (auto& r : Table()) {
        if (Matches(r, type, name)) {
            // The entry keeps its position, so a pointer from an earlier find now shows the new
            // blob.
            r = std::move(resource);
            return;
        }
    }
    Table().push_back(std::move(resource));
}

const ozmResource* ozmFindResource(const char* type, const char* name)
{
    if (!type || !name)
        return nullptr;
    for (const auto& r : Table()) {
        if (Matches(r, type, name))
            return &r;
    }
    return nullptr;
}

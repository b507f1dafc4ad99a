#include "app/pages/selection/castgroups.h"

#include "app/project/videoscene.h"

const std::string& CastItemName(const ActorEntry& entry)
{
    return entry.lookName.empty() ? entry.key : entry.lookName;
}

int FindCastGroup(const ModuleCatalog& actors, const ActorEntry& entry)
{
    const std::string& name = CastItemName(entry);
    if (name.empty() || name == "-")
        return -1;
    const int32_t own = actors.FindGroupOfItem(name, true);
    return own >= 0 ? own : actors.FindGroupOfItem(name, false);
}

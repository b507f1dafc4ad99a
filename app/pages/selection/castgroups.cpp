/*
 * Resolves cast entries to actors-catalogue groups by character name. It also walks a scene's cast
 * under a SceneScope, so that scene is current during the visits.
 */
#include "app/pages/selection/castgroups.h"

#include "app/pages/scenescope.h"
#include "app/project/videoproject.h"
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
    // A group whose chosen character is the name comes first, else any group listing it.
    const int32_t own = actors.FindGroupOfItem(name, true);
    return own >= 0 ? own : actors.FindGroupOfItem(name, false);
}

void ForEachCastGroup(VideoProject* project, int scene, const CastVisit& visit)
{
    const SceneScope scope(project, scene);
    VideoScene* shown = scope.Scene();
    if (!shown)
        return;
    for (const ActorEntry& entry : shown->cast) {
        const int g = FindCastGroup(project->actors, entry);
        CatalogGroup* group = project->actors.GetGroup(g);
        // A missing group gives -1 for own without a lookup.
        visit(g, group, group ? group->FindItem(CastItemName(entry)) : -1);
    }
}

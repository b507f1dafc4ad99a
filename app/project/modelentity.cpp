/*
 * Loads an entity's model only once, records its largest box side and resets its placement.
 */
#include "app/project/modelentity.h"

#include "engine/core/ozmfile.h"

#include <algorithm>

bool ModelEntity::UpdateAt(void* /*arg*/)
{
    return Update();
}

bool ModelEntity::Load(const char* name)
{
    if (model)
        return true;
    if (!LoadModel(name, 1))
        return false;
    const ozmBoundingBox& b = model->box;
    // For example, a box 2 by 5 by 3 gives a modelExtent of 5.
    modelExtent = std::max({b.maxX - b.minX, b.maxY - b.minY, b.maxZ - b.minZ});
    placement.base.SetIdentity();
    placement.transform.SetIdentity();
    delete pendingPre;
    delete pendingPost;
    pendingPre = pendingPost = nullptr;
    if (!projectRunning)
        PauseAnimation();
    return true;
}

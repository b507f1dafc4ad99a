#include "engine/render/queue/ozmrenderqueue.h"

#include <utility>

ozmRenderList::ozmRenderList() : items(500) {}

void ozmRenderList::Add(ozmRenderItem* item)
{
    item->applyMaterial = 1;
    items.Add(item);
}

bool ozmRenderList::Remove(ozmRenderItem* item)
{
    for (int i = 0; i < items.count; ++i) {
        if (items[i] != item)
            continue;
        for (int j = i + 1; j < items.count; ++j)
            items[j - 1] = items[j];
        --items.count;
        return true;
    }
    return false;
}

void ozmRenderList::Sort(const ozmVector3* camera)
{
    ozmRenderItem** it = items.Data();
    const int n = items.count;
    if (!it || n < 2)
        return;

    if (merge) {
        // Items of the same material and sampler options gather directly behind the first one.
        for (int i = 0; i < n; ++i) {
            ozmRenderItem* head = it[i];
            for (int j = i + 1; j < n; ++j) {
                ozmRenderItem* x = it[j];
                if (x != head && x->material && x->material == head->material && x->SameSamplerOptions(*head)) {
                    x->applyMaterial = 0;
                    std::swap(it[j], it[i + 1]);
                    ++i;
                }
            }
        }
    }

    if (byDistance && camera) {
        for (int i = 0; i < n; ++i) {
            ozmRenderItem* x = it[i];
            x->distance = 0.0f;
            if (x->worldMatrix) {
                const float dx = camera->x - x->worldMatrix->m[12];
                const float dy = camera->y - x->worldMatrix->m[13];
                const float dz = camera->z - x->worldMatrix->m[14];
                x->distance = dx * dx + dy * dy + dz * dz;
            }
        }
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (it[j] != it[i] && it[j]->distance >= it[i]->distance)
                    std::swap(it[i], it[j]);
    }

    if (byPriority) {
        // A list already in order would see no exchange: skip the quadratic pass.
        bool ordered = true;
        for (int i = 1; i < n && ordered; ++i)
            ordered = it[i - 1]->priority <= it[i]->priority;
        if (!ordered)
            for (int i = 0; i < n; ++i)
                for (int j = i + 1; j < n; ++j)
                    if (it[j] != it[i] && it[j]->priority < it[i]->priority)
                        std::swap(it[i], it[j]);
    }
}

/*
 * Walks the engine's linked list by index to release, update or draw its elements.
 */
#include "app/project/objectmanager.h"

// Walks from the head on each call, so the index loops take quadratic time; an index past the end
// gives null.
ManagedObject* ObjectManager::At(int index)
{
    ManagedObject* e = list_.head;
    for (int i = 0; e && i < index; ++i)
        e = e->next;
    return e;
}

void ObjectManager::ReleaseAll()
{
    for (int i = 0; i < list_.count; ++i) {
        if (ManagedObject* e = At(i))
            e->Release();
    }
    list_.Clear();
}

void ObjectManager::UpdateActive()
{
    for (int i = 0; i < list_.count; ++i) {
        ManagedObject* e = At(i);
        if (e && e->active)
            e->Update();
    }
}

bool ObjectManager::RenderActive()
{
    for (int i = 0; i < list_.count; ++i) {
        ManagedObject* e = At(i);
        if (e && e->active)
            e->Render();
    }
    return true;
}

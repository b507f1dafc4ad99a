// Extra scene objects the project carries: a managed list that this program leaves empty.
//
// ObjectList is the engine's intrusive doubly linked list over ManagedObject elements, which
// carry their own links and an active flag; the list owns its elements and deletes them when
// they leave it (unless the caller asks to keep them). ObjectManager walks the list each frame
// to update and draw the active elements, and releases and deletes them all on ReleaseAll.
#pragma once

#include "engine/core/ozmlinklist.h"

class ManagedObject {
public:
    virtual ~ManagedObject() = default;
    virtual void Update() {}
    virtual bool Render() { return true; }
    // Lets go of what the object holds before it is deleted.
    virtual void Release() {}

    ManagedObject* prev = nullptr;
    ManagedObject* next = nullptr;
    bool active = true;
};

using ObjectList = ozmLinkList<ManagedObject>;

class ObjectManager {
public:
    virtual ~ObjectManager() { ReleaseAll(); }

    virtual void Clear() { ReleaseAll(); }
    virtual void ReleaseAll();
    virtual void UpdateActive();
    // Draws the active elements; true.
    virtual bool RenderActive();

    ObjectList& List() { return list_; }

private:
    ManagedObject* At(int index);

    ObjectList list_;
};

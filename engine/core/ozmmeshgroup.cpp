/*
 * Keeps a frame's mesh groups and their member meshes in step on reference counts, frame pointers
 * and preparation flags. A group passes each AddRef on to every member and each Release to every
 * member once, so a member stays held as often as its group. Whenever a member changes frame or
 * its group goes away, needsPrepare is set so the member is prepared again. The two list classes
 * decide, through DeleteElement, what leaving a list does to an element.
 */
#include "engine/core/ozmmeshgroup.h"

#include "engine/core/ozmframe.h"

void ozmMeshList::DeleteElement(ozmSceneMesh* mesh, bool flag)
{
    if (!mesh)
        return;
    // The mesh stops naming a group whether or not it is released.
    mesh->group = nullptr;
    if (flag)
        mesh->Release(true);
}

ozmMeshGroup::~ozmMeshGroup()
{
    // Only a group still in its frame's list is unlinked, and with the flag off so the list does
    // not release a group already being destroyed.
    if (frame && frame->meshGroups.IndexOf(this) >= 0) {
        if (frame->currentGroup == this)
            frame->currentGroup = nullptr;
        frame->meshGroups.Remove(this, false);
    }
    // Members that outlive the group lose their frame and must be prepared again.
    for (ozmSceneMesh* mesh = meshes.head; mesh; mesh = mesh->next) {
        mesh->frame = nullptr;
        mesh->needsPrepare = 1;
    }
    OZM_CHECK_REFS();
    meshes.Clear();
}

int ozmMeshGroup::AddRef(int n)
{
    int count = ozmObject::AddRef(n);
    for (ozmSceneMesh* mesh = meshes.head; mesh; mesh = mesh->next)
        mesh->AddRef(n);
    return count;
}

int ozmMeshGroup::Release(bool destroy)
{
    // A member at count 1 is held only by this group and is unlinked and released by the list.
    // Example: group 2 and member 3 give group 1 and member 2, then group 0 and member 1, and the
    // member survives.
    int count = ozmObject::Release(destroy);
    ozmSceneMesh* mesh = meshes.head;
    while (mesh) {
        // The next link is read first because the member may be unlinked or freed below.
        ozmSceneMesh* following = mesh->next;
        if (mesh->refCount == 1) {
            meshes.Remove(mesh, true);
        } else {
            if (count == 0) {
                mesh->frame = nullptr;
                mesh->needsPrepare = 1;
            }
            mesh->Release(destroy);
        }
        mesh = following;
    }
    if (count == 0 && destroy) {
        // Members still held elsewhere stay alive on their own.
        while (meshes.head)
            meshes.Remove(meshes.head, false);
        delete this;
    }
    return count;
}

int ozmMeshGroup::Append(ozmSceneMesh* mesh)
{
    if (!mesh)
        return 0;
    meshes.Append(mesh);
    // A new mesh at count 1 in a group held 3 times reaches 3, matching what AddRef would have
    // passed on.
    mesh->AddRef(refCount - 1);
    mesh->group = this;
    mesh->frame = frame;
    mesh->needsPrepare = 1;
    return mesh->refCount;
}

bool ozmMeshGroup::Contains(const ozmSceneMesh* mesh) const
{
    for (const ozmSceneMesh* m = meshes.head; m; m = m->next)
        if (m == mesh)
            return true;
    return false;
}

bool ozmMeshGroup::Detach(ozmSceneMesh* mesh)
{
    if (!mesh || !Contains(mesh))
        return false;
    // The references Append added are not dropped.
    meshes.Remove(mesh, false);
    return true;
}

ozmSceneMesh* ozmMeshGroup::GetMesh(int index) const
{
    if (index < 0)
        return nullptr;
    ozmSceneMesh* mesh = meshes.head;
    // An index past the end runs off the list and gives null.
    for (int i = 0; mesh && i < index; ++i)
        mesh = mesh->next;
    return mesh;
}

void ozmMeshGroup::SetFrame(ozmFrame* owner, bool applyToMembers)
{
    frame = owner;
    if (!applyToMembers)
        return;
    for (ozmSceneMesh* mesh = meshes.head; mesh; mesh = mesh->next) {
        mesh->frame = owner;
        mesh->needsPrepare = 1;
    }
}

void ozmMeshGroup::InvalidateAll()
{
    for (ozmSceneMesh* mesh = meshes.head; mesh; mesh = mesh->next)
        mesh->needsPrepare = 1;
}

ozmMeshGroup* ozmMeshGroup::Clone(uint32_t flags, ozmFrame* owner) const
{
    auto* copy = new ozmMeshGroup;
    // The copy starts at count 1, so Append adds no references to each cloned member; a member
    // whose Clone gives null is left out, which shifts later indices.
    copy->frame = owner ? owner : frame;
    for (ozmSceneMesh* mesh = meshes.head; mesh; mesh = mesh->next)
        if (ozmSceneMesh* meshCopy = mesh->Clone(flags, copy->frame))
            copy->Append(meshCopy);
    copy->words[0] = words[0];
    copy->words[1] = words[1];
    return copy;
}

void ozmMeshGroupList::DeleteElement(ozmMeshGroup* group, bool flag)
{
    if (flag && group)
        group->Release(true);
}

int ozmMeshGroupList::IndexOf(const ozmMeshGroup* group) const
{
    int index = 0;
    // Gives -1 when absent, which the group destructor uses to tell whether the group is still
    // listed.
    for (const ozmMeshGroup* g = head; g; g = g->next, ++index)
        if (g == group)
            return index;
    return -1;
}

ozmMeshGroup* ozmMeshGroupList::At(int index) const
{
    if (index < 0)
        return nullptr;
    ozmMeshGroup* group = head;
    for (int i = 0; group && i < index; ++i)
        group = group->next;
    return group;
}

// A mesh group: the reference-counted list of meshes that a frame shows as one visual.
//
// A frame keeps any number of groups and shows the selected one. The group holds every member
// as many times as the group itself is held: Append raises a new member to the group's count,
// AddRef passes on to every member and Release releases each once. A member held only by the
// group leaves with it; one still held elsewhere survives with its frame cleared. A destroyed
// group leaves its frame's group list.
#pragma once

#include "engine/core/ozmlinklist.h"
#include "engine/core/ozmobject.h"
#include "engine/core/ozmscenemesh.h"

#include <cstdint>

class ozmFrame;

// The group's members; a member leaving with the flag set is released once.
class ozmMeshList : public ozmLinkList<ozmSceneMesh> {
public:
    ~ozmMeshList() override { Clear(); }
    void DeleteElement(ozmSceneMesh* mesh, bool flag) override;
};

class ozmMeshGroup : public ozmObject {
public:
    ozmMeshGroup() = default;
    ~ozmMeshGroup() override;

    int AddRef(int n) override;
    int Release(bool destroy) override;

    // Links mesh (which belongs to no group) at the end and raises it to the group's count.
    // Returns the mesh's new count.
    int Append(ozmSceneMesh* mesh);
    // Unlinks mesh without releasing it; false when it is not a member.
    bool Detach(ozmSceneMesh* mesh);
    bool Contains(const ozmSceneMesh* mesh) const;
    ozmSceneMesh* GetMesh(int index) const;
    int GetCount() const { return meshes.count; }

    void SetFrame(ozmFrame* owner, bool applyToMembers);
    void InvalidateAll();
    // A new group (count 1) for owner (null: this group's frame) with a clone of every member.
    ozmMeshGroup* Clone(uint32_t flags, ozmFrame* owner) const;

    ozmMeshList meshes;
    ozmMeshGroup* prev = nullptr; // links in the frame's group list
    ozmMeshGroup* next = nullptr;
    uint32_t lastQueuedMs = 0; // the frame timer's milliseconds when the group was last queued
    ozmFrame* frame = nullptr;
    uint32_t words[2] = {}; // copied by Clone
};

// A frame's groups; a group leaving with the flag set is released once.
class ozmMeshGroupList : public ozmLinkList<ozmMeshGroup> {
public:
    ~ozmMeshGroupList() override { Clear(); }
    void DeleteElement(ozmMeshGroup* group, bool flag) override;
    int IndexOf(const ozmMeshGroup* group) const;
    ozmMeshGroup* At(int index) const;
};

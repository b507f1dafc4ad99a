/*
 * Checks two things about material groups. First, a group makes its single default material entry
 * only while empty, and the entry's material reference count follows the group's own count until
 * the last group reference drops the entries. Second, copying an entry shares its material and
 * adds a reference instead of duplicating it. A report watcher confirms that no reference-count
 * complaint is raised at teardown.
 */
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/material/ozmmaterialgroup.h"

#include "testsupport/reportwatcher.h"

#include <gtest/gtest.h>

namespace {

// The group is held twice, and the default material's count matches at 2. A mesh's AddRef raises
// it to 3. Each group Release drops one material reference too: 3 to 2, then the last release
// frees the entries and leaves the mesh's 1.
TEST(MaterialGroup, DefaultEntryFollowsTheGroupsCount)
{
    zmtest::ReportWatcher watcher;
    auto* group = new ozmMaterialGroup;
    group->AddRef(1); // held twice
    ASSERT_TRUE(group->CreateDefault());
    EXPECT_FALSE(group->CreateDefault()) << "only an empty group gets the default";
    ozmMaterial* m = group->entries[0]->material;
    EXPECT_EQ(group->entries[0]->id, 0);
    EXPECT_EQ(m->diffuse[0], 0.5f);
    EXPECT_EQ(m->specular[2], 1.0f);
    EXPECT_EQ(m->refCount, 2);
    m->AddRef(1); // a mesh keeps it
    EXPECT_EQ(group->Release(true), 1);
    EXPECT_EQ(m->refCount, 2);
    EXPECT_EQ(group->Release(true), 0); // the entries go with the last reference
    EXPECT_EQ(m->refCount, 1);
    m->Release(true);
    EXPECT_EQ(watcher.Count("Reference count not null"), 0);
}

// Both entries are stack objects with delete checks off. CopyTo copies id 7 and the pointer and
// raises the material's count to 2, so the material needs one Release per entry.
TEST(MaterialGroup, CopiedEntriesShareTheMaterial)
{
    ozmMaterialGroupEntry a, b;
    a.checkOnDelete = b.checkOnDelete = 0;
    a.id = 7;
    a.material = new ozmWinMaterial;
    a.CopyTo(b);
    EXPECT_EQ(b.id, 7);
    EXPECT_EQ(b.material, a.material);
    EXPECT_EQ(a.material->refCount, 2);
    b.material->Release(true);
    a.material->Release(true);
}

} // namespace

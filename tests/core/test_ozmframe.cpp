// Frames: hierarchy and reference counts, look-ups, walks, mesh groups, animation control,
// the per-frame update, copies and camera frames.
#include "scenetestsupport.h"

#include "engine/core/ozmanimset.h"
#include "engine/core/ozmregistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using zmtest::MakeFrame;
using zmtest::MatrixNear;
using zmtest::TestMesh;

namespace {

// Gives the frame one track with a single position, rotation and scale key at time 0, and
// selects it.
void GiveKeys(ozmFrame* frame, ozmVector3 position, ozmQuat rotation, ozmVector3 scale)
{
    // Nothing here deletes the set or the track; once SetAnimSet takes the set, the tests only
    // ever release the frame.
    auto* set = new ozmAnimSet;
    // This is the set's first track, so it is track 0, the one that SetAnimation selects below.
    ozmAnimTrack* track = set->AddTrack(nullptr);
    float xyz[3] = {position.x, position.y, position.z};
    track->AddPositionKey(0.0f, xyz, true);
    track->AddRotationKey(0.0f, &rotation, true);
    track->scaleKeys.Insert(ozmScaleKey(0.0f, scale));
    frame->SetAnimSet(set);
    // Track 0 is selected so that the update tests read their world matrices from these time-0
    // keys.
    frame->SetAnimation(0, false, false, true);
}

// The matrix is stored as 16 floats, row by row, and the fourth column is dropped. The tests read
// row 3 as the origin and rows 0 to 2 as the x, y and z axes; for example, the translation by (0,
// 5, 0) built in the chain test is expected to show up in row 3.
ozmVector3 Row(const ozmMatrix& m, int r)
{
    return {m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]};
}

// The tolerance is there because the matrices are built from a sqrt(0.5) quaternion and from
// products down a chain, so the results are not exact.
void ExpectVec(const ozmVector3& v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-4f) << what;
    EXPECT_NEAR(v.y, y, 1e-4f) << what;
    EXPECT_NEAR(v.z, z, 1e-4f) << what;
}

// A top frame with three children a, b, c.
struct Family {
    // Each MakeFrame frame starts with one reference, and the AddChild order sets the child chain
    // to a, b, c.
    Family()
    {
        top = MakeFrame("top");
        a = MakeFrame("a");
        b = MakeFrame("b");
        c = MakeFrame("c");
        top->AddChild(a);
        top->AddChild(b);
        top->AddChild(c);
    }
    // Only top is released. The removal tests' registry counts show that releasing a frame also
    // frees its subtree, so a, b and c go with it.
    ~Family()
    {
        if (top)
            top->Release(true);
    }
    ozmFrame* top;
    ozmFrame* a;
    ozmFrame* b;
    ozmFrame* c;
};

// Names come from the firstChild and nextSibling chain, so the vector shows the order the frame
// keeps its children in.
std::vector<std::string> ChildNames(const ozmFrame* frame)
{
    std::vector<std::string> names;
    for (const ozmFrame* c = frame->firstChild; c; c = c->nextSibling)
        names.emplace_back(c->GetName());
    return names;
}

} // namespace

// A child's reference count follows its parent's: it is set to the parent's count on AddChild and
// moves with the parent on AddRef and Release.
TEST(ozmFrameHierarchy, ChildCountsFollowTheParent)
{
    ozmFrame* top = MakeFrame("top");
    // One reference from MakeFrame plus two more gives a count of 3.
    top->AddRef(2); // held three times
    ozmFrame* child = MakeFrame("child");
    ASSERT_TRUE(top->AddChild(child));
    EXPECT_EQ(child->refCount, 3);
    ozmFrame* grandchild = MakeFrame("grandchild");
    ASSERT_TRUE(child->AddChild(grandchild));
    EXPECT_EQ(grandchild->refCount, 3);

    // AddRef on a parent raises every frame below it by the same amount, so child and grandchild
    // go from 3 to 4.
    top->AddRef(1);
    EXPECT_EQ(child->refCount, 4);
    EXPECT_EQ(grandchild->refCount, 4);
    // Each Release also lowers every descendant, so 4 minus 3 leaves 1 for both top and
    // grandchild, and the last Release below frees the whole tree.
    for (int i = 0; i < 3; ++i)
        top->Release(true);
    EXPECT_EQ(top->refCount, 1);
    EXPECT_EQ(grandchild->refCount, 1);
    top->Release(true);
}

// AddChild refuses a frame that is the target itself or one of its ancestors, and refuses null.
// After a refusal, every parent link, child list and count must be the same as before.
TEST(ozmFrameHierarchy, AddChildRefusesCyclesAndChangesNothing)
{
    Family f;
    ozmFrame* deep = MakeFrame("deep");
    f.a->AddChild(deep);
    // deep sits under a, which sits under top, so adding itself, its parent or its grandparent
    // would each make a cycle.
    EXPECT_FALSE(deep->AddChild(deep));
    EXPECT_FALSE(deep->AddChild(f.a));
    EXPECT_FALSE(deep->AddChild(f.top));
    EXPECT_FALSE(f.a->AddChild(nullptr));
    EXPECT_EQ(deep->parent, f.a);
    EXPECT_EQ(f.a->parent, f.top);
    EXPECT_EQ(f.top->parent, nullptr);
    EXPECT_EQ(deep->firstChild, nullptr);
    EXPECT_EQ(deep->refCount, 1);
    EXPECT_EQ(f.a->refCount, 1);
    EXPECT_EQ(ChildNames(f.top), (std::vector<std::string>{"a", "b", "c"}));
}

// When a child moves, its count is set to the new parent's count (here 5), not to 1 plus 5.
TEST(ozmFrameHierarchy, MovingAChildKeepsItsCountEqualToTheNewParent)
{
    Family f;
    ozmFrame* other = MakeFrame("other");
    // One reference from creation plus four gives a count of 5, which b takes on when it moves.
    other->AddRef(4); // count 5
    ASSERT_TRUE(other->AddChild(f.b));
    EXPECT_EQ(f.b->parent, other);
    EXPECT_EQ(f.b->refCount, 5);
    EXPECT_EQ(ChildNames(f.top), (std::vector<std::string>{"a", "c"}));
    // The four releases take other from 5 to 1, and b follows it down to 1.
    for (int i = 0; i < 4; ++i)
        other->Release(true);
    EXPECT_EQ(f.b->refCount, 1);
    other->Release(true);
}

// Removing with adoption appends the removed frame's children, in their order, to the end of the
// parent's list, and frees only the removed frame.
TEST(ozmFrameHierarchy, RemoveChildAdoptsGrandchildrenInOrder)
{
    Family f;
    ozmFrame* g1 = MakeFrame("g1");
    ozmFrame* g2 = MakeFrame("g2");
    f.a->AddChild(g1);
    f.a->AddChild(g2);
    // The registry count is read after all the frames exist, so the difference afterwards counts
    // exactly the frames that were freed.
    int frames = ozmRegistry::Count(OZM_REGISTRY_FRAME);

    // RemoveChild works only on direct children; g1 is a grandchild, so the call fails and changes
    // nothing.
    EXPECT_FALSE(f.top->RemoveChild(g1, true)) << "not a direct child";
    ASSERT_TRUE(f.top->RemoveChild(f.a, true));
    EXPECT_EQ(ChildNames(f.top), (std::vector<std::string>{"b", "c", "g1", "g2"}));
    EXPECT_EQ(g1->parent, f.top);
    EXPECT_EQ(g1->refCount, 1);
    EXPECT_EQ(ozmRegistry::Count(OZM_REGISTRY_FRAME), frames - 1) << "the removed frame was freed";
}

// Without adoption the whole subtree goes: a and its child g1, which is two frames.
TEST(ozmFrameHierarchy, RemoveChildWithoutAdoptionFreesTheSubtree)
{
    Family f;
    f.a->AddChild(MakeFrame("g1"));
    int frames = ozmRegistry::Count(OZM_REGISTRY_FRAME);
    ASSERT_TRUE(f.top->RemoveChild(f.a, false));
    EXPECT_EQ(ozmRegistry::Count(OZM_REGISTRY_FRAME), frames - 2);
    EXPECT_EQ(f.top->FindByName("g1"), nullptr);
}

// SetParent refuses the frame itself and any frame below it, because either would make a cycle.
TEST(ozmFrameHierarchy, SetParentMovesAndRefusesFramesBelow)
{
    Family f;
    ozmFrame* deep = MakeFrame("deep");
    f.a->AddChild(deep);
    EXPECT_FALSE(f.a->SetParent(deep, true));
    EXPECT_FALSE(f.a->SetParent(f.a, true));
    // Moving deep under c keeps its count at 1, because c's own count is 1.
    ASSERT_TRUE(deep->SetParent(f.c, true));
    EXPECT_EQ(deep->parent, f.c);
    EXPECT_EQ(f.a->firstChild, nullptr);
    EXPECT_EQ(deep->refCount, 1);

    // Detached with no new parent, the frame is the caller's with one reference.
    ASSERT_TRUE(deep->SetParent(nullptr, true));
    // With no new parent the frame is detached, and c's child list is left empty.
    EXPECT_EQ(deep->parent, nullptr);
    EXPECT_EQ(f.c->firstChild, nullptr);
    EXPECT_EQ(deep->refCount, 1);
    deep->Release(true);
}

// Without relinking, AddSibling works on the bare nextSibling chain and needs no parent. It
// refuses null, a frame already in the chain, and a frame whose own chain would loop back.
TEST(ozmFrameHierarchy, AddSiblingWithoutRelinkAppendsAtTheEndOfTheChain)
{
    ozmFrame* first = MakeFrame("first");
    ozmFrame* second = MakeFrame("second");
    ozmFrame* third = MakeFrame("third");
    ASSERT_TRUE(first->AddSibling(second, false));
    ASSERT_TRUE(first->AddSibling(third, false));
    EXPECT_EQ(first->nextSibling, second);
    EXPECT_EQ(second->nextSibling, third) << "the existing chain is kept";
    EXPECT_FALSE(first->AddSibling(second, false)) << "already in the chain";
    EXPECT_FALSE(third->AddSibling(first, false)) << "would close a loop";
    EXPECT_FALSE(first->AddSibling(nullptr, false));
    // The chain is cut by hand before the loop, which releases each frame separately.
    first->nextSibling = second->nextSibling = nullptr;
    for (ozmFrame* f : {first, second, third})
        f->Release(true);
}

// With relinking, the new sibling joins the end of the parent's child list. A frame with no
// parent, or an ancestor offered as a sibling, is refused.
TEST(ozmFrameHierarchy, AddSiblingWithRelinkAddsToTheParent)
{
    Family f;
    ozmFrame* lone = MakeFrame("lone");
    EXPECT_FALSE(lone->AddSibling(f.a, true)) << "no parent";
    EXPECT_FALSE(f.a->AddSibling(f.top, true)) << "an ancestor";
    ASSERT_TRUE(f.a->AddSibling(lone, true));
    // Index 3 is the slot after a, b and c.
    EXPECT_EQ(f.top->GetChild(3), lone);
    EXPECT_EQ(f.a->GetLastSibling(), lone);
    // top has no siblings, so the last one in its chain is top itself.
    EXPECT_EQ(f.top->GetLastSibling(), f.top);
}

// FindByName compares names exactly, case-sensitively. It searches the frame, its subtree and the
// siblings after it, but not the siblings before it; a null name gives null.
TEST(ozmFrameHierarchy, LookupsByNameAndBones)
{
    Family f;
    ozmFrame* rootBone = MakeFrame("Bone_root");
    ozmFrame* boneA = MakeFrame("Bone_a");
    ozmFrame* hand = MakeFrame("hand");
    f.b->AddChild(rootBone);
    rootBone->AddChild(boneA);
    boneA->AddChild(hand);

    EXPECT_EQ(f.top->FindByName("hand"), hand);
    EXPECT_EQ(f.top->FindByName("Hand"), nullptr) << "case-sensitive";
    EXPECT_EQ(f.top->FindByName(nullptr), nullptr);
    EXPECT_EQ(f.a->FindByName("c"), f.c) << "following siblings are searched too";
    EXPECT_EQ(f.c->FindByName("a"), nullptr) << "earlier siblings are not";
    // From hand, the search goes up through Bone_a to Bone_root, whose parent b is not a bone, so
    // Bone_root is the root bone. top has no bone above or at it, so it gets null.
    EXPECT_EQ(hand->GetRootBone(), rootBone);
    EXPECT_EQ(f.top->GetRootBone(), nullptr);
    EXPECT_EQ(hand->GetRoot(), f.top);

    struct Case {
        const char* name;
        bool bone;
    };
    // The cases agree with a case-sensitive test for the "Bone" prefix: "Bone" and "Bone_base"
    // pass, while "Bon" and lowercase "bone" fail.
    for (Case c : {Case{"Bon", false}, Case{"Bone", true}, Case{"Bone_base", true}, Case{"bone", false},
                   Case{"", false}}) {
        hand->SetName(c.name);
        EXPECT_EQ(hand->IsBone(), c.bone) << c.name;
    }
}

// This test builds 10000 children under top and a chain 2000 frames deep under child 5000. It then
// runs the name search, the update, the walk and the clone on a very wide tree and a very deep
// one.
TEST(ozmFrameHierarchy, FindByNameOnWideAndDeepTrees)
{
    ozmFrame* top = MakeFrame("top");
    char name[32];
    for (int i = 0; i < 10000; ++i) {
        std::snprintf(name, sizeof name, "w%d", i);
        top->AddChild(MakeFrame(name));
    }
    ozmFrame* deep = top->GetChild(5000);
    for (int i = 0; i < 2000; ++i) {
        std::snprintf(name, sizeof name, "d%d", i);
        ozmFrame* next = MakeFrame(name);
        deep->AddChild(next);
        deep = next;
    }
    EXPECT_EQ(top->FindByName("w9999"), top->GetChild(9999));
    EXPECT_EQ(top->FindByName("d1999"), deep);
    EXPECT_EQ(top->FindByName("missing"), nullptr);
    ozmMatrix identity;
    EXPECT_TRUE(top->Update(&identity));
    int visited = 0;
    top->ForEachFrame(
        [](ozmFrame*, void* arg) -> uint32_t {
            ++*static_cast<int*>(arg);
            return 0;
        },
        &visited, false, true);
    // The count is top plus 10000 wide children plus 2000 chained frames, which is 12001.
    EXPECT_EQ(visited, 12001);

    int frames = ozmRegistry::Count(OZM_REGISTRY_FRAME);
    ozmFrame* copy = top->CloneTree(nullptr, 0, false, true);
    // The clone copies every frame, adding 12001 to the registry.
    EXPECT_EQ(ozmRegistry::Count(OZM_REGISTRY_FRAME), frames + 12001);
    EXPECT_NE(copy->FindByName("d1999"), nullptr);
    copy->Release(true);
    top->Release(true);
    // frames was read while top's tree existed, so after both trees are released the registry is
    // 12001 below that reading.
    EXPECT_EQ(ozmRegistry::Count(OZM_REGISTRY_FRAME), frames - 12001);
}

// ForEachFrame visits a frame before its children. A callback result of 0 continues the walk,
// 0xFFFFFFFF skips that frame's children, and any other value stops the walk and is returned.
TEST(ozmFrameWalks, ForEachFrameSkipsAndStops)
{
    Family f;
    f.a->AddChild(MakeFrame("a1"));
    f.b->AddChild(MakeFrame("b1"));
    struct Log {
        std::vector<std::string> seen;
    } log;
    auto visit = [](ozmFrame* frame, void* arg) -> uint32_t {
        static_cast<Log*>(arg)->seen.emplace_back(frame->GetName());
        if (frame->HasName("a"))
            return 0xFFFFFFFFu; // skip a's children
        if (frame->HasName("b1"))
            return 7;
        return 0;
    };
    // top, then a, whose child a1 is skipped, then b and b1. b1 returns 7, which stops the walk
    // before c.
    EXPECT_EQ(f.top->ForEachFrame(visit, &log, false, true), 7u);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"top", "a", "b", "b1"}));

    log.seen.clear();
    // With the last argument false, a walk started at a does not go on to its following siblings b
    // and c.
    EXPECT_EQ(f.a->ForEachFrame(visit, &log, false, false), 0u);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"a"}));
}

// AddMesh creates group 0 when there is none. It takes over the creator's reference, points the
// mesh back at the frame and sets meshesChanged. It refuses null and a mesh already in the frame;
// adding the mesh to another frame moves it there.
TEST(ozmFrameMeshes, AddMeshMakesGroupZeroAndMovesMeshes)
{
    Family f;
    auto* mesh = new TestMesh;
    ASSERT_TRUE(f.a->AddMesh(mesh));
    EXPECT_EQ(mesh->refCount, 1) << "the creator's reference became the group's";
    EXPECT_EQ(f.a->meshGroups.count, 1);
    EXPECT_EQ(f.a->GetMesh(0), mesh);
    EXPECT_EQ(mesh->frame, f.a);
    EXPECT_TRUE(f.a->meshesChanged);
    EXPECT_FALSE(f.a->AddMesh(mesh)) << "already there";
    EXPECT_FALSE(f.a->AddMesh(nullptr));

    // The move takes the mesh out of a's group, so index 0 there now gives null.
    ASSERT_TRUE(f.b->AddMesh(mesh));
    EXPECT_EQ(f.a->GetMesh(0), nullptr);
    EXPECT_EQ(f.b->GetMesh(0), mesh);
    EXPECT_EQ(mesh->frame, f.b);
}

// With create set, a group can be made only at index equal to the current count: 0 when empty,
// then 1. Index 0 without create fails on an empty frame.
TEST(ozmFrameMeshes, SelectMeshGroupBounds)
{
    Family f;
    EXPECT_FALSE(f.a->SelectMeshGroup(-1, true));
    EXPECT_FALSE(f.a->SelectMeshGroup(0, false));
    EXPECT_FALSE(f.a->SelectMeshGroup(1, true));
    EXPECT_TRUE(f.a->SelectMeshGroup(0, true));
    EXPECT_TRUE(f.a->SelectMeshGroup(1, true));
    EXPECT_EQ(f.a->meshGroups.count, 2);
    EXPECT_EQ(f.a->currentGroupIndex, 1);
    EXPECT_EQ(f.a->currentGroup, f.a->meshGroups.At(1));
}

// When a group is removed, the current index is kept pointing at the same group, or at the one
// before it. The check below confirms that the index and the pointer still agree.
TEST(ozmFrameMeshes, RemovingGroupsKeepsTheCurrentIndexConsistent)
{
    Family f;
    for (int i = 0; i < 3; ++i)
        f.a->SelectMeshGroup(i, true);
    ozmMeshGroup* g0 = f.a->meshGroups.At(0);
    ozmMeshGroup* g1 = f.a->meshGroups.At(1);
    ozmMeshGroup* g2 = f.a->meshGroups.At(2);

    ASSERT_TRUE(f.a->RemoveMeshGroup(g0, true)); // before the current one
    EXPECT_EQ(f.a->currentGroup, g2);
    EXPECT_EQ(f.a->currentGroupIndex, 1);
    EXPECT_EQ(f.a->meshGroups.At(f.a->currentGroupIndex), f.a->currentGroup);

    ASSERT_TRUE(f.a->RemoveMeshGroup(g2, true)); // the current one: the one before it
    EXPECT_EQ(f.a->currentGroup, g1);
    EXPECT_EQ(f.a->currentGroupIndex, 0);

    // There is no group before the first one, so current becomes null and the index falls to 0. A
    // second removal of the same group fails.
    ASSERT_TRUE(f.a->RemoveMeshGroup(g1, true)); // the first: none
    EXPECT_EQ(f.a->currentGroup, nullptr);
    EXPECT_EQ(f.a->currentGroupIndex, 0);
    EXPECT_FALSE(f.a->RemoveMeshGroup(g1, true));
}

// Removing a mesh by index or by pointer frees it. When a group's last mesh goes, the group goes
// too and there is no current group.
TEST(ozmFrameMeshes, RemovingTheLastMeshRemovesItsGroup)
{
    Family f;
    int deaths = 0;
    // The second argument is a counter that each TestMesh raises when it is destroyed.
    auto* m1 = new TestMesh({}, &deaths);
    auto* m2 = new TestMesh({}, &deaths);
    f.a->AddMesh(m1);
    f.a->AddMesh(m2);
    EXPECT_TRUE(f.a->RemoveMeshAt(0, true));
    EXPECT_EQ(deaths, 1);
    // Only one mesh is left, so index 3 is out of range and the call fails.
    EXPECT_FALSE(f.a->RemoveMeshAt(3, true));
    EXPECT_TRUE(f.a->RemoveMesh(m2, true));
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(f.a->meshGroups.count, 0);
    EXPECT_EQ(f.a->currentGroup, nullptr);
}

// Each of the two children gets two meshes in group 0 and one in group 1, six meshes in all. Every
// mesh and frame must be freed exactly once, on the last release.
TEST(ozmFrameMeshes, ReleasingATreeFreesEveryFrameGroupAndMeshOnce)
{
    int deaths = 0;
    ozmFrame* top = MakeFrame("top");
    top->AddRef(1); // held twice
    for (const char* name : {"a", "b"}) {
        ozmFrame* child = MakeFrame(name);
        top->AddChild(child);
        for (int i = 0; i < 2; ++i) {
            auto* mesh = new TestMesh({}, &deaths);
            child->AddMesh(mesh);
        }
        child->SelectMeshGroup(1, true);
        auto* mesh = new TestMesh({}, &deaths);
        child->AddMesh(mesh);
    }
    // A mesh's count follows its frame's count, which follows top's count of 2.
    EXPECT_EQ(top->GetChild(0)->GetMesh(0)->refCount, 2);
    int frames = ozmRegistry::Count(OZM_REGISTRY_FRAME);
    top->Release(true);
    // The first release only drops the counts from 2 to 1, so nothing is destroyed.
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(ozmRegistry::Count(OZM_REGISTRY_FRAME), frames);
    top->Release(true);
    EXPECT_EQ(deaths, 6);
    // The last release destroys all six meshes and three frames: top, a and b.
    EXPECT_EQ(ozmRegistry::Count(OZM_REGISTRY_FRAME), frames - 3);
}

// The materials {1, 2, 1, 1} merge into one mesh per material, so two meshes remain and the two
// that were absorbed are destroyed.
TEST(ozmFrameMeshes, MergeByMaterialAppendsAndWelds)
{
    int deaths = 0; // outlives the family, whose meshes count into it when it is released
    Family f;
    int materials[] = {1, 2, 1, 1};
    std::vector<TestMesh*> meshes;
    for (int m : materials) {
        auto* mesh = new TestMesh({float(m), 0, 0}, &deaths);
        mesh->material = m;
        f.a->AddMesh(mesh);
        meshes.push_back(mesh);
    }
    ASSERT_TRUE(f.a->MergeMeshesByMaterial());
    EXPECT_EQ(f.a->currentGroup->GetCount(), 2);
    EXPECT_EQ(deaths, 2);
    // Each TestMesh starts with 3 floats, so merging meshes 0, 2 and 3 into mesh 0 gives 9.
    EXPECT_EQ(meshes[0]->positions.size(), 9u);
    EXPECT_EQ(meshes[0]->welded, 1);
    EXPECT_EQ(meshes[1]->welded, 1);
}

// Removing bones without adoption strips skinning from each mesh bound to a removed bone,
// including Bone_arm, which sits below the removed Bone_root. A mesh bound to a bone outside the
// removed subtree keeps its skin.
TEST(ozmFrameMeshes, RemovingABoneStripsTheSkinsThatUseItOrABoneBelow)
{
    Family f;
    ozmFrame* boneRoot = MakeFrame("Bone_root");
    ozmFrame* boneArm = MakeFrame("Bone_arm");
    ozmFrame* other = MakeFrame("Bone_other");
    f.a->AddChild(boneRoot);
    boneRoot->AddChild(boneArm);
    f.a->AddChild(other);

    auto* usesArm = new TestMesh;
    usesArm->skinned = true;
    usesArm->bones = {boneArm};
    auto* usesOther = new TestMesh;
    usesOther->skinned = true;
    usesOther->bones = {other};
    f.c->AddMesh(usesArm);
    f.b->AddMesh(usesOther);

    ASSERT_TRUE(f.a->RemoveChild(boneRoot, false));
    EXPECT_FALSE(usesArm->HasSkinning());
    EXPECT_TRUE(usesOther->HasSkinning());
}

// World matrices act on row vectors: each frame's local scale, rotation and translation, then its
// parent's world matrix. Here the quarter turn sends b's x axis to -y. So b's x axis is 2 times
// (0, -1, 0), and its y axis is 3 along x times a's scale of 2, which is (6, 0, 0). b's origin is
// (0, 1, 0) times 2 plus a's (10, 5, 0), giving (10, 7, 0). c's origin is 4 times b's x axis plus
// b's origin, giving (10, -1, 0).
TEST(ozmFrameUpdate, ThreeLevelChainWithScaleMatchesHandValues)
{
    ozmFrame* a = MakeFrame("a");
    ozmFrame* b = MakeFrame("b");
    ozmFrame* c = MakeFrame("c");
    a->AddChild(b);
    b->AddChild(c);
    float h = std::sqrt(0.5f);
    GiveKeys(a, {10, 0, 0}, ozmQuat(), {2, 2, 2});
    GiveKeys(b, {0, 1, 0}, ozmQuat(0, 0, h, h), {1, 3, 1}); // a quarter turn about z
    GiveKeys(c, {4, 0, 0}, ozmQuat(), {0.5f, 0.5f, 0.5f});

    ozmMatrix placement;
    placement.MakeTranslation({0, 5, 0});
    ASSERT_TRUE(a->Update(&placement));

    ExpectVec(Row(a->worldMatrix, 3), 10, 5, 0, "a origin");
    ExpectVec(Row(b->worldMatrix, 3), 10, 7, 0, "b origin");
    ExpectVec(Row(b->worldMatrix, 0), 0, -2, 0, "b x axis");
    ExpectVec(Row(b->worldMatrix, 1), 6, 0, 0, "b y axis");
    ExpectVec(Row(c->worldMatrix, 3), 10, -1, 0, "c origin");
    ExpectVec(Row(c->worldMatrix, 0), 0, -1, 0, "c x axis");
    ExpectVec(Row(c->worldMatrix, 1), 3, 0, 0, "c y axis");
    ExpectVec(Row(c->worldMatrix, 2), 0, 0, 1, "c z axis");
    float point[3] = {2, 0, 0};
    // In c's frame, the point (2, 0, 0) is 2 times (0, -1, 0) plus (10, -1, 0), which gives (10,
    // -3, 0).
    c->TransformToWorld(point);
    ExpectVec({point[0], point[1], point[2]}, 10, -3, 0, "a point of c in the world");

    // World scale is the per-axis product down the chain.
    ExpectVec(a->worldScale, 2, 2, 2, "a scale");
    ExpectVec(b->worldScale, 2, 6, 2, "b scale");
    ExpectVec(c->worldScale, 1, 3, 1, "c scale");

    // The skin matrix is the bind-pose inverse times the world matrix.
    b->bindPoseInverse.MakeTranslation({1, 0, 0});
    ASSERT_TRUE(a->Update(&placement));
    ozmMatrix expected;
    expected.SetProduct(b->bindPoseInverse, b->worldMatrix);
    EXPECT_TRUE(MatrixNear(b->skinMatrix, expected));
    a->Release(true);
}

// The mirror flag negates the x axis, turning the key (1, 2, 3) into an origin of (-1, 2, 3). The
// post-transform's translation of (0, 0, 10) then gives (-1, 2, 13).
TEST(ozmFrameUpdate, MirrorAndMatrixPairs)
{
    ozmFrame* a = MakeFrame("a");
    GiveKeys(a, {1, 2, 3}, ozmQuat(), {1, 1, 1});
    a->SetFlags(OZM_FRAME_MIRRORED);
    a->postTransform = new ozmMatrixPair;
    a->postTransform->transform.MakeTranslation({0, 0, 10});
    ASSERT_TRUE(a->Update(nullptr));
    ExpectVec(Row(a->worldMatrix, 0), -1, 0, 0, "mirrored x");
    ExpectVec(Row(a->worldMatrix, 3), -1, 2, 13, "mirrored, then moved");

    // A held clock skips the pairs for that one update.
    a->SetFlags(OZM_FRAME_HOLD_TIME);
    ASSERT_TRUE(a->Update(nullptr));
    // SetFlags replaces the earlier flag, so the mirror is gone as well, and the origin is back at
    // the plain key (1, 2, 3).
    ExpectVec(Row(a->worldMatrix, 3), 1, 2, 3, "pairs skipped");
    a->Release(true);
}

// Freezing the tree keeps the world matrices that the frames already had; these were never
// updated, so they are identity. It flags the child as frozen by its parent, but the mesh is still
// queued. Enabling animation again lets the next update compute the child's origin as (1, 0, 0)
// plus (0, 1, 0).
TEST(ozmFrameUpdate, FrozenFrameKeepsItsMatricesButStillQueuesAndRecurses)
{
    ozmFrame* a = MakeFrame("a");
    ozmFrame* child = MakeFrame("child");
    a->AddChild(child);
    GiveKeys(a, {1, 0, 0}, ozmQuat(), {1, 1, 1});
    GiveKeys(child, {0, 1, 0}, ozmQuat(), {1, 1, 1});
    auto* mesh = new TestMesh;
    a->AddMesh(mesh);

    a->EnableAnimation(false, true);
    EXPECT_EQ(a->flagWord & OZM_FRAME_FREEZE_TREE, OZM_FRAME_FREEZE_TREE);
    ASSERT_TRUE(a->Update(nullptr));
    EXPECT_TRUE(a->worldMatrix.IsIdentity());
    EXPECT_TRUE(child->worldMatrix.IsIdentity()) << "frozen with its parent";
    EXPECT_TRUE(child->flagWord & OZM_FRAME_FROZEN_BY_PARENT);
    EXPECT_EQ(mesh->queued, 1);

    a->EnableAnimation(true, false);
    ASSERT_TRUE(a->Update(nullptr));
    ExpectVec(Row(child->worldMatrix, 3), 1, 1, 0, "thawed");
    a->Release(true);
}

// Hiding the tree flags each child as hidden by its parent, and the mesh is queued with the hidden
// bit. SetVisible with its second argument true clears both bits on a.
TEST(ozmFrameUpdate, QueueingFollowsVisibilityAndStopsAtAFailure)
{
    Family f;
    auto* ma = new TestMesh;
    auto* mb = new TestMesh;
    f.a->AddMesh(ma);
    f.b->AddMesh(mb);

    f.top->SetFlags(OZM_FRAME_HIDE_TREE);
    ASSERT_TRUE(f.top->Update(nullptr));
    EXPECT_TRUE(f.a->flagWord & OZM_FRAME_HIDDEN_BY_PARENT);
    EXPECT_TRUE(ma->lastFlags & OZM_FRAME_HIDDEN) << "the mesh sees the hidden word";

    f.top->SetVisible(true, true);
    EXPECT_EQ(f.a->flagWord & (OZM_FRAME_HIDDEN | OZM_FRAME_HIDDEN_BY_PARENT), 0u);
    // The counter is reset so that only the SetFlags calls below can raise it.
    ma->needsPrepare = 0;
    f.a->SetFlags(OZM_FRAME_CASTS_SHADOW);
    EXPECT_EQ(ma->needsPrepare, 0);
    f.a->SetFlags(OZM_FRAME_WIREFRAME);
    EXPECT_EQ(ma->needsPrepare, 1) << "a bucket bit marks the meshes for preparation";
    // Clearing the flags drops the wireframe bit before the failing update.
    f.a->SetFlags(0);
    ma->failQueue = true;
    EXPECT_FALSE(f.top->Update(nullptr));
    // A failed queue makes Update return false and stop, so mb keeps the single queue it got in
    // the first update.
    EXPECT_EQ(mb->queued, 1) << "b was not reached in the failing update";

    // Pose evaluation queues nothing.
    ma->failQueue = false;
    // The pose flag is set directly on the word; Update queues no mesh while it is set and clears
    // it when it finishes.
    f.top->flagWord |= OZM_FRAME_EVALUATING_POSE;
    int before = ma->queued;
    ASSERT_TRUE(f.top->Update(nullptr));
    EXPECT_EQ(ma->queued, before);
    EXPECT_EQ(f.top->flagWord & OZM_FRAME_EVALUATING_POSE, 0u) << "cleared at the end";
}

// A skin bone ignores its parent's matrix while the time is 0. Once the parent's time is set to 1,
// the parent's translation of (5, 0, 0) is added to the bone's (0, 1, 0).
TEST(ozmFrameUpdate, SkinBoneAtTimeZeroIgnoresItsParent)
{
    ozmFrame* a = MakeFrame("a");
    ozmFrame* bone = MakeFrame("Bone");
    a->AddChild(bone);
    GiveKeys(a, {5, 0, 0}, ozmQuat(), {1, 1, 1});
    GiveKeys(bone, {0, 1, 0}, ozmQuat(), {1, 1, 1});
    bone->skinBone = true;
    ASSERT_TRUE(a->Update(nullptr));
    ExpectVec(Row(bone->worldMatrix, 3), 0, 1, 0, "time 0: parent ignored");
    a->time = 1.0f;
    ASSERT_TRUE(a->Update(nullptr));
    ExpectVec(Row(bone->worldMatrix, 3), 5, 1, 0, "time 1: parent applied");
    a->Release(true);
}

// SetTime sets only a. b plays its own clip and keeps 7, and c, which comes after b, takes b's
// time rather than a's.
TEST(ozmFrameAnimation, SetTimeHandsOnTheTimeOfTheSiblingBefore)
{
    Family f;
    f.b->flagWord |= OZM_FRAME_PLAYS;
    f.b->time = 7.0f;
    f.a->SetTime(3.0f);
    EXPECT_EQ(f.a->time, 3.0f);
    EXPECT_EQ(f.b->time, 7.0f);
    EXPECT_EQ(f.c->time, 7.0f);
}

// PlayAnimation selects the clip's track and sets the time to the range start, 4. Children without
// their own playing clip follow: a takes track 1 and time 4, b keeps its own clip, and c, which
// has no set, gets no track. A blend duration above 0 starts blending in the children.
TEST(ozmFrameAnimation, PlayAnimationStartsTheClipAndTheChildrenFollow)
{
    Family f;
    for (ozmFrame* frame : {f.top, f.a, f.b}) {
        auto* set = new ozmAnimSet;
        set->AddTrack(nullptr);
        set->AddTrack(nullptr);
        frame->SetAnimSet(set);
    }
    f.b->flagWord |= OZM_FRAME_PLAYS; // plays its own clip: left alone
    ozmAnimParams clip;
    clip.trackIndex = 1;
    clip.rangeStart = 4.0f;
    clip.rangeEnd = 20.0f;
    f.top->PlayAnimation(&clip, 2.0f);
    EXPECT_EQ(f.top->time, 4.0f);
    EXPECT_EQ(f.a->time, 4.0f);
    EXPECT_TRUE(f.top->flagWord & OZM_FRAME_PLAYS);
    EXPECT_EQ(f.top->currentTrack, f.top->animSet->GetTrack(1));
    EXPECT_EQ(f.a->currentTrack, f.a->animSet->GetTrack(1));
    EXPECT_EQ(f.b->currentTrack, nullptr);
    EXPECT_EQ(f.c->currentTrack, nullptr) << "no set: no track";
    EXPECT_TRUE(f.a->blending);
    EXPECT_EQ(f.a->blendDuration, 2.0f);
    EXPECT_EQ(f.top->restarted, 1);

    // A missing track falls back to track 0.
    clip.trackIndex = 9;
    f.top->PlayAnimation(&clip, 0.0f);
    EXPECT_EQ(f.top->currentTrackIndex, 0);
    EXPECT_EQ(f.top->currentTrack, f.top->animSet->GetTrack(0));
    EXPECT_FALSE(f.a->blending);

    f.top->ClearAnimation();
    // ClearAnimation clears the low five flag bits and drops the current track on the frame and on
    // its children.
    EXPECT_EQ(f.top->flagWord & 0x1Fu, 0u);
    EXPECT_EQ(f.top->currentTrack, nullptr);
    EXPECT_EQ(f.a->currentTrack, nullptr);
}

// A plain clone shares the animation set and current track. It gives each frame its own copies of
// the meshes, attached to the new frame, and its own bone tables with the same contents.
// OZM_CLONE_DEEP_ANIMATION also gives each clone its own set, with the current track taken from
// that new set.
TEST(ozmFrameCopies, CloneTreeCopiesNamesGroupsAndSharesOrCopiesAnimation)
{
    Family f;
    f.a->AddChild(MakeFrame("a1"));
    auto* mesh = new TestMesh({1, 2, 3});
    f.a->AddMesh(mesh);
    auto* set = new ozmAnimSet;
    set->AddTrack(nullptr);
    f.a->SetAnimSet(set);
    f.a->SetAnimation(0, false, false, true);
    f.a->boneTables = new ozmBoneVertexTables(5);
    f.a->boneTables->Add(new ozmArray<int32_t>(4));
    (*f.a->boneTables)[0]->Add(3);

    ozmFrame* shared = f.top->CloneTree(nullptr, 0, false, true);
    EXPECT_EQ(ChildNames(shared), (std::vector<std::string>{"a", "b", "c"}));
    ozmFrame* sharedA = shared->FindByName("a");
    EXPECT_EQ(sharedA->animSet, f.a->animSet);
    EXPECT_EQ(sharedA->currentTrack, f.a->currentTrack);
    ASSERT_NE(sharedA->GetMesh(0), nullptr);
    EXPECT_NE(sharedA->GetMesh(0), f.a->GetMesh(0));
    EXPECT_EQ(sharedA->GetMesh(0)->frame, sharedA);
    EXPECT_NE(sharedA->boneTables, f.a->boneTables);
    EXPECT_EQ((*(*sharedA->boneTables)[0])[0], 3);
    EXPECT_NE(shared->FindByName("a1"), nullptr);

    ozmFrame* deep = f.top->CloneTree(nullptr, OZM_CLONE_DEEP_ANIMATION, false, true);
    ozmFrame* deepA = deep->FindByName("a");
    EXPECT_NE(deepA->animSet, f.a->animSet);
    EXPECT_EQ(deepA->currentTrack, deepA->animSet->GetTrack(0));

    shared->Release(true);
    deep->Release(true);
    // Releasing both clones leaves the original set with a's reference only.
    EXPECT_EQ(f.a->animSet->refCount, 1) << "the shared set went back to one holder";
}

// Camera1 and Camera2.Target are both taken, so numbering goes on to 3. The new camera and its
// target are both placed under b, and an update puts them at the eye and target positions.
TEST(ozmFrameCopies, CreateCameraFramesNumbersAfterTakenNames)
{
    Family f;
    f.a->AddChild(MakeFrame("Camera1"));
    f.c->AddChild(MakeFrame("Camera2.Target"));
    float eye[3] = {1, 2, 3};
    float target[3] = {4, 5, 6};
    ozmFrame* camera = f.b->CreateCameraFrames(eye, target, -1);
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->GetName(), "Camera3");
    EXPECT_EQ(camera->parent, f.b);
    ozmFrame* aim = f.top->FindByName("Camera3.Target");
    ASSERT_NE(aim, nullptr);
    EXPECT_EQ(aim->parent, f.b);

    ASSERT_TRUE(f.top->Update(nullptr));
    ExpectVec(Row(camera->worldMatrix, 3), 1, 2, 3, "eye key");
    ExpectVec(Row(aim->worldMatrix, 3), 4, 5, 6, "target key");
}

// With index 0, the existing Camera1 is reused and stays under a; only the missing target is
// created under b. The camera gets a set with one track and one position key.
TEST(ozmFrameCopies, CreateCameraFramesWithAnIndexReusesFrames)
{
    Family f;
    ozmFrame* existing = MakeFrame("Camera1");
    f.a->AddChild(existing);
    float eye[3] = {0, 0, -5};
    float target[3] = {0, 1, 0};
    ozmFrame* camera = f.b->CreateCameraFrames(eye, target, 0);
    EXPECT_EQ(camera, existing);
    EXPECT_EQ(existing->parent, f.a);
    ozmFrame* aim = f.top->FindByName("Camera1.Target");
    ASSERT_NE(aim, nullptr);
    EXPECT_EQ(aim->parent, f.b);
    ASSERT_NE(existing->animSet, nullptr);
    EXPECT_EQ(existing->animSet->trackCount, 1);
    EXPECT_EQ(existing->currentTrack->positionKeys.count, 1);
}

// Odd numbers are taken as plain names and even numbers as target names, so every number from 1 to
// 1000 is taken in one form or the other. The call returns null and leaves no new frame in the
// registry.
TEST(ozmFrameCopies, CreateCameraFramesGivesUpWhenAllNumbersAreTaken)
{
    ozmFrame* top = MakeFrame("top");
    char name[32];
    for (int n = 1; n <= 1000; ++n) {
        std::snprintf(name, sizeof name, n % 2 ? "Camera%d" : "Camera%d.Target", n);
        top->AddChild(MakeFrame(name));
    }
    int frames = ozmRegistry::Count(OZM_REGISTRY_FRAME);
    float p[3] = {};
    EXPECT_EQ(top->CreateCameraFrames(p, p, -1), nullptr);
    EXPECT_EQ(ozmRegistry::Count(OZM_REGISTRY_FRAME), frames);
    top->Release(true);
}

// A copied table keeps the grow step of 8 and all five entries.
TEST(ozmFrameRecords, BoneTablesCopyAndRemapWithinTheMap)
{
    ozmFrame* frame = MakeFrame("skin");
    frame->boneTables = new ozmBoneVertexTables(5);
    auto* table = new ozmArray<int32_t>(8);
    for (int i : {0, 2, 4, 6, 9})
        table->Add(i);
    frame->boneTables->Add(table);

    ozmBoneVertexTables* copy = frame->CopyBoneVertexTables();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ((*copy)[0]->growStep, 8);
    EXPECT_EQ((*copy)[0]->count, 5);

    // The map covers vertices 2..5 only; 6 and 9 lie beyond it and stay.
    int32_t map[] = {10, 11, 12, 13};
    // With this call, entry 2 becomes 12 and entry 4 becomes 14. Entry 0, below the range, and
    // entries 6 and 9, above it, are left as they were.
    frame->RemapBoneVertexIndices(map, 4, 2, 0, true);
    std::vector<int32_t> got(table->begin(), table->end());
    EXPECT_EQ(got, (std::vector<int32_t>{0, 12, 14, 6, 9}));
    EXPECT_EQ((*(*copy)[0])[1], 2) << "the copy is independent";

    FreeBoneVertexTables(copy);
    // The free routine takes the pointer by reference and sets it to null.
    EXPECT_EQ(copy, nullptr);
    frame->Release(true);
}

// A face's link and links point into the record's own faces vector. Copying the record points them
// at the matching faces in the copy, and Free empties the faces.
TEST(ozmFrameRecords, EdgeRecordCopiesRebaseTheirLinks)
{
    ozmEdgeRecord record;
    record.faces.resize(3);
    record.faces[0].link = &record.faces[2];
    record.faces[1].links = {&record.faces[0], &record.faces[1]};
    ozmEdgeRecord copy = record;
    EXPECT_EQ(copy.faces[0].link, &copy.faces[2]);
    EXPECT_EQ(copy.faces[1].links[0], &copy.faces[0]);
    EXPECT_EQ(copy.faces[1].links[1], &copy.faces[1]);
    copy.Free();
    EXPECT_TRUE(copy.faces.empty());
}

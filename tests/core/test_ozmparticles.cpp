// Particle-system nodes: parameters, and leaving the tree without disturbing it.
#include "scenetestsupport.h"

#include "engine/core/ozmparticles.h"

#include <gtest/gtest.h>

using zmtest::MakeFrame;
using zmtest::TestMesh;

TEST(ozmParticleSystem, StartsWithTheEmitterDefaults)
{
    ozmParticleSystem node;
    EXPECT_EQ(node.params.count, 100);
    EXPECT_FLOAT_EQ(node.params.rates[0], 0.1f);
    EXPECT_FLOAT_EQ(node.params.shape[6], 8.0f);
    EXPECT_FLOAT_EQ(node.params.colour[1], 1.0f);
    EXPECT_EQ(node.params.link, -1);
    EXPECT_FLOAT_EQ(node.params.scale, 1.0f);
    EXPECT_EQ(node.one, 1);
    EXPECT_TRUE(node.name.empty());
    // Leaves the stack node with no references counted when it goes out of scope.
    node.refCount = 0;
}

TEST(ozmParticleSystem, DyingUnlinksOnlyItselfAndStripsNoSkins)
{
    ozmFrame* top = MakeFrame("top");
    ozmFrame* bone = MakeFrame("Bone");
    top->AddChild(bone);
    auto* skin = new TestMesh;
    skin->skinned = true;
    skin->bones = {bone};
    top->AddMesh(skin);
    auto* fire = new ozmParticleSystem;
    fire->SetName("fire");
    bone->AddChild(fire);
    ozmFrame* after = MakeFrame("after");
    bone->AddChild(after);

    // Releasing the last reference unlinks only fire, so its sibling after becomes bone's first
    // child, the skinned mesh keeps its bones, and the tree still updates.
    fire->Release(true); // its last reference
    EXPECT_EQ(bone->firstChild, after);
    EXPECT_EQ(top->FindByName("fire"), nullptr);
    EXPECT_TRUE(skin->HasSkinning());
    ozmMatrix identity;
    EXPECT_TRUE(top->Update(&identity));
    top->Release(true);
}

TEST(ozmParticleSystem, ClearTakesTheNodeOutOfItsParent)
{
    ozmFrame* top = MakeFrame("top");
    auto* fire = new ozmParticleSystem;
    fire->arrayA = {1, 2};
    top->AddChild(fire);
    fire->Clear();
    EXPECT_EQ(top->firstChild, nullptr);
    EXPECT_EQ(fire->parent, nullptr);
    EXPECT_TRUE(fire->arrayA.empty());
    // Clear detaches the node and empties its arrays but does not delete it, so the test does.
    EXPECT_EQ(fire->refCount, 0) << "left to the caller, not destroyed";
    delete fire;
    top->Release(true);
}

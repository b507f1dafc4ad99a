// The allocation registry: typed blocks, look-ups and the size refresh.
#include "scenetestsupport.h"

#include "engine/core/ozmanimset.h"
#include "engine/core/ozmregistry.h"

#include <gtest/gtest.h>

TEST(ozmRegistry, KindsFollowTheClass)
{
    // Each class maps to its own kind; a class without one, such as ozmAnimSet, falls under
    // OZM_REGISTRY_OTHER.
    EXPECT_EQ(ozmRegistry::KindOf<ozmFile>(), OZM_REGISTRY_FILE);
    EXPECT_EQ(ozmRegistry::KindOf<ozmFrame>(), OZM_REGISTRY_FRAME);
    EXPECT_EQ(ozmRegistry::KindOf<ozmMesh>(), OZM_REGISTRY_MESH);
    EXPECT_EQ(ozmRegistry::KindOf<ozmTexture>(), OZM_REGISTRY_TEXTURE);
    EXPECT_EQ(ozmRegistry::KindOf<ozmAnimSet>(), OZM_REGISTRY_OTHER);
}

TEST(ozmRegistry, FrameBlocksAreRegisteredOnceAndLeaveWithTheirLastElement)
{
    int before = ozmRegistry::Count(OZM_REGISTRY_FRAME);
    // A zero-length array gives null and registers nothing.
    EXPECT_EQ(NewFrameArray(0), nullptr);
    EXPECT_EQ(ozmRegistry::Count(OZM_REGISTRY_FRAME), before);

    ozmFrame* block = NewFrameArray(3);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ozmRegistry::Count(OZM_REGISTRY_FRAME), before + 1);
    // FindBlock finds a block from the address of any element inside it: &block[2] gives the node
    // whose object is block[0] and whose size covers all 3 frames.
    ozmRegistryNode* node = ozmRegistry::FindBlock(&block[2], OZM_REGISTRY_FRAME);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->object, block);
    EXPECT_EQ(node->size, static_cast<int32_t>(3 * sizeof(ozmFrame)));
    EXPECT_EQ(block[1].arrayElement, 1);

    // Any element's last release takes the whole block.
    block[1].Release(true);
    EXPECT_EQ(ozmRegistry::Count(OZM_REGISTRY_FRAME), before);
}

TEST(ozmRegistry, RegisterAndUnregisterByKind)
{
    int x = 0;
    int before = ozmRegistry::Count(OZM_REGISTRY_OTHER);
    // Kinds 5 and -1 are refused.
    EXPECT_FALSE(ozmRegistry::Register(&x, 5, 4));
    EXPECT_FALSE(ozmRegistry::Register(&x, -1, 4));
    EXPECT_TRUE(ozmRegistry::Register(&x, OZM_REGISTRY_OTHER, 4));
    EXPECT_EQ(ozmRegistry::Count(OZM_REGISTRY_OTHER), before + 1);
    EXPECT_FALSE(ozmRegistry::Unregister(&x, OZM_REGISTRY_FRAME));
    // A kind out of range returns true without removing anything; the entry is still counted until
    // the next line removes it.
    EXPECT_TRUE(ozmRegistry::Unregister(&x, 7)) << "a kind outside counts as done";
    EXPECT_TRUE(ozmRegistry::Unregister(&x, OZM_REGISTRY_OTHER));
    // A second unregister fails, because the entry was held only once.
    EXPECT_FALSE(ozmRegistry::Unregister(&x, OZM_REGISTRY_OTHER));
    EXPECT_EQ(ozmRegistry::Count(OZM_REGISTRY_OTHER), before);
}

TEST(ozmRegistry, RefreshRecomputesAtZeroThenWaitsThirtyCalls)
{
    ozmFrame* frame = zmtest::MakeFrame("sized");
    // A counter of 0 forces a recompute on the next call. The 30 calls after that reuse the stored
    // sizes, and the 31st recomputes, picking up the animation and moving ramTotal by animated
    // minus 4.
    ozmRegistry::refreshCounter = 0;
    ozmRegistry::RefreshSizes();
    ozmRegistryNode* node = ozmRegistry::FindBlock(frame, OZM_REGISTRY_FRAME);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->ram, 4) << "a frame without animation";
    int32_t total = ozmRegistry::List(OZM_REGISTRY_FRAME).ramTotal;

    auto* set = new ozmAnimSet;
    set->AddTrack(nullptr);
    frame->SetAnimSet(set);
    int32_t animated = frame->GetAnimationDataSize();
    ASSERT_GT(animated, 4);
    for (int i = 0; i < 30; ++i) {
        ozmRegistry::RefreshSizes();
        EXPECT_EQ(node->ram, 4) << "call " << i << " reuses the figures";
    }
    ozmRegistry::RefreshSizes();
    EXPECT_EQ(node->ram, animated);
    EXPECT_EQ(ozmRegistry::List(OZM_REGISTRY_FRAME).ramTotal, total - 4 + animated);
    frame->Release(true);
}

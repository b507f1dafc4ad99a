// The flush's state sequence on the recording device.
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/material/ozmtexturemanager.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "platform/gfx/gfxrecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Position of the first call equal to line at or after from; -1 when none.
int Find(const std::vector<std::string>& calls, const std::string& line, int from = 0)
{
    // A negative from is treated as 0, so a -1 handed on from an earlier Find searches the whole
    // record instead of indexing out of range.
    for (int i = std::max(from, 0); i < static_cast<int>(calls.size()); ++i)
        if (calls[static_cast<size_t>(i)] == line)
            return i;
    return -1;
}

} // namespace

// The state is set before ClearCalls, so it is already on when the flush starts but not in the
// record. Each later Find starts at the previous hit, so the four lines must appear in exactly
// this order.
TEST(RenderQueueStates, AnEmptyFlushStillSwitchesBlendingAndLighting)
{
    gfx::RecordingDevice device(64, 48);
    ozmSetDevice(&device);
    device.SetRenderState(gfx::D3DRS_LIGHTING, 1);
    device.ClearCalls();
    ozmRendererDX9 queue;
    ASSERT_TRUE(queue.Flush());
    const auto& calls = device.Calls();
    const int blendOn = Find(calls, "RS 27 1");
    const int blendOff = Find(calls, "RS 27 0", blendOn);
    const int lightOff = Find(calls, "RS 137 0", blendOff);
    const int lightOn = Find(calls, "RS 137 1", lightOff);
    EXPECT_GE(blendOn, 0);
    EXPECT_GT(blendOff, blendOn);
    EXPECT_GT(lightOff, blendOff);
    EXPECT_GT(lightOn, lightOff);
    // Detaches the engine from this stack device before it is destroyed.
    ozmSetDevice(nullptr);
}

// Both managers start in modulate 2X; only the one named as stageOwner is put back to plain
// modulate by the flush.
TEST(RenderQueueStates, AFlushPutsBackThePlainModulateOfTheTexturesItWasGiven)
{
    gfx::RecordingDevice device(64, 48);
    ozmSetDevice(&device);
    ozmTextureManager given, other;
    given.SetModulate2X();
    other.SetModulate2X();
    ozmRendererDX9 queue;
    queue.stageOwner = &given;
    ASSERT_TRUE(queue.Flush());
    EXPECT_TRUE(given.IsPlainModulate());
    EXPECT_FALSE(other.IsPlainModulate()) << "only the textures the queue was given";

    given.SetModulate2X();
    // With no stageOwner, the flush touches no texture manager.
    queue.stageOwner = nullptr;
    ASSERT_TRUE(queue.Flush());
    EXPECT_FALSE(given.IsPlainModulate()) << "a queue without textures restores nothing";
    ozmSetDevice(nullptr);
}

/*
 * Tests the light manager's bookkeeping with lights that count Apply, Disable and Reset calls.
 * Each test light also adjusts a shared alive counter, so deletion by the manager can be seen. The
 * tests cover which slot index each light takes and keeps, and how GetLight indexes by list
 * position. They also cover re-applying only enabled lights, the per-frame Reset hook, the default
 * directional light restored by Reset, file lights read up to the first unknown type, and ambient
 * colour kept or sent to the device and queue.
 */
#include "engine/core/ozmfile.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/mesh/ozmlightmanager.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "platform/gfx/gfxrecorder.h"

#include "core/scenetestsupport.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

// A light that counts what the manager asks of it.
class CountingLight : public ozmLight {
public:
    // Raises the shared counter when built and lowers it when destroyed, so alive counts the
    // lights not yet deleted.
    CountingLight(const ozmLightDesc& d, int* alive) : ozmLight(d), alive_(alive) { ++*alive_; }
    ~CountingLight() override { --*alive_; }
    bool Apply() override
    {
        ++applies;
        // Enabled only while the description is active, and the result reports it.
        return enabled = desc.active;
    }
    bool Disable() override
    {
        ++disables;
        enabled = false;
        return true;
    }
    bool Reset() override
    {
        ++resets;
        return true;
    }
    int applies = 0;
    int disables = 0;
    int resets = 0;

private:
    int* alive_;
};

struct LightManagerTest : ::testing::Test {
    zmtest::TestEngine engine;
    int alive = 0;
    CountingLight* Make(int32_t type = OZM_LIGHT_POINT)
    {
        ozmLightDesc d;
        d.type = type;
        return new CountingLight(d, &alive);
    }
};

// AddLight returns the new count. The light added with enable false is still applied once and ends
// enabled; the one added with true is applied twice. Slots follow add order, and an unset range
// becomes FLT_MAX.
TEST_F(LightManagerTest, AddingAppliesTheLightWhateverTheEnableFlag)
{
    ozmLightManager manager;
    CountingLight* off = Make();
    CountingLight* on = Make();
    EXPECT_EQ(manager.AddLight(off, false), 1);
    EXPECT_EQ(manager.AddLight(on, true), 2);
    EXPECT_EQ(off->applies, 1);
    EXPECT_TRUE(off->enabled);
    EXPECT_EQ(on->applies, 2);
    EXPECT_EQ(off->index, 0);
    EXPECT_EQ(on->index, 1);
    EXPECT_EQ(off->desc.range, FLT_MAX);
}

// After b goes, c keeps slot 2 but moves to list position 1, which is what GetLight indexes. A
// second removal of b fails. The next light takes the free slot 1, and the one after skips c's
// slot 2 and takes 3.
TEST_F(LightManagerTest, RemovingKeepsIndicesAndNewLightsTakeTheFreeSlot)
{
    ozmLightManager manager;
    CountingLight* a = Make();
    CountingLight* b = Make();
    CountingLight* c = Make();
    manager.AddLight(a, true);
    manager.AddLight(b, true);
    manager.AddLight(c, true);
    EXPECT_TRUE(manager.RemoveLight(b, true));
    EXPECT_FALSE(manager.RemoveLight(b, true));
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(manager.GetLight(1), c);
    EXPECT_EQ(c->index, 2);
    EXPECT_EQ(manager.GetLight(2), nullptr);
    EXPECT_EQ(manager.GetLight(-1), nullptr);
    // The next light must not share slot 2 with c.
    CountingLight* d = Make();
    manager.AddLight(d, true);
    EXPECT_EQ(d->index, 1);
    CountingLight* e = Make();
    manager.AddLight(e, true);
    EXPECT_EQ(e->index, 3);
}

// b's description is inactive, so its one Apply on adding leaves it disabled. ReapplyLights then
// applies only a, bringing a to 2 and leaving b at 1.
TEST_F(LightManagerTest, ReapplyOnlyEnabledLights)
{
    ozmLightManager manager;
    CountingLight* a = Make();
    ozmLightDesc inactive;
    inactive.active = false;
    auto* b = new CountingLight(inactive, &alive);
    manager.AddLight(a, false);
    manager.AddLight(b, false);
    EXPECT_FALSE(b->enabled);
    EXPECT_TRUE(manager.ReapplyLights());
    EXPECT_EQ(a->applies, 2);
    EXPECT_EQ(b->applies, 1);
}

// Each Update calls Reset once on every light, so two updates give 2.
TEST_F(LightManagerTest, UpdateRunsThePerFrameHook)
{
    ozmLightManager manager;
    manager.bulbsShown = true;
    CountingLight* a = Make();
    manager.AddLight(a, true);
    EXPECT_TRUE(manager.Update());
    EXPECT_TRUE(manager.Update());
    EXPECT_EQ(a->resets, 2);
}

// Reset deletes every light (alive drops to 0). It also replaces the default light: directional,
// pointing straight down (0, -1, 0), with constant attenuation 1.
TEST_F(LightManagerTest, ClearAndResetLeaveNoLightsAndADownwardDefault)
{
    ozmLightManager manager;
    manager.AddLight(Make(), true);
    manager.AddLight(Make(), true);
    manager.defaultLight.type = OZM_LIGHT_SPOT;
    EXPECT_TRUE(manager.Reset());
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(manager.defaultLight.type, OZM_LIGHT_DIRECTIONAL);
    EXPECT_EQ(manager.defaultLight.direction.y, -1.0f);
    EXPECT_EQ(manager.defaultLight.direction.x, 0.0f);
    EXPECT_EQ(manager.defaultLight.attenuation0, 1.0f);
}

// Types 0 and 3 load, then 4 ends the read, so the type 1 after it is never added. The count
// returned is 2, and the second light keeps type 3.
TEST_F(LightManagerTest, FileLightsStopAtTheFirstUnknownType)
{
    auto* file = new ozmFile;
    for (int32_t type : {0, 3, 4, 1}) {
        ozmLightDesc d;
        d.type = type;
        file->AddLightDesc(d, false);
    }
    ozmLightManager manager;
    EXPECT_EQ(manager.AddFileLights(file, true), 2);
    EXPECT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(manager.GetLight(1)->desc.type, OZM_LIGHT_DIRECTIONAL_UNSHADOWED);
    file->Release(true);
}

TEST_F(LightManagerTest, AmbientGoesToTheDeviceAndTheQueueOnlyWhenAsked)
{
    // A local recording device; the global device pointer is cleared at the end so it does not
    // outlive it.
    gfx::RecordingDevice device(64, 48);
    ozmSetDevice(&device);
    device.SetRenderState(gfx::D3DRS_AMBIENT, 0);
    ozmRendererDX9 queue;
    queue.ambientColour = 0;
    ozmLightManager manager;
    manager.queue = &queue;
    // A new manager starts with ambient 0xe0e0e0e0.
    EXPECT_EQ(manager.ambient, 0xe0e0e0e0u);

    // With false the colour is stored in the manager only: the device keeps 0 and the queue keeps
    // 0.
    manager.SetAmbient(0x11223344, false);
    gfx::DWORD onDevice = 1;
    ASSERT_EQ(device.GetRenderState(gfx::D3DRS_AMBIENT, &onDevice), gfx::S_OK);
    EXPECT_EQ(onDevice, 0u) << "stored only";
    EXPECT_EQ(queue.ambientColour, 0u);
    EXPECT_EQ(manager.ambient, 0x11223344u);

    manager.SetAmbient(0x55667788, true);
    ASSERT_EQ(device.GetRenderState(gfx::D3DRS_AMBIENT, &onDevice), gfx::S_OK);
    EXPECT_EQ(onDevice, 0x55667788u);
    EXPECT_EQ(queue.ambientColour, 0x55667788u) << "the queue puts this colour back after its modulate list";
    EXPECT_EQ(manager.ambient, 0x55667788u);
    ozmSetDevice(nullptr);
}

} // namespace

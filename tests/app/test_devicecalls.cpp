// The program on the demo data makes no call the graphics device refuses: a refused call leaves
// the device's state as it was, so what was asked for is silently not drawn. Debug builds
// describe each refusal in the log; every build counts them.
#include "app/pages/pageids.h"
#include "app/screenfixture.h"
#include "platform/gfx/gfxrefusals.h"

namespace zmtest {
namespace {

class DeviceCallsTest : public ScreenTest {
protected:
    // Counted from before the program starts: loading the take and its lights count too.
    void SetUp() override
    {
        refusedBefore = gfx::RefusedCallCount();
        ScreenTest::SetUp();
    }
    uint64_t Refused() const { return gfx::RefusedCallCount() - refusedBefore; }

    uint64_t refusedBefore = 0;
};

TEST_F(DeviceCallsTest, TheMainScreensMakeNoCallTheDeviceRefuses)
{
    EXPECT_EQ(Refused(), 0u) << "starting the program with the default take";
    struct Visit {
        const char* name;
        int page;
    };
    const Visit visits[] = {
        {"main menu", kMainMenuPage},         {"hub", kRemakeVideoPage},
        {"edit screen", kEditVideoPage},      {"play screen", kPlayVideoPage},
        {"save screen", kSaveVideoPage},      {"load screen", kLoadVideoPage},
        {"characters", kCastingLocationPage}, {"fire options", kFireOptionsPage},
    };
    for (const Visit& visit : visits) {
        const uint64_t before = Refused();
        Enter(visit.page);
        Step(4);
        EXPECT_EQ(Refused() - before, 0u) << visit.name;
    }
    // The take playing on the play screen.
    Enter(kPlayVideoPage);
    const uint64_t before = Refused();
    const ozmLayoutColour grey{0.5f, 0.5f, 0.5f, 1.0f};
    Click(grey, 2); // play
    PlayUntil(3.0f);
    EXPECT_EQ(Refused() - before, 0u) << "playing the take";
}

} // namespace
} // namespace zmtest

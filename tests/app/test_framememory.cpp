// A frame loop holds its memory flat: the program on the headless display, in the generated
// tree, draws screen after screen without its resident size growing from frame to frame.
#include "app/screenfixture.h"

#include <fstream>
#include <string>

namespace {

// This process's resident size in kilobytes (0 when it cannot be read).
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

class FrameMemoryTest : public zmtest::ScreenTest {};

TEST_F(FrameMemoryTest, ResidentSizeStaysFlatOverManyFrames)
{
    struct Case {
        const char* what;
        int page;
    } cases[] = {
        {"main menu", kMainMenuPage},
        {"hub", kRemakeVideoPage},
        {"edit page", kEditVideoPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (app->current != app->pages[c.page])
            Enter(c.page);
        // Warm-up: the screen's pictures are loaded, the heap and the driver's pools reach
        // their working size.
        Step(60);
        const long before = ResidentKb();
        ASSERT_GT(before, 0);
        Step(500);
        // The driver's threads and the heap's high-water mark wander by a few tens of MB on a
        // loaded machine; frames that kept their commands took a megabyte each.
        const long grownKb = ResidentKb() - before;
        EXPECT_LT(grownKb, 128 * 1024) << "500 frames took " << grownKb / 1024 << " MB more";
    }
}

} // namespace

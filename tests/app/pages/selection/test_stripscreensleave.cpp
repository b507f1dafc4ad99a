// Leaving the lighting and props screens as any other screen is left: the switch lands where it
// was asked (not on the hub), and the screen's own leave runs, so it is no longer ready and its
// buttons are released.
#include "app/pages/selection/lightingselectionpage.h"
#include "app/pages/selection/optionscreenfixture.h"
#include "app/pages/selection/propsselectionpage.h"

namespace zmtest {
namespace {

class StripScreenLeaveTest : public OptionScreenTest {};

TEST_F(StripScreenLeaveTest, ASwitchAskedElsewhereLandsThereAndReleasesTheScreen)
{
    struct Case {
        const char* what;
        int page;
        int target;
    } cases[] = {
        {"lighting to the main menu", kLightingSelectionPage, kMainMenuPage},
        {"lighting to the load screen", kLightingSelectionPage, kLoadVideoPage},
        {"props to the main menu", kPropsSelectionPage, kMainMenuPage},
        {"props to the edit screen", kPropsSelectionPage, kEditVideoPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.page, 0);
        auto* screen = dynamic_cast<SelectionPage*>(app->pages[c.page]);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(On(c.page));
        ASSERT_TRUE(screen->ready);
        ASSERT_TRUE(screen->pageButtons[kHubBack].valid) << "back is made on entry";
        ASSERT_TRUE(screen->categoryButtons[0].valid) << "the strip is made on entry";

        // Enter asserts that the switch landed on the page asked for.
        Enter(c.target);
        EXPECT_TRUE(On(c.target));
        EXPECT_FALSE(screen->ready) << "the screen still counts as shown";
        EXPECT_FALSE(screen->pageButtons[kHubBack].valid) << "back was not released";
        EXPECT_FALSE(screen->pageButtons[kHubAccept].valid) << "accept was not released";
        EXPECT_FALSE(screen->categoryButtons[0].valid) << "the strip was not released";
        Enter(kRemakeVideoPage);
    }
}

} // namespace
} // namespace zmtest

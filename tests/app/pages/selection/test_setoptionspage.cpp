// The set-option screens of the cars, penthouse and tubes scenes: which option shows on entry,
// what accept and back do to the scene's set option, and that Escape does nothing.
#include "app/pages/selection/optionscreenfixture.h"
#include "app/pages/selection/setoptionspage.h"
#include "platform/input/keyboard.h"

namespace zmtest {
namespace {

// One set-option screen: its page, the scene it edits and how many option buttons it has.
struct SetOptionsCase {
    const char* name;
    int page;
    int scene;   // the scene whose set option the screen edits
    int options; // buttons on the screen
};

// The three screens each edit a different scene: cars edits 2, penthouse 0 and tubes 1.
const SetOptionsCase kScreens[] = {
    {"cars", kSetOptionsCarsPage, 2, 4},
    {"penthouse", kSetOptionsPenthousePage, 0, 6},
    {"tubes", kSetOptionsTubesPage, 1, 3},
};

// Grey regions of back and accept; they follow the largest screen's six option regions, 0 to 5.
constexpr int kBack = 6, kAccept = 7;

class SetOptionsTest : public OptionScreenTest {
protected:
    SetOptionsPage* Screen(int page) { return dynamic_cast<SetOptionsPage*>(app->pages[page]); }
    // The scene's stored set option.
    int SetOption(int scene) { return app->project.scenes[scene].setOption; }
};

TEST_F(SetOptionsTest, AcceptSetsTheSceneOptionBackLeavesItAndEscapeDoesNothing)
{
    for (const SetOptionsCase& c : kScreens) {
        SCOPED_TRACE(c.name);
        SetOptionsPage* screen = Screen(c.page);
        ASSERT_NE(screen, nullptr);
        // All four scenes start at option 0, so any other scene that changes shows up in the check
        // below.
        for (int scene : {0, 1, 2, 3})
            app->project.scenes[scene].SetSetOption(0);
        // The highest option on the screen, for example 3 for the four-option cars screen.
        const int last = c.options - 1;

        Open(c.page, 0);
        EXPECT_TRUE(screen->optionButtons[0].selected) << "the scene's option shows on entry";
        EXPECT_EQ(screen->SelectedOption(), 0);
        Key(platform::VK_ESCAPE);
        Step();
        EXPECT_TRUE(On(c.page)) << "Escape leaves the screen";

        // Back forgets a pick.
        Act(kOptionGrey, last);
        // A pick is held on the screen only until accept.
        EXPECT_EQ(screen->SelectedOption(), last);
        Act(kOptionGrey, kBack);
        EXPECT_TRUE(On(kRemakeVideoPage));
        EXPECT_EQ(SetOption(c.scene), 0);

        // Accept keeps it, and the next entry shows it.
        Open(c.page, 0);
        EXPECT_EQ(screen->SelectedOption(), 0);
        Act(kOptionGrey, last);
        Act(kOptionGrey, kAccept);
        EXPECT_TRUE(On(kRemakeVideoPage));
        EXPECT_EQ(SetOption(c.scene), last);
        // Accept must write only this screen's scene.
        for (int other : {0, 1, 2, 3}) {
            if (other != c.scene) {
                EXPECT_EQ(SetOption(other), 0) << "scene " << other << " is not this screen's";
            }
        }
        // A fresh entry shows the accepted option and back leaves it in place.
        Open(c.page, 0);
        EXPECT_EQ(screen->SelectedOption(), last);
        EXPECT_TRUE(screen->optionButtons[last].selected);
        Act(kOptionGrey, kBack);
        EXPECT_EQ(SetOption(c.scene), last) << "back after a fresh entry keeps the accepted option";
    }
}

// With the scene's option at options + 1, no button matches, SelectedOption is −1, and accept
// leaves the value as it was.
TEST_F(SetOptionsTest, AcceptWithNoOptionSelectedChangesNothing)
{
    for (const SetOptionsCase& c : kScreens) {
        SCOPED_TRACE(c.name);
        // An option beyond the screen's buttons: none shows selected.
        const int outside = c.options + 1;
        app->project.scenes[c.scene].SetSetOption(outside);
        Open(c.page, 0);
        EXPECT_EQ(Screen(c.page)->SelectedOption(), -1);
        Act(kOptionGrey, kAccept);
        EXPECT_TRUE(On(kRemakeVideoPage));
        EXPECT_EQ(SetOption(c.scene), outside);
        // Put back to 0 so the out-of-range option does not outlive this case.
        app->project.scenes[c.scene].SetSetOption(0);
    }
}

// Rebuilding the buttons must keep the selection on option 2 and its selected colour.
TEST_F(SetOptionsTest, ASelectedOptionKeepsItsLookWhenTheButtonsAreMadeAgain)
{
    const SetOptionsCase& c = kScreens[0];
    Open(c.page, 0);
    SetOptionsPage* screen = Screen(c.page);
    const std::vector<int> plain = CentreColour(kOptionGrey, 2);
    Act(kOptionGrey, 2);
    // Moves the pointer off the button so the sample shows the selected look, not one under the
    // pointer.
    MoveMouse(0, 0);
    Step(2);
    const std::vector<int> picked = CentreColour(kOptionGrey, 2);
    EXPECT_NE(picked, plain) << "a selected option looks like a plain one";
    screen->CreateButtons();
    Step();
    EXPECT_TRUE(screen->optionButtons[2].selected);
    EXPECT_FALSE(screen->optionButtons[0].selected);
    EXPECT_EQ(CentreColour(kOptionGrey, 2), picked);
}

TEST_F(SetOptionsTest, Pictures)
{
    for (const SetOptionsCase& c : kScreens) {
        SCOPED_TRACE(c.name);
        // Option 1 is stored, so each picture shows a non-first option selected.
        app->project.scenes[c.scene].SetSetOption(1);
        Open(c.page, 0);
        Step(2);
        EXPECT_TRUE(Picture(std::string("setoptions_") + c.name)) << "the screen is mostly dark";
    }
}

} // namespace
} // namespace zmtest

// The selection strip on its own screen: paging through categories and options with the
// arrows, picks, and the row chosen by the current scene.
#include "app/pages/selectionpage.h"
#include "app/screenfixture.h"

namespace zmtest {
namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kGreen{0.0f, 1.0f, 0.0f, 1.0f};
const ozmLayoutColour kCyan{0.5f, 1.0f, 1.0f, 1.0f};
// Regions under the cyan key are the four arrows; grey regions are category slots and green
// regions are option slots.
constexpr int kCategoryLeft = 0, kCategoryRight = 1, kOptionLeft = 2, kOptionRight = 3;

// Five categories with five options each in row 0 (four of each visible), two in row 1.
class StripPage : public SelectionPage {
public:
    StripPage() : SelectionPage(32)
    {
        layoutName = "PropsSelection";
        backgroundName = "menus/PropsSelection.bmp";
        visibleCategories = 4;
        visibleOptions = 4;
        // Row 0 gets five categories with the same five option names each; with four of each
        // visible, each arrow can page by exactly one step.
        const char* categories[kStripSlots] = {"y_scene1", "y_scene2", "y_scene3", "y_scene4", "y_back"};
        const char* options[kStripOptions] = {"y_bronze", "y_flames", "y_blue", "y_silver", "y_clear"};
        for (int c = 0; c < kStripSlots; ++c) {
            categoryNames[0][c] = categories[c];
            for (int o = 0; o < kStripOptions; ++o)
                optionNames[0][c][o] = options[o];
        }
        // Row 1 has two categories and no option names; a row with no entries set here, such as
        // row 2, has no categories.
        categoryNames[1][0] = "y_scene1";
        categoryNames[1][1] = "y_scene2";
    }
    // Only a successful pick is recorded, so the test clears these fields before each click to see
    // a missed pick as false.
    void HandleInput() override
    {
        int c = -1, o = -1;
        if (PickFromStrip(c, o)) {
            picked = true;
            category = c;
            option = o;
        }
    }
    bool picked = false;
    int category = -1;
    int option = -1;
};

class StripTest : public ScreenTest {
protected:
    // The scene is set before the step, so the page sees it when it is entered. It is put back to
    // 0 afterwards, so later entries start from scene 0 unless a case sets another.
    void Open(int currentScene)
    {
        app->project.currentScene = currentScene;
        auto* from = app->current;
        from->next = &page;
        from->finished = 1;
        Step();
        app->project.currentScene = 0;
        ASSERT_EQ(app->current, &page);
    }
    // The page is a fixture member, so the program is moved off it before the base teardown runs.
    // The app check covers a setup that failed before the program existed.
    void TearDown() override
    {
        if (app && app->current == &page) {
            page.next = app->pages[kScreenOptionsPage];
            page.finished = 1;
            Step();
        }
        ScreenTest::TearDown();
    }
    StripPage page;
};

TEST_F(StripTest, PagingAndPicks)
{
    Open(0);
    ASSERT_EQ(page.categoryCount, 5);
    struct Case {
        const char* what;
        ozmLayoutColour key;
        int region;
        bool pick;
        int category, option;           // of the pick
        // firstOption[0] is the first visible option of category slot 0. With five options and
        // four visible, it can only be 0 or 1.
        int firstCategory, firstOption; // after the click (options of category slot 0)
    };
    // Paging is bounded: the first visible category can only be 0 or 1, since 1 + 4 visible = 5
    // categories, so a further click at either end leaves it unchanged.
    const Case cases[] = {
        {"category right shows categories 2 to 5", kCyan, kCategoryRight, false, -1, -1, 1, 0},
        {"a second click does nothing", kCyan, kCategoryRight, false, -1, -1, 1, 0},
        {"category left goes back", kCyan, kCategoryLeft, false, -1, -1, 0, 0},
        {"again at the start does nothing", kCyan, kCategoryLeft, false, -1, -1, 0, 0},
        {"a category is picked", kGrey, 0, true, 0, -1, 0, 0},
        {"the selected category again is no pick", kGrey, 0, false, -1, -1, 0, 0},
        {"option right pages the selected category", kCyan, kOptionRight, false, -1, -1, 0, 1},
        {"option right at the end does nothing", kCyan, kOptionRight, false, -1, -1, 0, 1},
        {"the first visible option is option 2", kGreen, 0, true, 0, 1, 0, 1},
        {"the selected option again is no pick", kGreen, 0, false, -1, -1, 0, 1},
        {"option left", kCyan, kOptionLeft, false, -1, -1, 0, 0},
        {"another category keeps its own options", kGrey, 1, true, 1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page.picked = false;
        page.category = page.option = -1;
        Press(c.key, c.region);
        MouseUp();
        // The release is seen by the buttons in one frame and read by the screen in the next.
        Step(2);
        EXPECT_EQ(page.picked, c.pick);
        EXPECT_EQ(page.category, c.category);
        EXPECT_EQ(page.option, c.option);
        EXPECT_EQ(page.firstCategory, c.firstCategory);
        EXPECT_EQ(page.firstOption[0], c.firstOption);
    }
}

TEST_F(StripTest, RowFollowsTheCurrentSceneAndIsClampedToTheRowsThatExist)
{
    const struct {
        int scene;
        int categories;
        int row;
    } cases[] = {{0, 5, 0}, {1, 2, 1}, {2, 0, 2}, {5, 5, 0}, {7, 5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        // Leaving the page first makes each Open a fresh entry that reads the new scene.
        if (app->current == &page) {
            page.next = app->pages[kScreenOptionsPage];
            page.finished = 1;
            Step();
        }
        Open(c.scene);
        EXPECT_EQ(page.categoryCount, c.categories);
        EXPECT_EQ(page.currentRow, c.row);
    }
}

} // namespace
} // namespace zmtest

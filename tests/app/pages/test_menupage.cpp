// The page base's button table: a screen's buttons are drawn over what the screen draws under
// them, in table order, in the back-buffer viewport only; a click reaches OnButton only from a
// shown button.
#include "app/pages/menupage.h"

#include <gtest/gtest.h>

#include <vector>

namespace zmtest {
namespace {

// What the base asked of the screen, in order: kUnder for the drawing under the buttons, a
// button's id when it asked whether that button shows.
constexpr int kUnder = -1;
constexpr int kHidden = 5;

const PageButton kRows[] = {
    {3, "y_first", {0.5f, 0.5f, 0.5f, 1.0f}, 0},
    {kHidden, "y_hidden", {0.5f, 0.5f, 0.5f, 1.0f}, 1},
    {1, "y_last", {0.5f, 0.5f, 0.5f, 1.0f}, 2},
};

class LoggingPage : public MenuPage {
public:
    LoggingPage() : MenuPage(0) { SetButtonTable(kRows); }

    bool UpdateUnderButtons() override
    {
        asked.push_back(kUnder);
        return MenuPage::UpdateUnderButtons();
    }
    bool ButtonShown(int id) const override
    {
        asked.push_back(id);
        return id != kHidden;
    }
    void OnButton(int id) override { clicks.push_back(id); }

    mutable std::vector<int> asked;
    std::vector<int> clicks;
};

TEST(PageButtonTable, ButtonsAreDrawnOverTheScreenInTableOrderInTheBackBufferViewport)
{
    LoggingPage page;
    page.currentViewport = 0;
    EXPECT_TRUE(page.Update());
    EXPECT_EQ(page.asked, (std::vector<int>{kUnder, 3, kHidden, 1}));
    page.asked.clear();
    page.currentViewport = 1;
    EXPECT_TRUE(page.Update());
    EXPECT_EQ(page.asked, (std::vector<int>{kUnder})) << "no buttons in the other viewports";
}

TEST(PageButtonTable, AClickReachesOnButtonFromAShownButtonOnly)
{
    LoggingPage page;
    page.pageButtons[kHidden].clicked = 1;
    page.pageButtons[1].clicked = 1;
    int taken = kUnder;
    EXPECT_TRUE(page.TakeButtonClick(&taken));
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(page.clicks, (std::vector<int>{1}));
    EXPECT_FALSE(page.TakeButtonClick()) << "a click is taken once";
    EXPECT_EQ(page.clicks, (std::vector<int>{1}));
    EXPECT_EQ(page.pageButtons[kHidden].clicked, 1) << "a hidden button's click is left alone";
}

} // namespace
} // namespace zmtest

// The props screen of the hub's selected scene: the first cast member that the props catalogue
// lists is offered with one option per item of its group; a pick is only pending until accept
// makes it the group's choice, back forgets it, and Escape does nothing. Back and accept have
// their own regions, apart from the category's.
#include "app/pages/selection/optionscreenfixture.h"
#include "app/pages/selection/propsselectionpage.h"
#include "platform/input/keyboard.h"

#include <cstdlib>

namespace zmtest {
namespace {

constexpr int kCar = 0, kBack = 4, kAccept = 5;

class PropsScreenTest : public OptionScreenTest {
protected:
    PropsSelectionPage* Screen()
    {
        return dynamic_cast<PropsSelectionPage*>(app->pages[kPropsSelectionPage]);
    }
    // A props group of the given number of items for the first cast member of the scene.
    CatalogGroup* GiveProps(int scene, int items)
    {
        const ActorEntry& first = app->project.scenes[scene].cast.at(0);
        const std::string look = first.lookName.empty() ? first.key : first.lookName;
        std::string text = "Props " + look;
        for (int k = 1; k < items; ++k)
            text += " " + look + "_prop" + std::to_string(k);
        app->project.props.Parse(text + " $car .");
        return app->project.props.GetGroup(0);
    }
};

TEST_F(PropsScreenTest, APickWaitsForAcceptBackForgetsItEscapeDoesNothing)
{
    CatalogGroup* group = GiveProps(0, 2);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->items.size(), 2u);
    Open(kPropsSelectionPage, 0);
    PropsSelectionPage* screen = Screen();
    ASSERT_EQ(screen->categoryCount, 1);
    EXPECT_EQ(screen->optionCount[0], 2) << "one option per item of the group";
    EXPECT_TRUE(screen->categoryButtons[0].selected);
    EXPECT_TRUE(screen->optionButtons[0].selected) << "the group's choice shows on entry";

    Act(kOptionGreen, 1);
    EXPECT_EQ(group->second, 1) << "the pick is pending";
    EXPECT_EQ(group->chosen, 0) << "a pick alone changed the choice";
    // The category's region is not back or accept; Escape is not read.
    Act(kOptionGrey, kCar);
    Key(platform::VK_ESCAPE);
    Step();
    EXPECT_TRUE(On(kPropsSelectionPage));
    Act(kOptionGrey, kBack);
    EXPECT_TRUE(On(kRemakeVideoPage));
    EXPECT_EQ(group->second, 0) << "back did not forget the pending pick";
    EXPECT_EQ(group->chosen, 0);

    Open(kPropsSelectionPage, 0);
    EXPECT_TRUE(screen->optionButtons[0].selected);
    Act(kOptionGreen, 1);
    Act(kOptionGrey, kAccept);
    EXPECT_TRUE(On(kRemakeVideoPage));
    EXPECT_EQ(group->chosen, 1);
    EXPECT_EQ(group->second, 1);

    Open(kPropsSelectionPage, 0);
    EXPECT_TRUE(screen->optionButtons[1].selected) << "the accepted choice shows on the next entry";
    EXPECT_FALSE(screen->optionButtons[0].selected);
}

TEST_F(PropsScreenTest, TheOptionsFollowTheGroupOfEachEntry)
{
    // A bigger group after a smaller one gets all its options back, and the other scenes'
    // members are not offered for this scene.
    const struct {
        int scene;
        int items;
        int options;
    } cases[] = {{0, 2, 2}, {0, 4, 4}, {1, 3, 3}, {0, 6, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.scene) + " " + std::to_string(c.items));
        GiveProps(c.scene, c.items);
        Open(kPropsSelectionPage, c.scene);
        EXPECT_EQ(Screen()->categoryCount, 1);
        EXPECT_EQ(Screen()->optionCount[0], c.options);
        EXPECT_EQ(Screen()->groups.size(), 1u);
        Act(kOptionGrey, kBack);
        EXPECT_TRUE(On(kRemakeVideoPage));
    }
}

TEST_F(PropsScreenTest, WithoutPropsGroupsAcceptAndBackChangeNothing)
{
    // The demo catalogue lists no props: the strip still names the car, but a pick has no group
    // to go to.
    ASSERT_EQ(app->project.props.GroupCount(), 0);
    for (int leave : {kBack, kAccept}) {
        Open(kPropsSelectionPage, 0);
        EXPECT_TRUE(Screen()->groups.empty());
        Act(kOptionGreen, 2);
        Act(kOptionGrey, leave);
        EXPECT_TRUE(On(kRemakeVideoPage));
        EXPECT_EQ(app->project.currentScene, 0);
    }
}

// The hub's view of the scene, as BGRA rows of the white region's pixels.
std::vector<uint8_t> ViewPixels(const std::vector<uint8_t>& frame, int width, const ozmLayoutRect& r)
{
    std::vector<uint8_t> out;
    for (int y = r.top + 1; y < r.bottom; ++y)
        for (int x = r.left + 1; x < r.right; ++x)
            for (int c = 0; c < 3; ++c)
                out.push_back(frame[(static_cast<size_t>(y) * width + x) * 4 + c]);
    return out;
}

double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    return a.empty() ? 0.0 : sum / static_cast<double>(a.size());
}

TEST_F(PropsScreenTest, AcceptDressesTheMemberInTheChosenTextureSet)
{
    GiveProps(0, 2);
    const ozmLayoutColour white{1.0f, 1.0f, 1.0f, 1.0f};
    const auto hubView = [&](const std::string& name) {
        EXPECT_TRUE(On(kRemakeVideoPage));
        Step(3);
        int w = 0, h = 0;
        const std::vector<uint8_t> frame = ReadFrame(w, h);
        EXPECT_TRUE(WritePng(OutputPath("props_" + name + ".png", "options"), frame.data(), w, h, 1));
        const ozmLayoutRect* r = Current()->layout.GetRect(white, 0);
        return r ? ViewPixels(frame, w, *r) : std::vector<uint8_t>{};
    };
    Open(kRemakeVideoPage, 0);
    const std::vector<uint8_t> before = hubView("hub_before");
    ASSERT_FALSE(before.empty());
    // Back leaves the member as it was; accept of the second option shows its second set.
    Open(kPropsSelectionPage, 0);
    Act(kOptionGreen, 1);
    Act(kOptionGrey, kBack);
    const std::vector<uint8_t> afterBack = hubView("hub_after_back");
    Open(kPropsSelectionPage, 0);
    Act(kOptionGreen, 1);
    Act(kOptionGrey, kAccept);
    const std::vector<uint8_t> afterAccept = hubView("hub_after_accept");
    const double still = MeanDifference(before, afterBack);
    const double dressed = MeanDifference(before, afterAccept);
    EXPECT_LT(still, 0.5) << "back changed the scene";
    EXPECT_GT(dressed, still + 0.5) << "accept did not change the member's look";
}

TEST_F(PropsScreenTest, Picture)
{
    GiveProps(0, 3);
    Open(kPropsSelectionPage, 0);
    Act(kOptionGreen, 1);
    Step(2);
    EXPECT_TRUE(Picture("props")) << "the screen is mostly dark";
}

} // namespace
} // namespace zmtest

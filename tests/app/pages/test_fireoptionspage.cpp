// The fire screen on the demo tree: the slider shows half the scene's fire value, accept stores
// twice its fraction, back and the scenes without fire options change nothing, and the flame
// preview's height follows the slider within the layout's red region.
#include "app/pages/fireoptionspage.h"
#include "app/screenfixture.h"
#include "testsupport/pictureoutput.h"

#include <algorithm>

namespace zmtest {
namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kRed{1.0f, 0.0f, 0.0f, 1.0f};
const ozmLayoutColour kBlue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr int kBack = 0, kAccept = 1;

class FireOptionsTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        Enter(kRemakeVideoPage);
    }
    // Enters the fire screen of the scene with the given fire value.
    void EnterFor(int scene, float fireValue)
    {
        app->project.scenes[scene].ApplySetOptionValue(fireValue);
        app->selectedScene = scene;
        Enter(kFireOptionsPage);
        Step();
    }
    FireOptionsPage* Page() { return dynamic_cast<FireOptionsPage*>(app->pages[kFireOptionsPage]); }
    float FireValue(int scene) { return app->project.scenes[scene].setOptionValue; }
    // Holds the button on the slider's track and moves the mouse to x.
    void DragSliderTo(int x)
    {
        Press(kBlue, 0);
        int cx = 0, cy = 0;
        ASSERT_TRUE(Centre(kBlue, 0, cx, cy));
        MoveMouse(x, cy);
        Step();
        ReleaseMouse();
    }
    void SavePicture(const std::string& name)
    {
        int w = 0, h = 0;
        const std::vector<uint8_t> bgra = ReadFrame(w, h);
        EXPECT_TRUE(WritePng(OutputPath(name + ".png", "screens"), bgra.data(), w, h, 1));
    }
    // The BGRA pixel of a frame read with ReadFrame.
    static uint32_t PixelAt(const std::vector<uint8_t>& bgra, int width, int x, int y)
    {
        const size_t i = (static_cast<size_t>(y) * width + x) * 4;
        return bgra[i] | bgra[i + 1] << 8 | bgra[i + 2] << 16;
    }
};

TEST_F(FireOptionsTest, SliderShowsHalfTheFireValueAndAcceptWithoutMovingKeepsIt)
{
    const struct {
        int scene;
        float value;
        int slider;
    } cases[] = {
        {0, 1.0f, 500}, {3, 1.0f, 500}, {0, 0.0f, 0}, {3, 2.0f, 1000}, {0, 0.5f, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scene " << c.scene + 1 << ", value " << c.value);
        EnterFor(c.scene, c.value);
        ASSERT_TRUE(Page()->sliderCreated);
        EXPECT_EQ(Page()->strength.value, c.slider);
        Click(kGrey, kAccept);
        ASSERT_EQ(app->current, app->pages[kRemakeVideoPage]) << "accept goes back to the hub";
        EXPECT_FLOAT_EQ(FireValue(c.scene), c.value);
    }
}

TEST_F(FireOptionsTest, DraggedToTheEndsAcceptGivesTwoOrZeroAndBackKeepsTheValue)
{
    EnterFor(0, 1.0f);
    ASSERT_NE(Page()->layout.GetRect(kBlue, 0), nullptr);
    // The layout is traced again on every entry: keep a copy.
    const ozmLayoutRect track = *Page()->layout.GetRect(kBlue, 0);
    DragSliderTo(track.right + 40);
    EXPECT_EQ(Page()->strength.value, 1000);
    SavePicture("fire_full");
    Click(kGrey, kAccept);
    ASSERT_EQ(app->current, app->pages[kRemakeVideoPage]);
    EXPECT_FLOAT_EQ(FireValue(0), 2.0f);

    EnterFor(3, 1.0f);
    DragSliderTo(track.left - 40);
    EXPECT_EQ(Page()->strength.value, 0);
    Click(kGrey, kAccept);
    EXPECT_FLOAT_EQ(FireValue(3), 0.0f);

    EnterFor(3, 1.5f);
    DragSliderTo(track.right + 40);
    Click(kGrey, kBack);
    ASSERT_EQ(app->current, app->pages[kRemakeVideoPage]) << "back goes to the hub";
    EXPECT_FLOAT_EQ(FireValue(3), 1.5f);
    EXPECT_FLOAT_EQ(FireValue(0), 2.0f) << "the other scene keeps its value";
}

TEST_F(FireOptionsTest, SecondAndThirdScenesHaveNoSliderAndKeepTheirValue)
{
    for (int scene : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "scene " << scene + 1);
        EnterFor(scene, 1.25f);
        EXPECT_FALSE(Page()->sliderCreated);
        EXPECT_FALSE(Page()->strength.track.HasSprite()) << "no slider is made";
        EXPECT_NE(Page()->backgroundName.find("w_fireBackground_nooptions"), std::string::npos);
        if (scene == 1)
            SavePicture("fire_nooptions");
        // Clicks where the slider would be move nothing; accept and back change nothing.
        DragSliderTo(Page()->layout.GetRect(kBlue, 0)->right + 40);
        Click(kGrey, scene == 1 ? kAccept : kBack);
        ASSERT_EQ(app->current, app->pages[kRemakeVideoPage]);
        EXPECT_FLOAT_EQ(FireValue(scene), 1.25f);
    }
}

TEST_F(FireOptionsTest, PreviewHeightFollowsTheSliderWithinTheRedRegion)
{
    EnterFor(0, 1.0f);
    ASSERT_NE(Page()->layout.GetRect(kRed, 0), nullptr);
    // The layout is traced again on every entry: keep a copy.
    const ozmLayoutRect region = *Page()->layout.GetRect(kRed, 0);
    const ozmLayoutRect* r = &region;
    const int h = r->bottom - r->top + 1;
    // Slider value -> the preview's lower and upper edges (whole pixels).
    const struct {
        float value;
        int lower, upper;
    } cases[] = {
        {0.0f, static_cast<int>(r->bottom - h / 7.0f), static_cast<int>(r->bottom - h / 7.0f)}, // no height
        {1.0f, static_cast<int>(r->bottom - h / 14.0f), static_cast<int>(r->bottom - h / 14.0f - h / 2.0f)},
        {2.0f, r->bottom, r->bottom - h}, // the whole region
    };
    std::vector<uint8_t> frames[3];
    int w = 0, height = 0;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        SCOPED_TRACE(testing::Message() << "fire value " << c.value);
        EnterFor(0, c.value);
        const ImageWidget& preview = Page()->preview;
        ASSERT_TRUE(preview.HasSprite());
        EXPECT_EQ(preview.left, r->left);
        EXPECT_EQ(preview.right, r->right);
        EXPECT_EQ(preview.bottom, c.lower);
        EXPECT_EQ(preview.top, c.upper);
        frames[k] = ReadFrame(w, height);
        // The flame plays its picture list: another picture after a few frames.
        const ozmTextureBase* picture = preview.GetTexture();
        Step(3);
        EXPECT_NE(preview.GetTexture(), picture) << "the flame moves";
        Click(kGrey, kBack);
    }
    EXPECT_TRUE(WritePng(OutputPath("fire_half.png", "screens"), frames[1].data(), w, height, 1));
    // The flame is drawn: at the region's middle height the full flame differs from the empty
    // one in some column of the region.
    const int y = (r->top + r->bottom) / 2;
    bool drawn = false;
    for (int x = r->left + 1; x < r->right && !drawn; ++x)
        drawn = PixelAt(frames[0], w, x, y) != PixelAt(frames[2], w, x, y);
    EXPECT_TRUE(drawn) << "the full flame shows in the region";
}

TEST_F(FireOptionsTest, WithoutTheRedRegionThePreviewIsLeftOut)
{
    EnterFor(0, 1.0f);
    FireOptionsPage* page = Page();
    auto& entries = page->layout.entries;
    const size_t before = entries.size();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const ozmLayoutEntry& e) {
                                     return e.colour.r == 1.0f && e.colour.g == 0.0f && e.colour.b == 0.0f;
                                 }),
                  entries.end());
    ASSERT_LT(entries.size(), before) << "the layout had a red region";
    const ImageWidget& preview = page->preview;
    const int top = preview.top, bottom = preview.bottom;
    ASSERT_NE(page->layout.GetRect(kBlue, 0), nullptr);
    DragSliderTo(page->layout.GetRect(kBlue, 0)->right + 40);
    EXPECT_EQ(page->strength.value, 1000) << "the slider still works";
    EXPECT_EQ(preview.top, top) << "the preview was not moved";
    EXPECT_EQ(preview.bottom, bottom);
    Click(kGrey, kAccept);
    EXPECT_FLOAT_EQ(FireValue(0), 2.0f);
}

} // namespace
} // namespace zmtest

/*
 * Tests ImageWidget, ImageButton and SliderWidget against a simulated mouse. The areas covered are
 * hit-testing, placement and sprite vertices, button state pictures, the click latch, caption
 * placement, recoloured states, and slider geometry and dragging. Each test makes small pictures
 * with the fixture's Picture helper and sets the mouse with Mouse(x, y, held, pressed, released),
 * naming the flags as the tap test's table does. It calls Update once per simulated frame and then
 * reads the widget's public fields. Rectangles are inclusive, so a widget at x 10 with width 40
 * ends at 49.
 */
#include <gtest/gtest.h>

#include "engine/gui/imagebutton.h"
#include "engine/gui/imagewidget.h"
#include "engine/gui/sliderwidget.h"
#include "engine/load/ozmbmpwriter.h"
#include "engine/render/texture/ozmtexture.h"

#include "guipage.h"
#include <filesystem>

namespace {

using Widgets = zmtest::GuiPage;

// Hit-testing includes both edges: the widget at 10,20 sized 100 by 50 accepts 110,70 but rejects
// x 111 and x 9. The press position is divided by the inclusive pixel count, so x 110 gives
// (110-10)/101 and y 45 gives (45-20)/51. Releasing over the widget keeps hover, and moving off
// clears it.
TEST_F(Widgets, HitTestIncludesEdgesAndPressPositionIsRelative)
{
    ImageWidget w;
    ASSERT_TRUE(w.Load(Picture("w.bmp", 8, 8, 0xFF2040FF, 0xFFFFFFFF).c_str(), 10, 20, 100, 50, 0, false,
                       false, false));
    EXPECT_TRUE(w.HitTest(10, 20));
    EXPECT_TRUE(w.HitTest(110, 70));
    EXPECT_FALSE(w.HitTest(111, 20));
    EXPECT_FALSE(w.HitTest(9, 20));

    Mouse(110, 45, true, true);
    w.Update(true);
    EXPECT_EQ(w.pressed, 1);
    EXPECT_EQ(w.hover, 1);
    EXPECT_FLOAT_EQ(w.relX, 100.0f / 101.0f);
    EXPECT_FLOAT_EQ(w.relY, 25.0f / 51.0f);
    Mouse(50, 45, false);
    w.Update(true);
    EXPECT_EQ(w.pressed, 0);
    EXPECT_EQ(w.hover, 1);
    Mouse(300, 45, false);
    w.Update(true);
    EXPECT_EQ(w.hover, 0);
}

// With layer 3 at 100,50, a centred 20 by 10 widget at 40,30 covers 30..50 by 25..35 inside the
// layer. Its screen vertices add the offset: vertex 0 is at 130,85 and vertex 3 at 150,75. The
// centre on screen is 140,80.
TEST_F(Widgets, PlacementInALayerAndByCentre)
{
    engine->viewportSet.viewports[3].x = 100;
    engine->viewportSet.viewports[3].y = 50;
    ImageWidget w;
    ASSERT_TRUE(w.Place(40, 30, 20, 10, 3, true, true, false));
    EXPECT_EQ(w.left, 30);
    EXPECT_EQ(w.top, 25);
    EXPECT_EQ(w.right, 50);
    EXPECT_EQ(w.bottom, 35);
    EXPECT_FLOAT_EQ(w.sprite->vertices[0].x, 130); // bottom-left on screen
    EXPECT_FLOAT_EQ(w.sprite->vertices[0].y, 85);
    EXPECT_FLOAT_EQ(w.sprite->vertices[3].x, 150); // top-right
    EXPECT_FLOAT_EQ(w.sprite->vertices[3].y, 75);
    EXPECT_TRUE(w.IsTranslucent());
    float x, y;
    w.GetScreenPosition(true, x, y);
    EXPECT_FLOAT_EQ(x, 140);
    EXPECT_FLOAT_EQ(y, 80);

    // MoveToScreen takes screen coordinates and subtracts the layer offset, so 200,100 becomes
    // left 100 and top 50 with the width kept.
    w.MoveToScreen(200, 100, false);
    EXPECT_EQ(w.left, 100);
    EXPECT_EQ(w.top, 50);
    EXPECT_EQ(w.right - w.left, 20);
    EXPECT_TRUE(w.IsTranslucent()) << "moving keeps the translucency";

    w.SetBrightness(0.5f);
    // Brightness 0.5 gives 127 in each of three colour bytes, and 65793 is 0x010101.
    EXPECT_EQ(w.sprite->vertices[2].colour, 127u * 65793u);
    // The bottom vertices take the fourth argument as v and the top ones take the second, so
    // vertex 0 gets v 1.0 and vertex 3 gets v 0.5.
    w.SetTexCoords(0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_FLOAT_EQ(w.sprite->vertices[0].u, 0.25f);
    EXPECT_FLOAT_EQ(w.sprite->vertices[0].v, 1.0f);
    EXPECT_FLOAT_EQ(w.sprite->vertices[3].u, 0.75f);
    EXPECT_FLOAT_EQ(w.sprite->vertices[3].v, 0.5f);
    w.Release();
    EXPECT_EQ(w.valid, 0);
    EXPECT_FALSE(w.HasSprite());
}

class Buttons : public zmtest::GuiPage {
protected:
    // Writes state pictures 0, 1 and 2 as .bmp or .tga, each 8 by 8 in its own colour, and adds
    // 3.tga on request. Returns the folder path that ImageButton::Create takes.
    std::string Folder(const std::string& name, bool withTga3 = false, bool bmpStates = true)
    {
        const char* ext = bmpStates ? "bmp" : "tga";
        const uint32_t colours[] = {0xFF404040, 0xFF4040C0, 0xFFC04040, 0xFF40C040};
        for (int s = 0; s < 3; ++s) {
            Picture(name + "/" + std::to_string(s) + "." + ext, 8, 8, colours[s], 0xFFFFFFFF);
        }
        if (withTga3)
            Picture(name + "/3.tga", 8, 8, colours[3], 0xFFFFFFFF);
        return dir / name;
    }
};

// Create at 10,10 sized 40 by 20 gives states ending at 49 and 29. A folder that does not exist
// makes Create fail.
TEST_F(Buttons, StatesFromTheFolder)
{
    // A 3.tga beside 2.bmp is not used: the selected state is the pressed picture.
    Picture("plain/3.tga", 8, 8, 0xFF00FF00, 0xFF00FF00);
    ImageButton b;
    ASSERT_TRUE(b.Create(Folder("plain").c_str(), 10, 10, 40, 20, 0));
    EXPECT_EQ(b.states[0].right, 49);
    EXPECT_EQ(b.states[0].bottom, 29);
    ASSERT_NE(b.states[2].GetTexture(), nullptr);
    EXPECT_EQ(b.states[3].GetTexture(), b.states[2].GetTexture())
        << "the selected state is the pressed picture";

    ImageButton missing;
    EXPECT_FALSE(missing.Create((dir / "nothing").c_str(), 0, 0, 10, 10, 0));

    // Without 2.bmp and 3.tga the selected state shows the normal picture.
    ImageButton noSelected;
    ASSERT_TRUE(noSelected.Create(Folder("nosel", false, false).c_str(), 0, 0, 10, 10, 0));
    EXPECT_EQ(noSelected.states[3].GetTexture(), noSelected.states[0].GetTexture());
}

TEST_F(Buttons, WithoutAnyBmpTheTgaPicturesAreUsed)
{
    // With .tga states and a 3.tga present, state 3 has a texture of its own, loaded from 3.tga.
    ImageButton b;
    ASSERT_TRUE(b.Create(Folder("tgas", true, false).c_str(), 10, 10, 40, 20, 0));
    for (int s = 0; s < 4; ++s)
        EXPECT_NE(b.states[s].GetTexture(), nullptr) << s;
    EXPECT_NE(b.states[3].GetTexture(), b.states[2].GetTexture());
    EXPECT_NE(b.states[3].GetTexture()->GetName().find("3.tga"), std::string::npos);
}

// A press inside arms the button and shows state 2, and a release inside sets clicked and shows
// state 3. With no mouse activity the next update clears clicked and shows hover state 1. Moving
// out while held disarms the button and shows state 0, so a later release over it is no click, and
// a press begun outside gives no click either. When idle, selected shows state 3, and
// stickyPressed turns that into 2.
TEST_F(Buttons, ClickLatchOverThreeFrames)
{
    ImageButton b;
    ASSERT_TRUE(b.Create(Folder("latch").c_str(), 100, 100, 40, 20, 0));
    Mouse(120, 110, true, true); // frame 1: press inside
    b.Update(true);
    EXPECT_EQ(b.armed, 1);
    EXPECT_EQ(b.clicked, 0);
    EXPECT_EQ(b.shownState, 2);
    Mouse(121, 110, false, false, true); // frame 2: release inside
    b.Update(true);
    EXPECT_EQ(b.clicked, 1);
    EXPECT_EQ(b.shownState, 3);
    EXPECT_TRUE(b.TakeClick());
    EXPECT_FALSE(b.TakeClick()) << "a click is consumed when read";
    Mouse(121, 110, false); // frame 3: nothing
    b.Update(true);
    EXPECT_EQ(b.clicked, 0);
    EXPECT_EQ(b.shownState, 1) << "hover picture";

    // Press inside, leave, release outside: no click.
    Mouse(120, 110, true, true);
    b.Update(true);
    Mouse(300, 300, true);
    b.Update(true);
    EXPECT_EQ(b.armed, 0);
    EXPECT_EQ(b.shownState, 0);
    Mouse(120, 110, false, false, true);
    b.Update(true);
    EXPECT_EQ(b.clicked, 0);

    // A press that started elsewhere and is released over the button is no click.
    Mouse(300, 300, true, true);
    b.Update(true);
    Mouse(120, 110, true);
    b.Update(true);
    Mouse(120, 110, false, false, true);
    b.Update(true);
    EXPECT_EQ(b.clicked, 0);

    b.selected = 1;
    Mouse(300, 300, false);
    b.Update(true);
    EXPECT_EQ(b.shownState, 3);
    b.stickyPressed = 1;
    b.Update(true);
    EXPECT_EQ(b.shownState, 2);
}

// What the mouse did since the last update, as the input map tells it, and whether the button
// clicks: a press and release in one update (a tap) is a whole click.
TEST_F(Buttons, APressAndReleaseInOneUpdateClickOnce)
{
    ImageButton b;
    ASSERT_TRUE(b.Create(Folder("tap").c_str(), 100, 100, 40, 20, 0));
    // One row per update: mouse x with y fixed at 110, inside the button's 100..119, then the
    // held, pressed and released flags, whether TakeClick must report a click, and which state
    // must show.
    struct Update {
        int x;
        bool held, pressed, released;
        bool click;
        int shown;
    };
    // In the third case, the second row's release completes the first press as a click and its new
    // press arms again. The third row's release then clicks a second time.
    const struct {
        const char* what;
        std::vector<Update> updates;
    } cases[] = {
        {"a tap over the button", {{120, false, true, true, true, 3}, {120, false, false, false, false, 1}}},
        {"a tap beside it", {{300, false, true, true, false, 0}}},
        {"held, then released and pressed again in one update: the first press clicks",
         {{120, true, true, false, false, 2},
          {120, true, true, true, true, 2},
          {120, false, false, true, true, 3}}},
        {"a release of a press begun beside it, then a tap over it",
         {{300, true, true, false, false, 0}, {120, false, true, true, true, 3}}},
    };
    // Each case starts with one idle update with the mouse outside, so no armed or clicked state
    // carries over from the previous case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mouse(300, 300, false);
        b.Update(true);
        for (size_t i = 0; i < c.updates.size(); ++i) {
            const Update& u = c.updates[i];
            Mouse(u.x, 110, u.held, u.pressed, u.released);
            b.Update(true);
            EXPECT_EQ(b.TakeClick(), u.click) << "update " << i;
            EXPECT_EQ(b.shownState, u.shown) << "update " << i;
        }
    }
}

// The low-right button's caption box is right-aligned at 559, and its bottom is at 421, 8 above
// the button's bottom at 429. The top-left button's box starts at x 20 with its top at 57, 8 below
// that button's bottom at 49. The same text gives the same width in both.
TEST_F(Buttons, CaptionBoxSidesByScreenQuarter)
{
    ImageButton lowRight, topLeft;
    ASSERT_TRUE(lowRight.Create(Folder("a").c_str(), 500, 400, 60, 30, 0));
    ASSERT_TRUE(topLeft.Create(Folder("b").c_str(), 20, 20, 60, 30, 0));
    lowRight.SetCaption("Play");
    topLeft.SetCaption("Play");
    EXPECT_EQ(lowRight.caption.right, 559);
    EXPECT_LT(lowRight.caption.left, 559);
    EXPECT_EQ(lowRight.caption.bottom, 429 - 8);
    EXPECT_EQ(topLeft.caption.left, 20);
    EXPECT_GT(topLeft.caption.right, 24);
    EXPECT_EQ(topLeft.caption.top, 49 + 8);
    EXPECT_EQ(topLeft.caption.right - topLeft.caption.left, lowRight.caption.right - lowRight.caption.left);

    // With no scene current there is no font to measure with: the box is only its padding.
    scene->Leave();
    ImageButton alone;
    ASSERT_TRUE(alone.Create(Folder("c").c_str(), 20, 20, 60, 30, 0));
    alone.SetCaption("Play");
    EXPECT_EQ(alone.caption.right - alone.caption.left, 4);
}

// The red mark is added by decoding the picture, setting pixel 5,4 and writing the BMP back. The
// table maps key 1 to black, key 2 to full green with red rising 0.25 per state, and key 3 to
// yellow. Reading each state back checks 0,0 for black, 3,3 for that state's red and 5,4 for
// yellow.
TEST_F(Buttons, RecolouredStates)
{
    // Border white (key 1), inside blue (key 2), a red mark (key 3).
    const std::string file = Picture("rec.bmp", 8, 8, 0xFF0000FF, 0xFFFFFFFF);
    {
        ozmImage* image = ozmGetImageReaders().loadImageFile(file.c_str(), false);
        ASSERT_NE(image, nullptr);
        image->SetPixel(5, 4, ozmColor(1, 0, 0, 1));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ozmWriteBmp(*image, ozmBmpWriteOptions{}, bytes));
        zmtest::WriteBytes(file, bytes.data(), bytes.size());
        delete image;
    }
    ozmButtonColours table;
    for (int s = 0; s < 4; ++s) {
        table.colours[0][s] = ozmColor(0, 0, 0, 1);
        table.colours[1][s] = ozmColor(s * 0.25f, 1, 0, 1);
        table.colours[2][s] = ozmColor(1, 1, 0, 1);
    }
    ImageButton b;
    ASSERT_TRUE(b.CreateRecoloured(file.c_str(), table, 10, 10, 32, 32, 0));
    for (int s = 0; s < 4; ++s) {
        auto* t = dynamic_cast<ozmTexture*>(b.states[s].GetTexture());
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->ReadBack());
        ozmColor c;
        t->GetImage()->GetPixel(0, 0, c);
        EXPECT_NEAR(c.r + c.g + c.b, 0.0f, 0.01f) << s;
        t->GetImage()->GetPixel(3, 3, c);
        EXPECT_NEAR(c.r, s * 0.25f, 0.01f) << s;
        EXPECT_NEAR(c.g, 1.0f, 0.01f) << s;
        t->GetImage()->GetPixel(5, 4, c);
        EXPECT_NEAR(c.r + c.g, 2.0f, 0.01f) << s;
        EXPECT_NEAR(c.b, 0.0f, 0.01f) << s;
    }

    // Two colours only: no third key, nothing else replaced.
    const std::string two = Picture("two.bmp", 8, 8, 0xFF0000FF, 0xFFFFFFFF);
    ImageButton c;
    ASSERT_TRUE(c.CreateRecoloured(two.c_str(), table, 10, 10, 32, 32, 0));
    // State 1 of the two-colour picture has red 0.25 from key 2 inside.
    auto* t = dynamic_cast<ozmTexture*>(c.states[1].GetTexture());
    ASSERT_TRUE(t->ReadBack());
    ozmColor px;
    t->GetImage()->GetPixel(4, 4, px);
    EXPECT_NEAR(px.r, 0.25f, 0.01f);

    const std::string tiny = Picture("tiny.bmp", 5, 5, 0xFF0000FF, 0xFFFFFFFF);
    ImageButton d;
    // A 5 by 5 picture makes CreateRecoloured fail.
    EXPECT_FALSE(d.CreateRecoloured(tiny.c_str(), table, 0, 0, 5, 5, 0));
}

class Sliders : public zmtest::GuiPage {
protected:
    // The base SetUp runs first, then the track and thumb pictures used by every slider test are
    // written.
    void SetUp() override
    {
        GuiPage::SetUp();
        track = Picture("track.bmp", 8, 8, 0xFF303030, 0xFF808080);
        thumb = Picture("thumb.bmp", 8, 8, 0xFFE0E0E0, 0xFFFFFFFF);
    }
    std::string track, thumb;
};

TEST_F(Sliders, GeometryWithStepButtons)
{
    SliderWidget s;
    ASSERT_TRUE(s.Create(100, 299, 50, 69, 0, track.c_str(), thumb.c_str(), nullptr, 0.9f, 0, 1000, true));
    EXPECT_EQ(s.horizontal, 1);
    EXPECT_EQ(s.stepDown.left, 100);
    EXPECT_EQ(s.stepDown.right, 119);
    EXPECT_EQ(s.stepUp.left, 280);
    EXPECT_EQ(s.stepUp.right, 299);
    EXPECT_EQ(s.track.left, 120);
    EXPECT_EQ(s.track.right, 279);
    EXPECT_EQ(s.thumb.left, 121);
    EXPECT_EQ(s.thumb.top, 51);
    EXPECT_EQ(s.thumb.right - s.thumb.left + 1, 17) << "18 wide less the two-pixel shrink, inclusive";
    EXPECT_EQ(s.thumb.right, 121 + 18 - 2);
    EXPECT_EQ(s.thumb.bottom, 51 + 20 - 2);

    s.SetFraction(1.5f);
    EXPECT_EQ(s.value, 1000);
    EXPECT_DOUBLE_EQ(s.GetFraction(), 1.0);
    EXPECT_GE(s.thumb.right, 276);
    EXPECT_LE(s.thumb.right, 279);
    s.SetFraction(-1.0f);
    EXPECT_EQ(s.value, 0);
    EXPECT_LE(s.thumb.left, 122);
}

// The range is 10..110. A press at x 200 jumps the thumb's centre there and starts a drag with a
// value between 50 and 70; the fraction is (value - 10) / 100. A release outside the viewport does
// not end the drag, but the next update with the mouse inside ends it.
TEST_F(Sliders, DraggingJumpsAndClamps)
{
    SliderWidget s;
    ASSERT_TRUE(s.Create(100, 299, 50, 69, 0, track.c_str(), thumb.c_str(), nullptr, 1.0f, 10, 110, false));
    // A press on the track far from the thumb jumps the thumb to the mouse.
    Mouse(200, 60, true, true);
    s.Update();
    EXPECT_EQ(s.dragging, 1);
    EXPECT_EQ(s.changed, 1);
    EXPECT_NEAR(s.thumb.centreX, 200, 1);
    EXPECT_GT(s.value, 50);
    EXPECT_LT(s.value, 70);
    EXPECT_NEAR(s.GetFraction(), (s.value - 10) / 100.0, 1e-9);

    Mouse(639, 60, true); // beyond the end, still in the viewport: clamped
    s.Update();
    EXPECT_EQ(s.value, 110);
    EXPECT_LE(s.thumb.right, 299);
    Mouse(-5, 60, true); // outside the viewport: nothing changes, still dragging
    s.Update();
    EXPECT_EQ(s.dragging, 1);
    Mouse(-5, 60, false, false, true); // released outside: still dragging
    s.Update();
    EXPECT_EQ(s.dragging, 1);
    Mouse(5, 60, false); // the next update inside ends it
    s.Update();
    EXPECT_EQ(s.dragging, 0);
    EXPECT_EQ(s.changed, 0);
    Mouse(0, 60, true, true);
    s.Update();
    EXPECT_EQ(s.dragging, 0) << "a press off the slider starts no drag";
}

TEST_F(Sliders, DraggedToEitherEndTheValueReachesTheRangeEndsWhateverTheThumbSize)
{
    // Slider heights giving thumbs of even and of odd size.
    for (int bottom : {69, 70, 85, 86}) {
        SCOPED_TRACE(testing::Message() << "slider 50.." << bottom);
        SliderWidget s;
        ASSERT_TRUE(s.CreateThin(100, 499, 50, bottom, 0, track.c_str(), thumb.c_str(), nullptr, 0.5f, 0,
                                 1000, false));
        // Middle row of the slider, for example 59 for bottom 69.
        const int y = (50 + bottom) / 2;
        Mouse(300, y, true, true);
        s.Update();
        Mouse(639, y, true);
        s.Update();
        EXPECT_EQ(s.value, 1000);
        EXPECT_LE(s.thumb.right, 499) << "the thumb stays on the track";
        Mouse(0, y, true);
        s.Update();
        EXPECT_EQ(s.value, 0);
        EXPECT_GE(s.thumb.left, 100);
        Mouse(0, y, false, false, true);
        s.Update();
    }
}

TEST_F(Sliders, DegenerateRangesAndThumbs)
{
    SliderWidget s;
    // With the minimum and maximum both 5, the fraction is 0 and a drag keeps the value at 5. The
    // caption Zoom gets a size of at least 1.
    ASSERT_TRUE(s.Create(0, 99, 0, 9, 0, track.c_str(), thumb.c_str(), "Zoom", 10.0f, 5, 5, false));
    EXPECT_DOUBLE_EQ(s.GetFraction(), 0.0);
    // The thumb fills the track: dragging cannot divide by a zero travel.
    Mouse(50, 5, true, true);
    s.Update();
    EXPECT_EQ(s.value, 5);
    EXPECT_GE(s.captionSize, 1);

    SliderWidget thin;
    // A 30-tall thin slider puts its track in rows 10..19. A track picture that does not exist
    // makes Create fail.
    ASSERT_TRUE(thin.CreateThin(0, 99, 0, 29, 0, track.c_str(), thumb.c_str(), nullptr, 1.0f, 0, 10, false));
    EXPECT_EQ(thin.track.top, 10);
    EXPECT_EQ(thin.track.bottom, 19);

    SliderWidget bad;
    EXPECT_FALSE(
        bad.Create(0, 99, 0, 9, 0, (dir / "none.bmp").c_str(), thumb.c_str(), nullptr, 1.0f, 0, 1, false));
}

} // namespace

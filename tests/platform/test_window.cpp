/*
 * Tests the platform window layer against the SDL video backend: a new window's size, icon,
 * visibility and full-screen state, the mouse click-through hint set by InitVideo, and a destroy
 * that posts exactly one WM_DESTROY. It also covers the desktop size, display modes filtered by
 * bit depth, and the remembered cursor visibility.
 */
#include <gtest/gtest.h>

#include "platform/window/messagepump.h"
#include "platform/window/window.h"
#include "testsupport/testsupport.h"

#include <SDL.h>

#include <string>

using namespace platform;

namespace {

TEST(Window, CreatedHiddenWithItsClientSize)
{
    ResetMessagePump();
    auto w = Window::Create("ozm_App", 320, 240);
    // A null window stops the test here, before any call below would use it.
    ASSERT_NE(w, nullptr) << "the test environment provides an offscreen display";
    // A new window stays hidden until Show is called.
    EXPECT_FALSE(w->IsVisible());
    int cw = 0, ch = 0;
    w->GetClientSize(cw, ch);
    EXPECT_EQ(cw, 320);
    EXPECT_EQ(ch, 240);
    w->SetClientSize(400, 300);
    w->GetClientSize(cw, ch);
    EXPECT_EQ(cw, 400);
    EXPECT_EQ(ch, 300);
    w->SetTitle("title");
    const uint32_t icon[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x00000000u};
    EXPECT_TRUE(w->SetIcon(icon, 2, 2));
    // A null pixel array is refused with false.
    EXPECT_FALSE(w->SetIcon(nullptr, 2, 2));
    w->Centre();
    w->Show();
    EXPECT_TRUE(w->IsVisible());
    EXPECT_FALSE(w->IsFullScreen());
}

// The first click on a window behind another both brings it forward and lands, unless the
// user's environment says how such a click is taken.
TEST(Window, TheClickThatBringsTheWindowForwardLands)
{
    // Each row gives the environment value (null leaves the variable unset) and the hint value
    // expected after InitVideo; unset yields "1".
    const struct {
        const char* environment; // none: unset
        const char* taken;
    } cases[] = {{nullptr, "1"}, {"0", "0"}, {"1", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment ? c.environment : "unset");
        zmtest::ScopedEnv env("SDL_MOUSE_FOCUS_CLICKTHROUGH", c.environment);
        ASSERT_TRUE(InitVideo());
        auto w = Window::Create("x", 64, 64);
        ASSERT_NE(w, nullptr);
        // A null hint is compared as the empty string, which matches no expected value.
        const char* hint = SDL_GetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH);
        EXPECT_STREQ(hint ? hint : "", c.taken);
    }
}

TEST(Window, DestroyPostsOneDestroyMessage)
{
    ResetMessagePump();
    auto w = Window::Create("x", 64, 64);
    ASSERT_NE(w, nullptr);
    w->Destroy();
    // The second Destroy must post nothing more, as the count below shows.
    w->Destroy();
    EXPECT_TRUE(w->IsDestroyed());
    int destroys = 0;
    WindowMessage m;
    while (PeekWindowMessage(m)) {
        if (m.message == WM_DESTROY)
            ++destroys;
    }
    EXPECT_EQ(destroys, 1);
    // Starting at -1 proves that GetClientSize wrote the 0.
    int cw = -1, ch = -1;
    w->GetClientSize(cw, ch);
    EXPECT_EQ(cw, 0) << "a destroyed window has no client area";
}

TEST(Window, DesktopSizeAndDisplayModes)
{
    int dw = 0, dh = 0;
    ASSERT_TRUE(GetDesktopSize(dw, dh));
    EXPECT_GT(dw, 0);
    EXPECT_GT(dh, 0);
    std::vector<DisplayMode> all = GetDisplayModes(0);
    ASSERT_FALSE(all.empty());
    for (const DisplayMode& m : all) {
        EXPECT_GT(m.width, 0);
        EXPECT_GT(m.bitsPerPixel, 0);
        // Each mode's own depth must give a non-empty result, since that mode qualifies, and every
        // mode returned must have that depth.
        std::vector<DisplayMode> same = GetDisplayModes(m.bitsPerPixel);
        EXPECT_FALSE(same.empty());
        for (const DisplayMode& s : same)
            EXPECT_EQ(s.bitsPerPixel, m.bitsPerPixel);
    }
    // Passing 0 above returned every mode, while a depth that no mode reports returns none.
    EXPECT_TRUE(GetDisplayModes(7).empty()) << "no display has 7-bit modes";
}

TEST(Window, CursorVisibilityIsRemembered)
{
    ShowCursor(false);
    EXPECT_FALSE(CursorShown());
    ShowCursor(true);
    EXPECT_TRUE(CursorShown());
    SetCursorShape(CursorShape::Wait);
    // The shape calls are checked only for completing, ending on Arrow.
    SetCursorShape(CursorShape::Arrow);
}

} // namespace

namespace {

TEST(Window, FullScreenInADisplayModeAndBack)
{
    auto w = Window::Create("full", 320, 240);
    ASSERT_NE(w, nullptr);
    std::vector<DisplayMode> modes = GetDisplayModes(32);
    ASSERT_FALSE(modes.empty());
    ASSERT_TRUE(w->SetFullScreen(modes.front()));
    EXPECT_TRUE(w->IsFullScreen());
    w->SetWindowed();
    EXPECT_FALSE(w->IsFullScreen());
    w->Destroy();
    // After Destroy, SetFullScreen fails and returns false.
    EXPECT_FALSE(w->SetFullScreen(modes.front())) << "no full screen without a window";
    ResetMessagePump();
}

} // namespace

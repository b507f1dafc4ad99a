/*
 * Runs the whole program in-process for screen tests. SetUp moves into the data tree and points
 * HOME at a temporary folder, then StartProgram builds the app on a manual clock that Step
 * advances together with each frame. StopProgram, RestartProgram and TearDown undo this in reverse
 * order. The mouse and key helpers inject platform input and then step, so every action is seen by
 * the frame that follows. LinkTreeWithout copies a tree as symlinks, leaving out the paths it is
 * given.
 */
#include "app/screenfixture.h"

#include "app/files/tuningfiles.h"
#include "engine/gui/ozmscene.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/input/keyboard.h"
#include "platform/window/messagepump.h"
#include "testsupport/pictureoutput.h"
#include "tools/generatedtree.h"

#include <algorithm>
#include <cstdlib>

namespace zmtest {

void ScreenTest::SetUp()
{
    // When no tree was set, the test runs in the generated one; an empty result stops the test
    // before the folder is changed.
    const std::string root = tree.empty() ? GeneratedTree() : tree.string();
    ASSERT_FALSE(root.empty());
    previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(root);
    home = std::make_unique<TempDir>();
    // Whether HOME existed is recorded, so TearDown can unset it rather than set it to an empty
    // value.
    if (const char* h = std::getenv("HOME")) {
        hadHome = true;
        previousHome = h;
    }
    setenv("HOME", home->Path().c_str(), 1);
    StartProgram();
}

void ScreenTest::StartProgram()
{
    // The message pump and injected keys are reset, so input left from a previous run cannot reach
    // the new program.
    platform::ResetMessagePump();
    platform::ReleaseInjectedKeys();
    auto output = std::make_unique<platform::ManualClockOutput>();
    // The raw pointer is kept before ownership moves into MediaControl. It is only valid while
    // media lives, and StopProgram clears it after media is reset.
    clock = output.get();
    media = std::make_unique<platform::MediaControl>(std::move(output));
    gNewLayout = 1;
    app = std::make_unique<MakerApp>(media.get());
    app->engine.SetGraphicsSystem(&system);
    app->engine.SetWindowSystem(&system);
    // The tuning files are read before Init.
    ReadTuningFiles();
    ASSERT_TRUE(app->Init(nullptr));
    // The app's fixed step matches kStepMs, so its frame time and the song clock move by the same
    // 40 ms.
    app->fixedStepMs = kStepMs;
    ASSERT_TRUE(app->Start());
    // The main menu loads no take; screens entered directly work on the default one.
    if (loadDefaultTake) {
        ASSERT_TRUE(app->project.SelectTake(0));
    }
    // One render and one step leave a drawn first frame before any test acts.
    ASSERT_TRUE(app->Render());
    Step();
}

void ScreenTest::StopProgram()
{
    // The app is shut down and destroyed before media, because it was given media.get() and must
    // not outlive it.
    if (app)
        app->Shutdown();
    app.reset();
    media.reset();
    clock = nullptr;
    platform::ReleaseInjectedKeys();
    platform::ResetMessagePump();
}

void ScreenTest::RestartProgram()
{
    StopProgram();
    StartProgram();
}

void ScreenTest::TearDown()
{
    StopProgram();
    // An empty previousFolder means SetUp failed before saving it, so the folder is left
    // unchanged.
    if (!previousFolder.empty())
        std::filesystem::current_path(previousFolder);
    if (hadHome)
        setenv("HOME", previousHome.c_str(), 1);
    else
        unsetenv("HOME");
}

void ScreenTest::Step(int frames)
{
    for (int i = 0; i < frames; ++i) {
        // mouseTime moves with the clock, so injected mouse events carry the current time.
        clock->AdvanceMilliseconds(kStepMs);
        mouseTime += kStepMs;
        ASSERT_TRUE(app->Frame());
        ASSERT_TRUE(app->Render());
    }
}

float ScreenTest::SongSeconds()
{
    float seconds = 0.0f, fraction = 0.0f;
    app->music.GetPosition(seconds, fraction);
    return seconds;
}

float ScreenTest::SongLength()
{
    return app->music.GetLength(1.0f);
}

void ScreenTest::PlayUntil(float seconds, int limit)
{
    // Stops at the limit even if the song has not reached the given time; the assert that follows
    // then reports the shortfall.
    for (int i = 0; i < limit && SongSeconds() < seconds; ++i)
        Step();
    ASSERT_GE(SongSeconds(), seconds) << "the song did not reach " << seconds << " s";
}

void ScreenTest::Enter(int page)
{
    ozmSceneBase* current = app->current;
    ASSERT_NE(current, nullptr);
    // The switch goes through the current page's next and finished fields, so one frame must run
    // before the app shows the new page.
    current->next = app->pages[page];
    current->finished = 1;
    Step();
    ASSERT_EQ(app->current, app->pages[page]);
}

MenuPage* ScreenTest::Current() const
{
    return dynamic_cast<MenuPage*>(ozmScene::Current());
}

bool ScreenTest::Centre(const ozmLayoutColour& key, int n, int& x, int& y) const
{
    const MenuPage* page = Current();
    const ozmLayoutRect* r = page ? page->layout.GetRect(key, n) : nullptr;
    if (!r)
        return false;
    // Integer midpoint: for example, left 10 and right 21 give x = 15.
    x = (r->left + r->right) / 2;
    y = (r->top + r->bottom) / 2;
    return true;
}

void ScreenTest::MoveMouse(int x, int y)
{
    mouseX = x;
    mouseY = y;
    platform::InjectMouseMove(x, y);
}

void ScreenTest::Press(const ozmLayoutColour& key, int n)
{
    int x = 0, y = 0;
    ASSERT_TRUE(Centre(key, n, x, y)) << "no region " << n;
    // The mouse is moved and a frame runs before the button goes down, so the screen sees the
    // hover first.
    MoveMouse(x, y);
    Step();
    MouseDown(x, y);
    Step();
}

void ScreenTest::MouseDown(int x, int y)
{
    MoveMouse(x, y);
    platform::InjectMouseButton(platform::MouseButton::Left, true, x, y, mouseTime);
}

void ScreenTest::MouseUp()
{
    // The release happens where the last MoveMouse or MouseDown left the pointer.
    platform::InjectMouseButton(platform::MouseButton::Left, false, mouseX, mouseY, mouseTime);
}

void ScreenTest::ReleaseMouse()
{
    MouseUp();
    Step(2);
}

void ScreenTest::Click(const ozmLayoutColour& key, int n)
{
    Press(key, n);
    ReleaseMouse();
}

void ScreenTest::Key(int virtualKey)
{
    platform::InjectKey(virtualKey, true);
    Step();
    platform::InjectKey(virtualKey, false);
    Step();
}

std::vector<uint8_t> ScreenTest::ReadFrame(int& width, int& height)
{
    width = app->engine.backBufferWidth;
    height = app->engine.backBufferHeight;
    // The buffer is zero-filled and comes back as zeros when there is no device.
    std::vector<uint8_t> bgra(static_cast<size_t>(width) * height * 4);
    gfx::Device* device = app->engine.Device() ? app->engine.Device()->Gfx() : nullptr;
    if (device) {
        const gfx::RECT r{0, 0, width, height};
        EXPECT_EQ(device->ReadPixels(r, bgra.data(), width * 4), gfx::S_OK);
    }
    return bgra;
}

ScreenTest::NoticePixels ScreenTest::RedPixelsOfTheNotice(const std::string& picture)
{
    int width = 0, height = 0;
    const std::vector<uint8_t> frame = ReadFrame(width, height);
    WritePng(OutputPath(picture + ".png", "screens"), frame.data(), width, height);
    std::vector<ozmLayoutRect> buttons;
    if (const MenuPage* page = Current())
        for (const PageButton& button : page->ButtonTable())
            if (const ozmLayoutRect* r = page->layout.GetRect(button.colour, button.region))
                buttons.push_back(*r);
    NoticePixels pixels;
    // Only the bottom 40 rows are scanned.
    for (int y = height - 40; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &frame[(static_cast<size_t>(y) * width + x) * 4]; // BGRA
            // A pixel counts as red when its red channel is above 150 and more than 60 above both
            // green and blue. For example, (B, G, R) = (120, 90, 200) counts, but (150, 40, 200)
            // does not, because 200 is not above 210.
            if (!(p[2] > 150 && p[2] > p[1] + 60 && p[2] > p[0] + 60))
                continue;
            ++pixels.red;
            // Each red pixel adds at most one, however many button rectangles hold it; the
            // rectangles exclude their right and bottom edges.
            pixels.onButtons += std::any_of(buttons.begin(), buttons.end(), [&](const ozmLayoutRect& r) {
                return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            });
        }
    return pixels;
}

void LinkTreeWithout(const std::filesystem::path& from, const std::filesystem::path& to,
                     const std::set<std::string>& omit, const std::filesystem::path& below)
{
    namespace fs = std::filesystem;
    // Paths in omit are compared as strings relative to the root and joined with "/". A folder
    // that holds an omitted path is made as a real folder and walked again; anything else is
    // linked whole. Example: with omit {"art/x.bmp"}, "art" is rebuilt, x.bmp is skipped and its
    // siblings become links.
    fs::create_directories(to / below);
    for (const fs::directory_entry& entry : fs::directory_iterator(from / below)) {
        const fs::path relative = below / entry.path().filename();
        if (omit.count(relative.string()))
            continue;
        const bool holdsOmitted = std::any_of(omit.begin(), omit.end(), [&](const std::string& path) {
            return path.rfind(relative.string() + "/", 0) == 0;
        });
        if (holdsOmitted)
            LinkTreeWithout(from, to, omit, relative);
        else
            fs::create_symlink(entry.path(), to / relative);
    }
}

} // namespace zmtest

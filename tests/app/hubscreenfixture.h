// The screens that edit a scene of the hub, entered from a test through the hub: the scene's tab
// is picked on the hub first, so the screen works on that scene. Act clicks a button and runs one
// more frame, so a screen switch it asks for has happened.
#pragma once

#include "app/pages/remakevideopage.h"
#include "app/screenfixture.h"
#include "testsupport/pictureoutput.h"

#include <string>
#include <vector>

namespace zmtest {

inline const ozmLayoutColour kHubGrey{0.5f, 0.5f, 0.5f, 1.0f};
inline const ozmLayoutColour kHubViewWhite{1.0f, 1.0f, 1.0f, 1.0f};

class HubScreenTest : public ScreenTest {
protected:
    VideoScene& Scene(int i) { return app->project.scenes[i]; }
    template <typename T> T* Page(int id) { return dynamic_cast<T*>(app->pages[id]); }
    bool OnHub() const { return app->current == app->pages[kRemakeVideoPage]; }
    // The hub with the scene's tab picked.
    void PickScene(int scene)
    {
        if (!OnHub())
            Enter(kRemakeVideoPage);
        Click(kHubGrey, scene);
        ASSERT_EQ(app->selectedScene, scene) << "the hub's tab";
    }
    // The hub with the scene's tab picked, then the page.
    void Open(int page, int scene)
    {
        PickScene(scene);
        if (!HasFatalFailure())
            Enter(page);
    }
    void Act(const ozmLayoutColour& key, int region)
    {
        Click(key, region);
        Step();
    }
    void Act(int region) { Act(kHubGrey, region); }
    // Clicks the current screen's button of that id where its button table puts it.
    void ActOnButton(int id)
    {
        const auto* page = dynamic_cast<const MenuPage*>(app->current);
        ASSERT_NE(page, nullptr);
        for (const PageButton& b : page->ButtonTable())
            if (b.id == id) {
                Act(b.colour, b.region);
                return;
            }
        ADD_FAILURE() << "the screen has no button " << id;
    }
    // The current screen written to test-output/<folder>/<picture>; counts the pixels of its
    // scene view whose colour (red, green, blue) passes the test, and their mean column.
    template <typename Test>
    int ViewPixels(const std::string& picture, const char* folder, Test test, double* meanX = nullptr)
    {
        int w = 0, h = 0;
        const std::vector<uint8_t> frame = ReadFrame(w, h);
        EXPECT_TRUE(WritePng(OutputPath(picture, folder), frame.data(), w, h, 1));
        const ozmLayoutRect* view = Current() ? Current()->layout.GetRect(kHubViewWhite, 0) : nullptr;
        EXPECT_NE(view, nullptr) << "the screen has a scene view";
        int n = 0;
        double sumX = 0.0;
        for (int y = view ? view->top : h; view && y < view->bottom && y < h; ++y)
            for (int x = view->left; x < view->right && x < w; ++x) {
                const uint8_t* p = &frame[(static_cast<size_t>(y) * w + x) * 4];
                if (test(p[2], p[1], p[0])) {
                    ++n;
                    sumX += x;
                }
            }
        if (meanX)
            *meanX = n ? sumX / n : -1.0;
        return n;
    }
};

} // namespace zmtest

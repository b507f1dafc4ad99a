// The option screens entered straight from a test (the program's own flow never leads to
// them): the demo take is loaded, the hub's selected scene is set by the test, and each click
// is followed by one more frame so a screen switch it asks for has happened.
#pragma once

#include "app/screenfixture.h"
#include "testsupport/pictureoutput.h"

#include <string>
#include <vector>

namespace zmtest {

inline const ozmLayoutColour kOptionGrey{0.5f, 0.5f, 0.5f, 1.0f};
inline const ozmLayoutColour kOptionGreen{0.0f, 1.0f, 0.0f, 1.0f};
inline const ozmLayoutColour kOptionRed{1.0f, 0.0f, 0.0f, 1.0f};

class OptionScreenTest : public ScreenTest {
protected:
    // Enters the page with the hub's selected scene (and the project's current scene) set.
    void Open(int page, int scene)
    {
        app->selectedScene = scene;
        app->project.currentScene = scene;
        Enter(page);
        Step();
    }
    void Act(const ozmLayoutColour& key, int region)
    {
        Click(key, region);
        Step();
    }
    bool On(int page) const { return app->current == app->pages[page]; }
    // The colour (B, G, R) at the centre of a region of the current screen.
    std::vector<int> CentreColour(const ozmLayoutColour& key, int region)
    {
        int x = 0, y = 0;
        EXPECT_TRUE(Centre(key, region, x, y)) << "no region " << region;
        int w = 0, h = 0;
        const std::vector<uint8_t> frame = ReadFrame(w, h);
        const size_t at = (static_cast<size_t>(y) * w + x) * 4;
        return {frame[at], frame[at + 1], frame[at + 2]};
    }
    // Writes the current screen to test-output/options/<name>.png; false when it is mostly dark.
    bool Picture(const std::string& name)
    {
        int w = 0, h = 0;
        const std::vector<uint8_t> frame = ReadFrame(w, h);
        EXPECT_TRUE(WritePng(OutputPath(name + ".png", "options"), frame.data(), w, h, 1));
        size_t lit = 0;
        for (size_t i = 0; i + 3 < frame.size(); i += 4)
            lit += frame[i] + frame[i + 1] + frame[i + 2] > 60 ? 1 : 0;
        return lit > frame.size() / 4 / 4;
    }
};

} // namespace zmtest

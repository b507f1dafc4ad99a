// The character choice on the demo data as the program shows it: the background paints no
// button-like box in a slot or character region that the page leaves empty for the scene.
#include "app/hubscreenfixture.h"
#include "app/pages/selection/castinglocationpage.h"
#include "tools/datagen/cast.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace zmtest {
namespace {

const ozmLayoutColour kRed{1.0f, 0.0f, 0.0f, 1.0f};
const ozmLayoutColour kBlue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr int kHubCharacters = 4;

class DemoCharacterPage : public HubScreenTest {};

bool Overlaps(const ImageButton& button, const ozmLayoutRect& r)
{
    const ImageWidget& face = button.states[0];
    return button.valid && face.left <= r.right && r.left <= face.right && face.top <= r.bottom &&
           r.top <= face.bottom;
}

// Whether any button of the page, of any row, lies in the region.
bool Filled(const CastingLocationPage& page, const ozmLayoutRect& r)
{
    for (int row = 0; row < kCastRows; ++row)
        for (int c = 0; c < kCastRowButtons; ++c)
            if (Overlaps(page.slotButtons[row][c], r) || Overlaps(page.characterButtons[row][c], r))
                return true;
    return false;
}

TEST_F(DemoCharacterPage, LeavesTheSlotAndCharacterPlacesItDoesNotFillBare)
{
    for (int s = 0; s < static_cast<int>(datagen::kDemoScenes.size()); ++s) {
        SCOPED_TRACE(datagen::kDemoScenes[static_cast<size_t>(s)].label);
        PickScene(s);
        Click(kHubGrey, kHubCharacters);
        auto* page = Page<CastingLocationPage>(kCastingLocationPage);
        ASSERT_EQ(app->current, page) << "the hub's characters button";
        ASSERT_GT(page->RowCount(), 0) << "the demo scene offers a choice";
        Step(2);
        int w = 0, h = 0;
        const std::vector<uint8_t> frame = ReadFrame(w, h);
        EXPECT_TRUE(WritePng(OutputPath("scene" + std::to_string(s + 1) + ".png", "democharacters"),
                             frame.data(), w, h, 1));
        auto at = [&](int x, int y) { return &frame[(static_cast<size_t>(y) * w + x) * 4]; };
        int filled = 0, bare = 0;
        for (const ozmLayoutColour& key : {kRed, kBlue}) {
            const ozmLayoutEntry* entry = page->layout.FindEntry(key);
            ASSERT_NE(entry, nullptr);
            for (const ozmLayoutRect& r : entry->rects) {
                if (Filled(*page, r)) {
                    ++filled;
                    continue;
                }
                ++bare;
                // The background's shading runs top to bottom: a bare place has rows of one colour,
                // as the ground just left of it. A box's edge or lettering breaks them.
                int worst = 0;
                for (int y = std::max(0, r.top - 2); y <= std::min(h - 1, r.bottom + 2); ++y) {
                    const uint8_t* ground = at(std::max(0, r.left - 4), y);
                    for (int x = std::max(0, r.left - 2); x <= std::min(w - 1, r.right + 2); ++x)
                        for (int k = 0; k < 3; ++k)
                            worst = std::max(worst, std::abs(at(x, y)[k] - ground[k]));
                }
                EXPECT_LE(worst, 6) << "a box is painted at " << r.left << "," << r.top
                                    << " where the page shows nothing";
            }
        }
        EXPECT_GT(filled, 0);
        EXPECT_GT(bare, 0) << "the scene uses every place: nothing to check";
        Act(kHubGrey, 0); // back
        ASSERT_TRUE(OnHub());
    }
}

} // namespace
} // namespace zmtest

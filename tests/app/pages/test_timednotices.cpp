// The pictures a screen shows for a while after an event (the save screen's "saved" notice and
// its failure line, the export screen's "video exported" badge) go when their time is up, also
// while the mouse is left still over a screen that nothing else moves: the notice's region is
// drawn again as it was before the notice came.
#include "app/exportscreenfixture.h"
#include "app/pages/exportvideopage.h"
#include "app/pages/savevideopage.h"
#include "testsupport/pictureoutput.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace zmtest {
namespace {

namespace fs = std::filesystem;

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kRed{1.0f, 0.0f, 0.0f, 1.0f};
// Save screen: slot 1's button; the failure line stands under the export button.
constexpr int kSlot1 = 0, kSaveScreenExport = 7;
// Export screen: its buttons.
constexpr int kExport = 4, kEndPoint = 5;
constexpr int kNoticeRegion = 0;
constexpr int kWaitMs = 5000;

class TimedNoticeTest : public ExportScreenTest {
protected:
    SaveVideoPage* Saver() { return dynamic_cast<SaveVideoPage*>(app->pages[kSaveVideoPage]); }
    ozmLayoutRect Region(const ozmLayoutColour& key, int n)
    {
        const ozmLayoutRect* r = Current() ? Current()->layout.GetRect(key, n) : nullptr;
        EXPECT_NE(r, nullptr) << "no region " << n;
        return r ? *r : ozmLayoutRect{};
    }
    // The band under the save screen's export button, where its failure line stands.
    ozmLayoutRect FailureLine()
    {
        ozmLayoutRect r = Region(kGrey, kSaveScreenExport);
        r.top = r.bottom;
        r.bottom = std::min(r.bottom + 40, app->engine.backBufferHeight);
        r.right = app->engine.backBufferWidth;
        return r;
    }
    // The pixels of the rectangle in the last frame drawn.
    std::vector<uint8_t> Pixels(const ozmLayoutRect& r, const std::string& picture)
    {
        int width = 0, height = 0;
        const std::vector<uint8_t> frame = ReadFrame(width, height);
        EXPECT_TRUE(WritePng(OutputPath(picture, "notices"), frame.data(), width, height, 1));
        std::vector<uint8_t> pixels;
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, height); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, width); ++x)
                for (int c = 0; c < 3; ++c)
                    pixels.push_back(frame[(static_cast<size_t>(y) * width + x) * 4 + c]);
        return pixels;
    }
    // How many of the two pictures' bytes differ.
    static size_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        size_t n = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] != b[i] ? 1 : 0;
        return n;
    }
    // Saving fails: the documents folder is a regular file.
    void BlockDocuments()
    {
        docs = fs::path(home->Path()) / "a-file";
        std::ofstream(docs) << "not a folder";
        SetVideosFolder(videos);
    }
};

TEST_F(TimedNoticeTest, ANoticeGoesWhenItsTimeIsUpWithoutInput)
{
    struct Case {
        const char* what;
        int page;
        std::function<void()> prepare; // on the screen, before the mouse goes to the button
        int button;                    // grey region clicked to bring the notice
        std::function<void()> finish;  // after the click, until the notice shows
        std::function<ozmLayoutRect()> region;
        std::function<bool()> shown;
    } cases[] = {
        {"saved", kSaveVideoPage,
         [&] { ASSERT_TRUE(app->project.SaveTake(1)) << "slot 1 holds a take before"; }, kSlot1, [] {},
         [&] { return Region(kRed, kNoticeRegion); }, [&] { return Saver()->SavedNoticeShown(); }},
        {"save_failed", kSaveVideoPage, [&] { BlockDocuments(); }, kSlot1, [] {},
         [&] { return FailureLine(); }, [&] { return Saver()->FailureShown(); }},
        {"video_exported", kExportVideoPage,
         [&] {
             Click(kGrey, kEndPoint);
             SetPoint(0.5f);
         },
         kExport,
         [&] {
             for (int i = 0; i < 500 && Exporter()->exporting; ++i)
                 Step();
         },
         [&] { return Region(kRed, kNoticeRegion); }, [&] { return Exporter()->BadgeShown(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Enter(c.page);
        c.prepare();
        int x = 0, y = 0;
        ASSERT_TRUE(Centre(kGrey, c.button, x, y));
        MoveMouse(x, y);
        Step(3);
        const ozmLayoutRect region = c.region();
        const std::string name = std::string(c.what) + "_";
        const std::vector<uint8_t> before = Pixels(region, name + "before.png");

        MouseDown(x, y);
        Step();
        MouseUp();
        Step(2);
        c.finish();
        ASSERT_TRUE(c.shown());
        EXPECT_GT(Differing(Pixels(region, name + "shown.png"), before), 0u)
            << "the notice is not drawn in its region";

        Step(kWaitMs / kStepMs);
        EXPECT_FALSE(c.shown());
        EXPECT_EQ(Differing(Pixels(region, name + "after.png"), before), 0u)
            << "the notice stays after its time";
    }
}

} // namespace
} // namespace zmtest

// The user's whole road on the demo data: the main menu, a new take from the hub, recording
// scene switches, saving, exporting the take as MPEG-4 and as 3GP from the save screen, and
// handing the videos to the file manager and to mail (stub tools that write down their
// arguments). The videos are checked with ffprobe and ffmpeg and left under
// build/test-output/e2e/ for a look.
#include "app/export/exporttestsupport.h"
#include "app/exportscreenfixture.h"
#include "platform/input/keyboard.h"
#include "testsupport/pictureoutput.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace zmtest {
namespace {

namespace fs = std::filesystem;
using exporttest::ProbeStream;

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr int kFps = 24;
constexpr float kSwitchSeconds = 1.5f;
constexpr float kEndSeconds = 3.0f;

// Regions of the screens on the road.
constexpr int kMenuRemake = 1, kHubNext = 9, kEditRecord = 7, kEditStop = 8, kEditSave = 11, kSaveSlot1 = 0,
              kSaveExport = 7;
constexpr int kMpeg4 = 0, k3gp = 1, kMyVideos = 3, kEndPoint = 5, kBack = 7;

int Distance(const std::array<int, 3>& a, const std::array<int, 3>& b)
{
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

class EndToEnd : public ExportScreenTest {
protected:
    void SetUp() override
    {
        loadDefaultTake = false;
        ExportScreenTest::SetUp();
    }
    int CurrentIndex() const
    {
        for (int i = 0; i < kPageCount; ++i)
            if (app->current == app->pages[i])
                return i;
        return -1;
    }
    void Act(int region)
    {
        Click(kGrey, region);
        Step();
    }
    // The mean colour of the main view on the screen.
    std::array<int, 3> MainViewColour()
    {
        int width = 0, height = 0;
        const std::vector<uint8_t> bgra = ReadFrame(width, height);
        const ozmViewport& v = app->engine.viewportSet.viewports[Exporter()->viewport];
        long sum[3] = {};
        long n = 0;
        for (int y = v.y; y < v.y + v.height && y < height; ++y)
            for (int x = v.x; x < v.x + v.width && x < width; ++x, ++n)
                for (int c = 0; c < 3; ++c)
                    sum[c] += bgra[(static_cast<size_t>(y) * width + x) * 4 + 2 - c];
        return {static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n)};
    }
    void CheckPictures(const std::string& video, const std::array<int, 3>& scene1,
                       const std::array<int, 3>& scene3, int switchPicture)
    {
        const auto colours = MeanColours(video);
        ASSERT_NEAR(static_cast<double>(colours.size()), kEndSeconds * kFps, 1.0);
        int firstOfScene3 = -1;
        for (size_t i = 0; i < colours.size(); ++i) {
            const bool near1 = Distance(colours[i], scene1) < Distance(colours[i], scene3);
            if (!near1 && firstOfScene3 < 0)
                firstOfScene3 = static_cast<int>(i);
            if (firstOfScene3 >= 0) {
                EXPECT_FALSE(near1) << "picture " << i << " after the switch shows scene 1 again";
            }
        }
        EXPECT_NEAR(firstOfScene3, kSwitchSeconds * kFps, 2.0) << "the switch to scene 3 lies at 1.5 s";
        EXPECT_EQ(firstOfScene3, switchPicture) << "the picture at the stored switch time shows scene 3";
    }
    // What the export screen showed after Export was clicked in ExportInUnprivilegedChild.
    enum Shown { kErrorShown = 1, kStillExporting = 2, kBadgeShown = 4, kFileLeft = 8, kNoRights = 99 };
    int ExportInUnprivilegedChild();
};

// Clicks Export and runs the screen's input pass, which opens the video file, in a child
// process without root's rights (root writes into any folder). The child draws nothing (the
// window is this process's) and tells what the screen shows in its exit status: the Shown flags
// or'ed, kNoRights when it could not drop root's rights.
int EndToEnd::ExportInUnprivilegedChild()
{
    ExportVideoPage& page = *Exporter();
    const size_t before = Videos().size();
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(kNoRights);
        page.pageButtons[ExportVideoPage::kExport].clicked = 1;
        page.HandleInput();
        int shown = 0;
        if (page.errorText == "Export failed: cannot write in " + videos.string())
            shown |= kErrorShown;
        if (page.exporting)
            shown |= kStillExporting;
        if (page.BadgeShown())
            shown |= kBadgeShown;
        if (Videos().size() != before)
            shown |= kFileLeft;
        _exit(shown);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(EndToEnd, FromTheMainMenuToTwoExportedVideosHandedToTheDesktop)
{
    ASSERT_EQ(CurrentIndex(), kMainMenuPage);
    Act(kMenuRemake);
    ASSERT_EQ(CurrentIndex(), kRemakeVideoPage);
    Act(kHubNext);
    ASSERT_EQ(CurrentIndex(), kEditVideoPage);
    Click(kGrey, kEditRecord);
    Key(platform::VK_F1);
    // A key counts from the frame after it went down: pressed two frames early, the switch is
    // stored at 1.5 s.
    PlayUntil(kSwitchSeconds - 2 * kStepMs / 1000.0f);
    Key(platform::VK_F1 + 2);
    PlayUntil(kEndSeconds + 0.5f);
    Click(kGrey, kEditStop);
    ASSERT_GE(app->project.sceneTrack.Count(), 2) << "both scene switches were recorded";
    const SelectTrack& track = app->project.sceneTrack;
    const SelectPair& toScene3 = track.Pair(track.Count() - 1);
    ASSERT_EQ(toScene3.value, 2);
    ASSERT_NEAR(toScene3.time * 1e-6 * SongLength(), kSwitchSeconds, 1.0 / kFps)
        << "F3 was recorded at 1.5 s";
    // The first picture whose time lies at or after the stored switch.
    int switchPicture = 0;
    while (static_cast<int32_t>(static_cast<float>(switchPicture) / kFps / SongLength() * 1000000.0f) <
           toScene3.time)
        ++switchPicture;
    Act(kEditSave);
    ASSERT_EQ(CurrentIndex(), kSaveVideoPage);
    Act(kSaveSlot1);
    ASSERT_TRUE(app->project.TakeExists(1));
    Act(kSaveExport);
    ASSERT_TRUE(OnExportScreen());
    ExportVideoPage& page = *Exporter();
    EXPECT_EQ(page.cameFrom, ExportVideoPage::kFromSave);
    EXPECT_TRUE(page.mpeg4Chosen);

    // The colours the main view shows of scene 1 (at the start) and scene 3 (after 1.5 s).
    const std::array<int, 3> scene1 = MainViewColour();
    EXPECT_EQ(app->project.currentScene, 0);
    Click(kGrey, kEndPoint);
    SetPoint(2.5f);
    const std::array<int, 3> scene3 = MainViewColour();
    EXPECT_EQ(app->project.currentScene, 2);
    ASSERT_GT(Distance(scene1, scene3), 30) << "scenes 1 and 3 look different";

    SetPoint(kEndSeconds);
    EXPECT_NEAR(page.end * SongLength(), kEndSeconds, 0.01);
    EXPECT_NEAR(page.start, 0.0f, 1e-6f);

    ExportToTheEnd();
    ASSERT_TRUE(page.errorText.empty()) << page.errorText;
    EXPECT_TRUE(page.BadgeShown());
    const fs::path avi = videos / "zelvomaker001.avi";
    EXPECT_EQ(page.exportPath, avi.string());
    ASSERT_TRUE(fs::exists(avi));
    int width = 0, height = 0;
    const std::vector<uint8_t> screen = ReadFrame(width, height);
    WritePng(OutputPath("export_screen_after.png", "e2e"), screen.data(), width, height);

    Click(kGrey, k3gp);
    EXPECT_TRUE(page.threeGpChosen);
    EXPECT_FALSE(page.mpeg4Chosen);
    ExportToTheEnd();
    ASSERT_TRUE(page.errorText.empty()) << page.errorText;
    const fs::path threeGp = videos / "zelvomaker001.3gp";
    EXPECT_EQ(page.exportPath, threeGp.string());
    ASSERT_TRUE(fs::exists(threeGp));

    const std::string kept = OutputPath("", "e2e");
    fs::copy_file(avi, fs::path(kept) / avi.filename(), fs::copy_options::overwrite_existing);
    fs::copy_file(threeGp, fs::path(kept) / threeGp.filename(), fs::copy_options::overwrite_existing);

    struct Expected {
        fs::path file;
        const char* videoCodec;
        const char* width;
        const char* height;
        const char* audioCodec;
        const char* sampleRate;
        const char* channels;
    };
    const Expected expected[] = {
        {avi, "mpeg4", "320", "240", "mp3", "44100", "2"},
        {threeGp, "h263", "128", "96", "amr_nb", "8000", "1"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.file.filename().string());
        auto v = ProbeStream(e.file.string(), "v");
        auto a = ProbeStream(e.file.string(), "a");
        EXPECT_EQ(v["codec_name"], e.videoCodec);
        EXPECT_EQ(v["width"], e.width);
        EXPECT_EQ(v["height"], e.height);
        EXPECT_EQ(v["r_frame_rate"], "24/1");
        EXPECT_NEAR(std::atof(v["nb_read_frames"].c_str()), kEndSeconds * kFps, 1.0);
        EXPECT_EQ(a["codec_name"], e.audioCodec);
        EXPECT_EQ(a["sample_rate"], e.sampleRate);
        EXPECT_EQ(a["channels"], e.channels);
        const double videoSeconds = std::atof(v["nb_read_frames"].c_str()) / kFps;
        EXPECT_NEAR(std::atof(a["duration"].c_str()), videoSeconds, 1.0 / kFps)
            << "sound as long as the picture";
        EXPECT_GE(std::atof(a["duration"].c_str()), videoSeconds - 1e-3) << "the sound is not cut short";
        EXPECT_EQ(exporttest::DecodeErrors(e.file.string()), "");
        const auto samples = exporttest::DecodeAudio(e.file.string(), 8000);
        EXPECT_GT(exporttest::Rms(samples, 8000, 0.0, kEndSeconds), 100.0) << "the sound is not silent";
        CheckPictures(e.file.string(), scene1, scene3, switchPicture);
        for (int i : {0, 35, 40, 71})
            exporttest::DecodePicture(e.file.string(), i, std::atoi(e.width), std::atoi(e.height));
    }

    // The desktop's tools get the exact paths, each one argument.
    Click(kGrey, kMyVideos);
    EXPECT_EQ(StubArguments("xdg-open"), (std::vector<std::string>{videos.string()}));
    Key(platform::VK_F1 + 9);
    EXPECT_EQ(StubArguments("xdg-email"), (std::vector<std::string>{"--subject", "Greetings", "--body",
                                                                    "Hello!", "--attach", threeGp.string()}));

    // Back in the middle of an export: no file, no badge, the bar back at the end point.
    Click(kGrey, kMpeg4);
    SetPoint(20.0f);
    Click(kGrey, 4); // export
    ASSERT_TRUE(page.exporting);
    Step(10);
    EXPECT_TRUE(fs::exists(videos / "zelvomaker002.avi"));
    Click(kGrey, kBack);
    EXPECT_FALSE(page.exporting);
    EXPECT_FALSE(fs::exists(videos / "zelvomaker002.avi"));
    EXPECT_FALSE(page.BadgeShown());
    EXPECT_TRUE(OnExportScreen()) << "back during an export stays on the screen";
    EXPECT_NEAR(page.GetSongFraction(), page.end, 1e-4f);

    // A videos folder that cannot be written: the error text, no badge, no file, and on we go.
    struct Form {
        const char* what;
        std::function<bool()> make;
        std::function<void()> undo;
    };
    const fs::path blocker = fs::path(home->Path()) / "a-file";
    const Form forms[] = {
        {"videos folder is a regular file",
         [&] {
             std::ofstream(blocker) << "not a folder";
             SetVideosFolder(blocker);
             return true;
         },
         [&] { SetVideosFolder(videos); }},
        {"read-only videos folder",
         [&] {
             // The owner's write bit does not stop root.
             if (geteuid() == 0)
                 return false;
             fs::permissions(videos, fs::perms::owner_write, fs::perm_options::remove);
             return true;
         },
         [&] { fs::permissions(videos, fs::perms::owner_write, fs::perm_options::add); }},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.what);
        if (!form.make())
            continue;
        const auto before = Videos();
        Click(kGrey, 4);
        Step(3);
        EXPECT_FALSE(page.exporting);
        EXPECT_EQ(page.errorText, "Export failed: cannot write in " + page.videosFolder)
            << "the cause, with the folder";
        EXPECT_FALSE(page.videosFolder.empty());
        EXPECT_FALSE(page.BadgeShown());
        EXPECT_EQ(Videos(), before) << "no file was left";
        const std::vector<uint8_t> failed = ReadFrame(width, height);
        WritePng(OutputPath("export_screen_failed.png", "e2e"), failed.data(), width, height);
        form.undo();
        Step(2);
        EXPECT_TRUE(OnExportScreen()) << "the program goes on";
    }

    // The same read-only folder for a user without root's rights, which is how it goes when
    // the tests run as root. The temporary home must let that user reach the folder, and a
    // folder anyone may write shows that it does: there the export starts and writes its file.
    const auto readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
    for (const fs::path& folder : {home->Path(), home->Path() / "config"})
        fs::permissions(folder, readable);
    {
        SCOPED_TRACE("videos folder writable by everyone");
        fs::permissions(videos, fs::perms::all);
        const auto before = Videos();
        EXPECT_EQ(ExportInUnprivilegedChild(), kStillExporting | kFileLeft)
            << "1 error text, 2 exporting, 4 badge, 8 a new file, 99 no rights dropped";
        for (const fs::path& file : Videos())
            if (std::find(before.begin(), before.end(), file) == before.end())
                fs::remove(file);
        EXPECT_EQ(Videos(), before);
    }
    {
        SCOPED_TRACE("read-only videos folder, unprivileged user");
        fs::permissions(videos, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        const auto before = Videos();
        EXPECT_EQ(ExportInUnprivilegedChild(), kErrorShown)
            << "1 error text, 2 exporting, 4 badge, 8 a new file, 99 no rights dropped";
        EXPECT_EQ(Videos(), before) << "no file was left";
        fs::permissions(videos, readable);
        Step(2);
        EXPECT_TRUE(OnExportScreen()) << "the program goes on";
        EXPECT_FALSE(page.exporting);
    }
}

} // namespace
} // namespace zmtest

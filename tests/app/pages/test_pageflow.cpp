// The page flow on the demo tree: every exit of every entered screen, the main road from the
// main menu to playing a saved take (and loading it in a second program), saving failures,
// clearing slots, and pictures of the menu screens.
#include "app/pages/camefrom.h"
#include "app/pages/editvideopage.h"
#include "app/pages/exportvideopage.h"
#include "app/pages/fireoptionspage.h"
#include "app/pages/loadvideopage.h"
#include "app/pages/mainmenupage.h"
#include "app/pages/pageflow.h"
#include "app/pages/playvideopage.h"
#include "app/pages/remakevideopage.h"
#include "app/pages/savevideopage.h"
#include "app/pages/selection/hubchoicepage.h"
#include "app/pages/selection/setuppage.h"
#include "app/screenfixture.h"
#include "platform/input/keyboard.h"
#include "platform/window/messagepump.h"
#include "testsupport/pictureoutput.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace zmtest {
namespace {

namespace fs = std::filesystem;

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kYellow{1.0f, 1.0f, 0.0f, 1.0f};
const ozmLayoutColour kIcon{1.0f, 1.0f, 0.5f, 1.0f};
constexpr int kEscape = -1;

class FlowTest : public ScreenTest {
protected:
    void SetUp() override
    {
        loadDefaultTake = false;
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(CurrentIndex(), kMainMenuPage) << "the program opens on the main menu";
    }

    int CurrentIndex() const
    {
        for (int i = 0; i < kPageCount; ++i)
            if (app->current == app->pages[i])
                return i;
        return -1;
    }
    // Switches from whatever screen is current (empty ones too) to the page.
    void GoTo(int page)
    {
        app->current->next = app->pages[page];
        app->current->finished = 1;
        Step();
        ASSERT_EQ(app->current, app->pages[page]);
    }
    void Act(const ozmLayoutColour& key, int region)
    {
        if (region == kEscape)
            Key(platform::VK_ESCAPE);
        else
            Click(key, region);
        Step();
    }
    // Points the documents folder at folder through the user-dirs file.
    void SetDocumentsFolder(const fs::path& folder)
    {
        const fs::path config = fs::path(home->Path()) / "config";
        fs::create_directories(config);
        std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << folder.string() << "\"\n";
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    void TearDown() override
    {
        ScreenTest::TearDown();
        unsetenv("XDG_CONFIG_HOME");
    }
    int SaveInUnprivilegedChild();
    PlayVideoPage* Player() { return dynamic_cast<PlayVideoPage*>(app->pages[kPlayVideoPage]); }
    SaveVideoPage* Saver() { return dynamic_cast<SaveVideoPage*>(app->pages[kSaveVideoPage]); }
    LoadVideoPage* Loader() { return dynamic_cast<LoadVideoPage*>(app->pages[kLoadVideoPage]); }
    static int Files(const fs::path& folder)
    {
        int n = 0;
        if (fs::exists(folder))
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                n += entry.is_regular_file() ? 1 : 0;
        return n;
    }
    // The distinct colours inside the rectangle of a BGRA frame.
    static size_t Colours(const std::vector<uint8_t>& frame, int width, const ozmLayoutRect& r)
    {
        std::set<uint32_t> colours;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint8_t* p = &frame[(static_cast<size_t>(y) * width + x) * 4];
                colours.insert(p[0] | p[1] << 8 | p[2] << 16);
            }
        return colours.size();
    }
    static bool SameTrack(const SelectTrack& a, const SelectTrack& b)
    {
        if (a.Count() != b.Count())
            return false;
        for (int k = 0; k < a.Count(); ++k)
            if (a.Pair(k).time != b.Pair(k).time || a.Pair(k).value != b.Pair(k).value)
                return false;
        return true;
    }
};

// Where a screen's button stands: from its button table, or for the screens that keep their own
// buttons, from their layout's regions.
struct Place {
    ozmLayoutColour key;
    int region;
};

TEST_F(FlowTest, EveryRowOfTheFlowTable)
{
    SetDocumentsFolder(fs::path(home->Path()) / "docs");
    const ozmLayoutColour cyan{0.5f, 1.0f, 1.0f, 1.0f};
    const std::map<std::pair<int, int>, Place> ownButtons = {
        {{kPlayVideoPage, PlayVideoPage::kSmallExport}, {cyan, 1}},
        {{kPlayVideoPage, PlayVideoPage::kBack}, {kGrey, 5}},
        {{kRemakeVideoPage, RemakeVideoPage::kCharacters}, {kGrey, 4}},
        {{kRemakeVideoPage, RemakeVideoPage::kFire}, {kGrey, 5}},
        {{kRemakeVideoPage, RemakeVideoPage::kBack}, {kGrey, 8}},
        {{kRemakeVideoPage, RemakeVideoPage::kNext}, {kGrey, 9}},
        {{kEditVideoPage, EditVideoPage::kBack}, {kGrey, 10}},
        {{kEditVideoPage, EditVideoPage::kSave}, {kGrey, 11}},
        {{kExportVideoPage, ExportVideoPage::kBack}, {kGrey, 7}},
        {{kFireOptionsPage, FireOptionsPage::kBack}, {kGrey, 0}},
        {{kFireOptionsPage, FireOptionsPage::kAccept}, {kGrey, 1}},
        {{kSetUpPage, SetUpPage::kBack}, {kGrey, 2}},
        {{kSetUpPage, SetUpPage::kAccept}, {kGrey, 3}},
    };
    const auto place = [&](const FlowRow& row) -> std::optional<Place> {
        auto* page = dynamic_cast<MenuPage*>(app->pages[row.page]);
        if (!page)
            return std::nullopt;
        for (const PageButton& b : page->ButtonTable())
            if (b.id == row.button)
                return Place{b.colour, b.region};
        if (auto* hub = dynamic_cast<HubChoicePage*>(page))
            return Place{kGrey, row.button == HubChoicePage::kBack ? hub->backRegion : hub->acceptRegion};
        const auto own = ownButtons.find({row.page, row.button});
        if (own == ownButtons.end())
            return std::nullopt;
        return own->second;
    };
    const auto cameFromOf = [this](int page) {
        if (auto* play = dynamic_cast<PlayVideoPage*>(app->pages[page]))
            return play->cameFrom;
        if (auto* exporter = dynamic_cast<ExportVideoPage*>(app->pages[page]))
            return exporter->cameFrom;
        return kAnyCameFrom;
    };
    for (const FlowRow& row : PageFlow()) {
        SCOPED_TRACE("page " + std::to_string(row.page) + " button " + std::to_string(row.button) +
                     " came from " + std::to_string(row.cameFrom));
        // Escape on the main menu ends the program: its own test below.
        if (row.next == kNoPage)
            continue;
        const bool slotButton = row.page == kLoadVideoPage && row.button < LoadVideoPage::kDefault;
        const int slot = slotButton ? row.button % kSaveSlots + 1 : 0;
        // The main menu's rows come first, on a fresh project: play then shows the default take.
        if (row.page != kMainMenuPage) {
            ASSERT_TRUE(app->project.SelectTake(0));
        }
        if (slotButton && !app->project.TakeExists(slot)) {
            ASSERT_TRUE(app->project.SaveTake(slot));
        }
        GoTo(row.page);
        // A row without a value takes those of no row before it: the save screen's.
        SetCameFrom(row.page, row.cameFrom != kAnyCameFrom ? row.cameFrom : kCameFromSave);
        if (row.setsCameFrom != kAnyCameFrom) {
            SetCameFrom(row.next, 99);
        }
        // Accept shows only while the screen has something to accept.
        if (auto* hub = dynamic_cast<HubChoicePage*>(app->current);
            hub && row.button == HubChoicePage::kAccept && !hub->ShowsAccept()) {
            EXPECT_FALSE(hub->pageButtons[HubChoicePage::kAccept].valid);
            continue;
        }
        if (row.button == kEscapeKey) {
            Act(kGrey, kEscape);
        } else {
            const std::optional<Place> at = place(row);
            ASSERT_TRUE(at.has_value()) << "where the button stands";
            Act(at->key, at->region);
        }
        EXPECT_EQ(app->current, app->pages[row.next]) << "now on " << CurrentIndex();
        if (row.setsCameFrom != kAnyCameFrom) {
            EXPECT_EQ(cameFromOf(row.next), row.setsCameFrom);
        }
        if (slotButton) {
            EXPECT_EQ(app->project.takeSlot, slot);
        }
        if ((row.page == kMainMenuPage && row.button == MainMenuPage::kPlayVideo) ||
            (row.page == kLoadVideoPage && row.button == LoadVideoPage::kDefault)) {
            EXPECT_EQ(app->project.takeSlot, 0);
        }
        if (HasFailure())
            return;
    }
}

// A screen that goes back by where it came from goes back to the screen that opened it with
// that value, and every value a screen is opened with has its way back.
TEST(PageFlowTable, GoingBackReturnsToTheScreenThatOpened)
{
    const std::span<const FlowRow> flow = PageFlow();
    const auto opens = [&](int from, int page, int value) {
        return std::any_of(flow.begin(), flow.end(), [&](const FlowRow& r) {
            return r.page == from && r.next == page && r.setsCameFrom == value;
        });
    };
    for (const FlowRow& row : flow) {
        if (row.cameFrom != kAnyCameFrom) {
            EXPECT_TRUE(opens(row.next, row.page, row.cameFrom))
                << "page " << row.page << " button " << row.button << " came from " << row.cameFrom;
        }
        if (row.setsCameFrom != kAnyCameFrom) {
            // Back is button 0 of both screens that go back by it.
            static_assert(static_cast<int>(PlayVideoPage::kBack) == static_cast<int>(ExportVideoPage::kBack));
            const FlowRow* back = FindFlow(row.next, PlayVideoPage::kBack, row.setsCameFrom);
            ASSERT_NE(back, nullptr) << "page " << row.page << " opens " << row.next;
            EXPECT_EQ(back->next, row.page) << "page " << row.page << " opens " << row.next;
        }
    }
}

TEST_F(FlowTest, EscapeOnTheHubDoesNothing)
{
    ASSERT_TRUE(app->project.SelectTake(0));
    GoTo(kRemakeVideoPage);
    Act(kGrey, kEscape);
    EXPECT_EQ(CurrentIndex(), kRemakeVideoPage);
    EXPECT_EQ(FindFlow(kRemakeVideoPage, kEscapeKey, kAnyCameFrom), nullptr);
}

TEST_F(FlowTest, PlayFromAFreshStartLoadsTheDefaultTakeAndRemakeAFreshOne)
{
    ASSERT_EQ(app->project.sceneCount, 0) << "nothing is loaded at the start";
    Act(kGrey, 1);
    ASSERT_EQ(CurrentIndex(), kRemakeVideoPage);
    EXPECT_EQ(app->project.takeSlot, -1) << "remake on an empty project starts a new take";
    EXPECT_GT(app->project.sceneCount, 0);
    GoTo(kMainMenuPage);
    // A second visit with the location loaded keeps the take in memory.
    app->project.sceneTrack.Insert(1000, 1);
    Act(kGrey, 0);
    ASSERT_EQ(CurrentIndex(), kPlayVideoPage);
    EXPECT_EQ(app->project.takeSlot, -1);
    EXPECT_GE(app->project.sceneTrack.FindAtOrBefore(1000), 0);
}

TEST_F(FlowTest, TheFirstFrameOnTheMainMenuIgnoresInput)
{
    auto* menu = dynamic_cast<MainMenuPage*>(app->pages[kMainMenuPage]);
    ASSERT_NE(menu, nullptr);
    GoTo(kLoadVideoPage);
    GoTo(kMainMenuPage);
    // A click that arrives with the entry does not act in the first frame.
    menu->pageButtons[MainMenuPage::kLoadVersion].clicked = 1;
    Step();
    EXPECT_EQ(CurrentIndex(), kMainMenuPage);
}

TEST_F(FlowTest, EscapeOnTheMainMenuEndsTheFrameAndShutdownRunsTwice)
{
    Step();
    platform::InjectKey(platform::VK_ESCAPE, true);
    clock->AdvanceMilliseconds(kStepMs);
    const bool first = app->Frame();
    platform::InjectKey(platform::VK_ESCAPE, false);
    // The key is read by the input update at the end of a frame; the next frame acts on it.
    const bool second = first ? app->Frame() : false;
    EXPECT_FALSE(second) << "Escape on the main menu ends the program";
    EXPECT_EQ(app->current, nullptr);
    app->Shutdown();
    app->Shutdown();
    app.reset();
}

TEST_F(FlowTest, MainRoadFromTheMenuToPlayingASavedTakeAndLoadingItInASecondProgram)
{
    const fs::path docs = fs::path(home->Path()) / "docs";
    SetDocumentsFolder(docs);
    Act(kGrey, 1); // remake
    ASSERT_EQ(CurrentIndex(), kRemakeVideoPage);
    ASSERT_GE(app->project.sceneCount, 2);
    Act(kGrey, 1); // the tab of scene 2
    EXPECT_EQ(app->project.currentScene, 1);
    EXPECT_EQ(app->selectedScene, 1);
    Act(kGrey, 9); // next
    ASSERT_EQ(CurrentIndex(), kEditVideoPage);
    Click(kGrey, 7); // record
    PlayUntil(1.0f);
    Key(platform::VK_F1);
    PlayUntil(2.0f);
    Key(platform::VK_F1 + 1);
    PlayUntil(3.0f);
    Click(kGrey, 8); // stop
    const SelectTrack recorded = app->project.sceneTrack;
    ASSERT_GE(recorded.Count(), 2) << "the scene switches were recorded";
    Act(kGrey, 11); // save
    ASSERT_EQ(CurrentIndex(), kSaveVideoPage);
    EXPECT_EQ(Files(docs), 0);
    Act(kGrey, 0); // slot 1 (empty)
    EXPECT_TRUE(Saver()->SavedNoticeShown());
    EXPECT_GT(Files(docs), 0) << "the take files lie under the documents folder";
    EXPECT_TRUE(app->project.TakeExists(1));
    Act(kGrey, 10); // back to the main menu
    ASSERT_EQ(CurrentIndex(), kMainMenuPage);
    app->project.sceneTrack.Reset();
    Act(kGrey, 2); // load
    ASSERT_EQ(CurrentIndex(), kLoadVideoPage);
    EXPECT_TRUE(Loader()->LoadButton(0).valid);
    EXPECT_FALSE(Loader()->LoadButton(1).valid) << "an empty slot has no buttons";
    Act(kGrey, 0); // slot 1
    ASSERT_EQ(CurrentIndex(), kPlayVideoPage);
    EXPECT_EQ(app->project.takeSlot, 1);
    EXPECT_TRUE(SameTrack(app->project.sceneTrack, recorded)) << "the play screen plays the saved tracks";
    Click(kGrey, 2); // play
    PlayUntil(2.5f);
    EXPECT_EQ(
        app->project.currentScene,
        recorded.Pair(recorded.FindAtOrBefore(static_cast<int32_t>(2.5f / SongLength() * 1000000.0f))).value);
    std::vector<SelectTrack> cameras;
    for (int i = 0; i < app->project.sceneCount; ++i)
        cameras.push_back(app->project.GetCameraTrack(i));

    // A second run of the program reads the same take.
    app->Shutdown();
    app.reset();
    media.reset();
    const auto firstHome = std::move(home);
    const auto outerFolder = previousFolder;
    const auto outerHome = previousHome;
    const bool outerHadHome = hadHome;
    ScreenTest::SetUp();
    previousFolder = outerFolder;
    previousHome = outerHome;
    hadHome = outerHadHome;
    ASSERT_FALSE(HasFatalFailure());
    SetDocumentsFolder(docs);
    ASSERT_EQ(CurrentIndex(), kMainMenuPage);
    Act(kGrey, 2);
    Act(kGrey, 0);
    ASSERT_EQ(CurrentIndex(), kPlayVideoPage);
    EXPECT_TRUE(SameTrack(app->project.sceneTrack, recorded));
    ASSERT_EQ(static_cast<size_t>(app->project.sceneCount), cameras.size());
    for (int i = 0; i < app->project.sceneCount; ++i)
        EXPECT_TRUE(SameTrack(app->project.GetCameraTrack(i), cameras[i])) << "camera track of scene " << i;
}

// What the save screen shows after its input pass saved into slot 1 in a child process that
// cannot bypass file permissions (root can): 0 the failure, 1 the saved notice, 2 neither, 99
// when the child could not drop its privileges. The child only runs the screen's input pass on
// a click of the slot's button (no drawing: the device is the parent's).
int FlowTest::SaveInUnprivilegedChild()
{
    SaveVideoPage* saver = Saver();
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(99);
        (app->project.TakeExists(1) ? saver->SaveButton(0) : saver->EmptyButton(0)).clicked = 1;
        saver->HandleInput();
        _exit(saver->FailureShown() ? 0 : saver->SavedNoticeShown() ? 1 : 2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FlowTest, AFailedSaveShowsTheFailureAndKeepsThePreviousTake)
{
    const fs::path docs = fs::path(home->Path()) / "docs";
    SetDocumentsFolder(docs);
    ASSERT_TRUE(app->project.SelectTake(0));
    app->project.sceneTrack.Insert(200000, 1);
    const SelectTrack saved = app->project.sceneTrack;
    GoTo(kSaveVideoPage);
    Act(kGrey, 0);
    ASSERT_TRUE(Saver()->SavedNoticeShown());
    EXPECT_FALSE(Saver()->FailureShown());
    {
        // The notice picture stands in its region over the background.
        int w = 0, h = 0;
        const std::vector<uint8_t> frame = ReadFrame(w, h);
        EXPECT_TRUE(WritePng(OutputPath("save_saved.png", "flow"), frame.data(), w, h, 1));
        const ozmLayoutRect* r = Saver()->layout.GetRect(ozmLayoutColour{1.0f, 0.0f, 0.0f, 1.0f}, 0);
        ASSERT_NE(r, nullptr);
        EXPECT_GT(Colours(frame, w, *r), 8u);
    }
    app->project.sceneTrack.Insert(400000, 2);

    // The slot still holds the first take whole.
    const auto firstTakeLoads = [&] {
        ASSERT_TRUE(app->project.TakeExists(1));
        ASSERT_TRUE(app->project.SelectTake(1));
        EXPECT_TRUE(SameTrack(app->project.sceneTrack, saved));
        EXPECT_GT(app->project.sceneCount, 0);
        app->project.sceneTrack.Insert(400000, 2);
    };

    {
        SCOPED_TRACE("the documents folder is a regular file");
        const fs::path blocker = fs::path(home->Path()) / "a-file";
        std::ofstream(blocker) << "not a folder";
        SetDocumentsFolder(blocker);
        GoTo(kSaveVideoPage);
        Act(kGrey, 0);
        EXPECT_FALSE(Saver()->SavedNoticeShown()) << "no saved notice";
        EXPECT_TRUE(Saver()->FailureShown()) << "the failure is shown";
        EXPECT_STREQ(Saver()->failureText, SaveVideoPage::kFailedText);
        int w = 0, h = 0;
        const std::vector<uint8_t> frame = ReadFrame(w, h);
        EXPECT_TRUE(WritePng(OutputPath("save_failed.png", "flow"), frame.data(), w, h, 1));
        SetDocumentsFolder(docs);
        firstTakeLoads();
    }
    {
        SCOPED_TRACE("no HOME");
        GoTo(kSaveVideoPage);
        {
            zmtest::ScopedEnv noHome("HOME", nullptr);
            Act(kGrey, 0);
        }
        EXPECT_TRUE(Saver()->FailureShown()) << "the failure is shown";
        EXPECT_STREQ(Saver()->failureText, SaveVideoPage::kNoFolderText) << "and its cause";
        firstTakeLoads();
    }
    {
        SCOPED_TRACE("a read-only documents folder");
        // Readable and searchable by everyone, writable by no one.
        const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
        std::vector<fs::path> folders = {docs};
        for (const auto& entry : fs::recursive_directory_iterator(docs))
            if (entry.is_directory() && !entry.is_symlink())
                folders.push_back(entry.path());
        for (const fs::path& folder : folders)
            fs::permissions(folder, readOnly);
        GoTo(kSaveVideoPage);
        const int shown = SaveInUnprivilegedChild();
        for (const fs::path& folder : folders)
            fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
        EXPECT_EQ(shown, 0) << "the failure is shown and no saved notice (1: saved notice, 2: neither)";
        firstTakeLoads();
    }
}

TEST_F(FlowTest, ClearEmptiesTheSlotOnBothScreens)
{
    SetDocumentsFolder(fs::path(home->Path()) / "docs");
    ASSERT_TRUE(app->project.SelectTake(0));
    GoTo(kSaveVideoPage);
    Act(kGrey, 2); // slot 3
    ASSERT_TRUE(app->project.TakeExists(3));
    GoTo(kLoadVideoPage);
    EXPECT_TRUE(Loader()->LoadButton(2).valid);
    GoTo(kSaveVideoPage);
    Act(kYellow, 2); // clear slot 3
    EXPECT_FALSE(app->project.TakeExists(3));
    Saver()->SaveButton(2).shownState = Saver()->EmptyButton(2).shownState = -1;
    // The window is exposed: the still screen is drawn again.
    platform::InjectPaint();
    Step();
    EXPECT_EQ(Saver()->SaveButton(2).shownState, -1) << "the save button is not drawn";
    EXPECT_GE(Saver()->EmptyButton(2).shownState, 0) << "the empty button is drawn";
    GoTo(kLoadVideoPage);
    EXPECT_FALSE(Loader()->LoadButton(2).valid);
    EXPECT_FALSE(Loader()->ExportButton(2).valid);
}

TEST_F(FlowTest, HubTabsComeFromTheFirstRowWhateverTheCurrentScene)
{
    ASSERT_TRUE(app->project.SelectTake(0));
    ASSERT_GE(app->project.sceneCount, 3);
    // From a screen that does not run the project's update, which picks the scene of the song
    // position.
    GoTo(kPropsSelectionPage);
    app->project.SetCurrentScene(2);
    GoTo(kRemakeVideoPage);
    auto* hub = dynamic_cast<RemakeVideoPage*>(app->current);
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->categoryCount, std::min(app->project.sceneCount, kHubTabs));
    for (int k = 0; k < hub->categoryCount; ++k)
        EXPECT_EQ(hub->categoryButtons[k].selected != 0, k == 2) << "tab " << k;
    EXPECT_EQ(app->selectedScene, 2);
    // Clicking the selected tab changes no scene.
    Act(kGrey, 2);
    EXPECT_EQ(app->project.currentScene, 2);
    Act(kGrey, 0);
    EXPECT_EQ(app->project.currentScene, 0);
    EXPECT_EQ(app->selectedScene, 0);
    EXPECT_TRUE(hub->categoryButtons[0].selected);
    EXPECT_FALSE(hub->categoryButtons[2].selected);
    // A press on the plain icon of another tab selects that tab and its scene.
    ASSERT_GE(hub->categoryCount, 4);
    Press(kIcon, 3);
    ReleaseMouse();
    EXPECT_EQ(app->project.currentScene, 3);
    EXPECT_EQ(app->selectedScene, 3);
    EXPECT_EQ(hub->currentCategory, 3);
    EXPECT_TRUE(hub->categoryButtons[3].selected);
    EXPECT_FALSE(hub->categoryButtons[0].selected);
    // A press on the icon of the selected tab changes nothing.
    Press(kIcon, 3);
    ReleaseMouse();
    EXPECT_EQ(app->project.currentScene, 3);
    EXPECT_EQ(CurrentIndex(), kRemakeVideoPage);
}

class PictureTest : public FlowTest, public ::testing::WithParamInterface<std::array<int, 4>> {
protected:
    // The faces of the buttons and pictures the screen drew in its last frame.
    std::vector<const ImageWidget*> Shown(int page) const
    {
        std::vector<const ImageButton*> buttons;
        std::vector<const ImageWidget*> faces;
        if (auto* menu = dynamic_cast<MainMenuPage*>(app->pages[page]))
            for (int b = 0; b < MainMenuPage::kButtonCount; ++b)
                buttons.push_back(&menu->pageButtons[b]);
        if (auto* load = dynamic_cast<LoadVideoPage*>(app->pages[page])) {
            for (int k = 0; k < kSaveSlots; ++k)
                buttons.insert(buttons.end(), {&load->LoadButton(k), &load->ExportButton(k)});
            buttons.insert(buttons.end(), {&load->pageButtons[LoadVideoPage::kDefault],
                                           &load->pageButtons[LoadVideoPage::kBack]});
        }
        if (auto* save = dynamic_cast<SaveVideoPage*>(app->pages[page])) {
            for (int k = 0; k < kSaveSlots; ++k)
                buttons.insert(buttons.end(),
                               {&save->SaveButton(k), &save->EmptyButton(k), &save->ClearButton(k)});
            for (const int b : {SaveVideoPage::kExport, SaveVideoPage::kPlay, SaveVideoPage::kBack,
                                SaveVideoPage::kMainMenu})
                buttons.push_back(&save->pageButtons[b]);
        }
        if (auto* hub = dynamic_cast<RemakeVideoPage*>(app->pages[page])) {
            for (int k = 0; k < hub->categoryCount; ++k) {
                buttons.push_back(&hub->categoryButtons[k]);
                faces.push_back(&hub->icons[k][k == hub->currentCategory ? 0 : 1]);
            }
            for (const ImageButton& b : hub->pageButtons)
                buttons.push_back(&b);
        }
        for (const ImageButton* b : buttons)
            if (b->valid && b->shownState >= 0)
                faces.push_back(&b->states[b->shownState]);
        return faces;
    }

    void SetUp() override
    {
        system.desktopWidth = GetParam()[2];
        system.desktopHeight = GetParam()[3];
        system.windowWidth = GetParam()[0];
        system.windowHeight = GetParam()[1];
        FlowTest::SetUp();
    }
};

TEST_P(PictureTest, MenuScreens)
{
    ASSERT_TRUE(app->project.SelectTake(0));
    SetDocumentsFolder(fs::path(home->Path()) / "docs");
    ASSERT_TRUE(app->project.SaveTake(2));
    const int width = GetParam()[0], height = GetParam()[1];
    // With slot 2 saved: the menu's four buttons; load and export of slot 2, default and back;
    // seven slot buttons, one clear and four page buttons; four tabs with their icons and four
    // buttons.
    const struct {
        int page;
        const char* name;
        size_t controls;
    } screens[] = {{kMainMenuPage, "mainmenu", 4},
                   {kLoadVideoPage, "load", 4},
                   {kSaveVideoPage, "save", 12},
                   {kRemakeVideoPage, "hub", 12}};
    for (const auto& [page, name, controls] : screens) {
        GoTo(page);
        Step(3);
        int w = 0, h = 0;
        const std::vector<uint8_t> frame = ReadFrame(w, h);
        ASSERT_EQ(w, width);
        ASSERT_EQ(h, height);
        const std::string file =
            std::string(name) + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        EXPECT_TRUE(WritePng(OutputPath(file, "flow"), frame.data(), w, h, 1));
        // The background is there: its gradient and lettering give many colours.
        EXPECT_GT(Colours(frame, w, ozmLayoutRect{0, w, 0, h}), 100u) << name;
        // Every button the screen shows is drawn, whole inside the window, with its label on
        // its face (more colours than a plain face).
        const std::vector<const ImageWidget*> shown = Shown(page);
        EXPECT_EQ(shown.size(), controls) << name;
        for (const ImageWidget* face : shown) {
            const ozmLayoutRect r{face->left, face->right, face->top, face->bottom};
            SCOPED_TRACE(std::string(name) + " control at " + std::to_string(r.left) + "," +
                         std::to_string(r.top));
            ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && r.left < r.right &&
                        r.top < r.bottom);
            EXPECT_GT(Colours(frame, w, r), 6u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureTest,
                         ::testing::Values(std::array<int, 4>{800, 600, 900, 670},
                                           std::array<int, 4>{1280, 960, 1430, 1070}));

} // namespace
} // namespace zmtest

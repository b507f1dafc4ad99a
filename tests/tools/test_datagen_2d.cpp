// The interface half of the demo data: layouts, backgrounds, buttons, icons and the digit strip
// are generated into a temporary folder and read back through the program's own readers.
#include <gtest/gtest.h>

#include "engine/gui/layouttable.h"
#include "engine/gui/ozmfont.h"
#include "engine/load/ozmbmpreader.h"
#include "engine/load/ozmtgareader.h"
#include "testsupport/pictureoutput.h"
#include "testsupport/testsupport.h"
#include "tools/datagen/backgrounds.h"
#include "tools/datagen/buttons.h"
#include "tools/datagen/cast.h"
#include "tools/datagen/icons.h"
#include "tools/datagen/layouts.h"
#include "tools/datagen/lettering.h"
#include "tools/datagen/screens.h"
#include "tools/datagen/theme.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A missing or empty file gives null without calling the decoder; the decoded image is then owned
// by the unique_ptr.
std::unique_ptr<ozmImage> ReadBmp(const std::string& path)
{
    const std::vector<uint8_t> bytes = zmtest::ReadBytes(path);
    return std::unique_ptr<ozmImage>(bytes.empty() ? nullptr
                                                   : ozmBmpReader::Decode(bytes.data(), bytes.size()));
}

std::unique_ptr<ozmImage> ReadTga(const std::string& path)
{
    const std::vector<uint8_t> bytes = zmtest::ReadBytes(path);
    return std::unique_ptr<ozmImage>(bytes.empty() ? nullptr
                                                   : ozmTgaReader::Decode(bytes.data(), bytes.size()));
}

struct Pixel {
    uint32_t a, r, g, b;
};

// Reads the 32-bit pixel at byte offset y * pitch + 4x. For example, with a pitch of 3200 (800
// wide), (10, 2) lies at 6440. The pixel is split into alpha and colour values.
Pixel PixelAt(const ozmImage& image, int x, int y)
{
    Pixel p{};
    ozmReadEnginePixel(image.pixels + static_cast<size_t>(y) * image.pitch[0] + static_cast<size_t>(x) * 4,
                       32, p.a, p.r, p.g, p.b);
    return p;
}

// One temporary tree for the whole program; each test writes the families it reads (once),
// so a test run on its own does not pay for the rest of the tree.
class DataTree2D : public ::testing::Test {
protected:
    using Writer = bool (*)(const std::string&, std::string*);

    // One folder serves every test of the suite; TearDownTestSuite deletes it and forgets which
    // writers ran.
    static void SetUpTestSuite() { dir_ = std::make_unique<zmtest::TempDir>(); }
    static void TearDownTestSuite()
    {
        dir_.reset();
        written_.clear();
    }

    static bool Write(Writer writer, std::string* error)
    {
        // Writers are told apart by function pointer, so each family is written at most once per
        // suite. A failed writer is not recorded, so the next test that needs it tries again.
        if (std::find(written_.begin(), written_.end(), writer) != written_.end())
            return true;
        if (!writer(Root(), error))
            return false;
        written_.push_back(writer);
        return true;
    }
    static bool WriteAll(std::string* error)
    {
        // Stops at the first writer that fails, leaving that writer's reason in error.
        return Write(datagen::WriteLayouts, error) && Write(datagen::WriteBackgrounds, error) &&
               Write(datagen::WriteButtons, error) && Write(datagen::WriteIcons, error);
    }

    // Valid only between SetUpTestSuite and TearDownTestSuite, while dir_ exists.
    static std::string Root() { return dir_->Path().string(); }
    static std::string PathOf(const std::string& relative) { return (dir_->Path() / relative).string(); }

    static std::unique_ptr<zmtest::TempDir> dir_;
    static std::vector<Writer> written_;
};

std::unique_ptr<zmtest::TempDir> DataTree2D::dir_;
std::vector<DataTree2D::Writer> DataTree2D::written_;

// What each layout must give the pages that load it: "G0-3" names a run of indexes of a key
// colour, "G2=y_startpoint" one region and the button folder the page creates there. Every
// colour a layout has must be listed, with no index beyond the listed ones.
struct LayoutCase {
    const char* layout;
    const char* regions;
};

// For example, "G1-5" expects grey indexes 1 to 5 with no folder checked, and "R0" expects one red
// region.
const LayoutCase kLayoutCases[] = {
    {"MainMenu", "G0=y_playvideo G1=y_remakevideo G2=y_loadversion G3=y_screenoptions"},
    {"loadsavedvideo", "G0=y_loadsaved1 G1-5 G6=y_loadsaved7 G7=y_loaddefault G8=y_back Y0-6"},
    {"savevideo", "G0-6 G7=y_exportmyvideo G8=y_playmyvideo G9=y_back G10=y_backtomainmenu Y0-6 R0"},
    {"screenoptions", "G0=y_small G1=y_medium G2=y_large G3=y_back G4=y_next Y0"},
    {"w_remakeVideoButtons",
     "G0=y_scene1 G1=y_scene2 G2=y_scene3 G3=y_scene4 G4=w_charactersTitle G5=w_fireTitle G6-7 G8=y_back "
     "G9=y_next LY0-3 W0"},
    {"dl_EditVideo",
     "W0-5 G0=y_scene1 G1-3 G4 G5=y_rewind G6=y_play G7=y_rec G8=y_stop G9=y_fastforward G10=y_back "
     "G11=y_save C0=y_eraseall Y0-10 M0=ctrlpos M1=ctrlrot M2=ctrlscl M3=ctrlreset M4=up M5=left M6=right "
     "M7=down"},
    {"playvideo",
     "W0 G0=y_rewind G1=y_stop G2=y_play G3=y_fastforward G4=y_fullscreen G5=y_back C0 C1=y_smallexport Y0"},
    {"ExportVideo", "W0-5 G0=y_mpeg4 G1=y_3gp G2=y_startpoint G3=y_myvideos G4=y_export G5=y_endpoint G6 "
                    "G7=y_back Y0-10 R0"},
    {"w_casting_Buttons_BBall_SCorner_WHouse", "G0=y_back G1=y_accept B0-5 R0-5"},
    {"w_casting_Buttons_GraffWall", "G0=y_back G1=y_accept B0-5 R0-5"},
    {"w_fireButtons", "G0=y_back G1=y_accept R0 B0"},
    {"LightingSelection", "G0=y_lighting1 G1=y_lighting2 G2=y_back G3=y_accept C0-3 W0"},
    {"PropsSelection",
     "G0=y_car G1-3 G4=y_back G5=y_accept N0=y_bronze N1=y_flames N2=y_blue N3=y_silver C0-3 R0"},
    {"sl_setoptions",
     "G0=s_penthouse1 G1=s_2car G2=s_tube3 G3=s_4car G4=s_penthouse5 G5=s_penthouse6 G6=y_back G7=y_accept"},
    {"sl_casting", "G0-3 G4=y_back G5=y_accept"},
    {"dl_CharacterSelection", "G0-15 G16=y_back G17=y_accept LY0-3"},
    {"w_setUpButtons", "G0=w_color G1=w_blackAndWhite G2=y_back G3=y_accept LY0"},
    {"w_korvanetOptionsButtons",
     "G0=w_KV1 G1=w_KV_aviatorGlasses G2=w_KV_smokeGlasses G3=w_KV2 G4=w_KV_noGlasses G5=w_color "
     "G6=w_blackAndWhite G7=y_back G8=y_accept LY0"},
    {"s_dancerwardrobe", "G0-11 G12=y_back G13=y_accept"},
};

// The colours as the pages ask for them.
const std::map<std::string, ozmLayoutColour> kQueries{
    {"W", {1.0f, 1.0f, 1.0f}},  {"G", {0.5f, 0.5f, 0.5f}}, {"Y", {1.0f, 1.0f, 0.0f}},
    {"LY", {1.0f, 1.0f, 0.5f}}, {"C", {0.5f, 1.0f, 1.0f}}, {"M", {1.0f, 0.0f, 1.0f}},
    {"R", {1.0f, 0.0f, 0.0f}},  {"N", {0.0f, 1.0f, 0.0f}}, {"B", {0.0f, 0.0f, 1.0f}},
};

struct Wanted {
    std::string colour;
    int index;
    std::string folder;
};

// For "G2=y_startpoint", the first digit is at position 1, so the colour is "G". The rest,
// "2=y_startpoint", is split at '=' into folder "y_startpoint" and index text "2", which gives one
// entry. "LY0-3" gives colour "LY" and four entries, 0 to 3.
std::vector<Wanted> ParseRegions(const std::string& text)
{
    std::vector<Wanted> out;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        const size_t digit = word.find_first_of("0123456789");
        const std::string colour = word.substr(0, digit);
        std::string rest = word.substr(digit);
        std::string folder;
        if (const size_t eq = rest.find('='); eq != std::string::npos) {
            folder = rest.substr(eq + 1);
            rest = rest.substr(0, eq);
        }
        const size_t dash = rest.find('-');
        const int first = std::stoi(rest.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(rest.substr(dash + 1));
        for (int i = first; i <= last; ++i)
            out.push_back({colour, i, folder});
    }
    return out;
}

// Returns the first screen region with this index whose key colour matches the query channel by
// channel, or null when none does.
const datagen::Region* TableRegion(const datagen::Screen& screen, const ozmLayoutColour& c, int index)
{
    for (const datagen::Region& r : screen.regions) {
        const datagen::KeyColour& k = datagen::KeyColourOf(r.key);
        if (r.index == index && ozmLayoutChannelsMatch(k.r, c.r) && ozmLayoutChannelsMatch(k.g, c.g) &&
            ozmLayoutChannelsMatch(k.b, c.b))
            return &r;
    }
    return nullptr;
}

TEST_F(DataTree2D, EveryLayoutTracesToTheRegionsItsPagesAskFor)
{
    std::string error;
    ASSERT_TRUE(Write(datagen::WriteLayouts, &error)) << error;
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.layout);
        LayoutTable table;
        table.layoutFolder = PathOf("art/layout/");
        // Loads the bitmap from layoutFolder and traces its coloured outlines into the table.
        ASSERT_TRUE(table.Load((std::string(c.layout) + ".bmp").c_str(), 0, 0))
            << "the layout does not trace";
        const datagen::Screen* screen = datagen::FindScreen(c.layout);
        ASSERT_NE(screen, nullptr);

        // Counts how many indexes the case names for each colour code, to check the table against
        // afterwards.
        std::map<std::string, int> count;
        for (const Wanted& w : ParseRegions(c.regions)) {
            const ozmLayoutColour& colour = kQueries.at(w.colour);
            ++count[w.colour];
            // Looks the region up by colour the way a page does.
            const ozmLayoutRect* rect = table.GetRect(colour, w.index);
            ASSERT_NE(rect, nullptr) << w.colour << w.index << " is missing";
            // The traced rectangle is the one the table meant for this index.
            const datagen::Region* region = TableRegion(*screen, colour, w.index);
            ASSERT_NE(region, nullptr) << w.colour << w.index << " is not in the screen table";
            // The traced corners must be those of the box the screen table placed.
            EXPECT_EQ(rect->left, region->box.x) << w.colour << w.index;
            EXPECT_EQ(rect->top, region->box.y) << w.colour << w.index;
            EXPECT_EQ(rect->right, region->box.Right()) << w.colour << w.index;
            EXPECT_EQ(rect->bottom, region->box.Bottom()) << w.colour << w.index;
            if (!w.folder.empty()) {
                const std::vector<std::string> folders = datagen::FoldersOf(*region);
                EXPECT_NE(std::find(folders.begin(), folders.end(), w.folder), folders.end())
                    << w.colour << w.index << " should hold " << w.folder;
            }
        }
        // No extra region of a listed colour, and no colour the pages do not ask for.
        EXPECT_EQ(table.entries.size(), count.size());
        // Each colour has exactly the listed number of rectangles, so an index beyond the listed
        // ones fails.
        for (const auto& [colour, n] : count)
            EXPECT_EQ(table.FindEntry(kQueries.at(colour))->rects.size(), static_cast<size_t>(n)) << colour;
    }
}

// Several screens (the hub, the set-option and props screens among them) do not read Escape,
// so back is the only way out of them; the others keep a back button beside Escape. Only the
// main menu, whose Escape ends the program, has none.
TEST_F(DataTree2D, EveryScreenButTheMainMenuHasABackButtonInItsLayout)
{
    std::string error;
    ASSERT_TRUE(Write(datagen::WriteLayouts, &error)) << error;
    const ozmLayoutColour grey = kQueries.at("G");
    for (const datagen::Screen& screen : datagen::Screens()) {
        // The main menu is the one screen allowed to have no back button.
        if (screen.layout == "MainMenu")
            continue;
        SCOPED_TRACE(std::string(screen.layout));
        LayoutTable table;
        table.layoutFolder = PathOf("art/layout/");
        ASSERT_TRUE(table.Load((std::string(screen.layout) + ".bmp").c_str(), 0, 0));
        int backs = 0;
        // Counts the regions whose folders include y_back; each must be grey and trace to the
        // place the table gives it.
        for (const datagen::Region& region : screen.regions) {
            const std::vector<std::string> folders = datagen::FoldersOf(region);
            if (std::find(folders.begin(), folders.end(), "y_back") == folders.end())
                continue;
            ++backs;
            EXPECT_EQ(region.key, datagen::Key::Grey) << "back is a grey region";
            // The traced bitmap has the region where the table puts it.
            const ozmLayoutRect* rect = table.GetRect(grey, region.index);
            ASSERT_NE(rect, nullptr) << "grey " << region.index << " does not trace";
            EXPECT_EQ(rect->left, region.box.x);
            EXPECT_EQ(rect->top, region.box.y);
        }
        // Exactly one back button per screen.
        EXPECT_EQ(backs, 1) << "the screen has no back button, or more than one";
    }
}

// Edges are inclusive pixel coordinates.
struct Rect {
    int left, top, right, bottom;
    // True when the two rectangles are fewer than gap pixels apart on both axes. For example, with
    // one's right edge at 10 and the other's left edge at 12 (one pixel between), Meets(o, 1) is
    // false and Meets(o, 2) is true.
    bool Meets(const Rect& o, int gap) const
    {
        return left - gap <= o.right && o.left - gap <= right && top - gap <= o.bottom &&
               o.top - gap <= bottom;
    }
};

TEST_F(DataTree2D, LayoutOutlinesKeepApartAndLeaveRoomAroundViews)
{
    std::string error;
    ASSERT_TRUE(Write(datagen::WriteLayouts, &error)) << error;
    for (const datagen::Screen& screen : datagen::Screens()) {
        SCOPED_TRACE(std::string(screen.layout));
        const auto picture = ReadBmp(PathOf("art/layout/" + std::string(screen.layout) + ".bmp"));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width[0], 800);
        EXPECT_EQ(picture->height[0], 600);
        LayoutTable table;
        // Traces the whole 800 x 600 bitmap from its origin without a layout folder.
        ASSERT_TRUE(table.Trace(*picture, 0, 0, 800, 600));

        std::vector<std::pair<Rect, bool>> rects; // with "is white"
        for (const ozmLayoutEntry& e : table.entries)
            for (const ozmLayoutRect& r : e.rects)
                rects.push_back({{r.left, r.top, r.right, r.bottom},
                                 e.colour.r == 1.0f && e.colour.g == 1.0f && e.colour.b == 1.0f});
        // Each region of the screen table must give exactly one traced rectangle.
        ASSERT_EQ(rects.size(), screen.regions.size());
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                // One black pixel between outlines; two around a view, which the edit page frames
                // one pixel outside its edges.
                const int gap = rects[i].second || rects[j].second ? 3 : 2;
                // Passing gap - 1 asks for at least gap - 1 pixels between the outlines: one for
                // ordinary pairs and two where a white view is involved.
                EXPECT_FALSE(rects[i].first.Meets(rects[j].first, gap - 1))
                    << "outlines " << i << " and " << j << " are too close";
            }
        // Previews (white 1 on) get a logo of half their width below them.
        const ozmLayoutEntry* white = table.FindEntry(1.0f, 1.0f, 1.0f, 1.0f);
        // Starts at 1, so white rectangle 0 gets no logo check.
        for (size_t n = 1; white && n < white->rects.size(); ++n) {
            const ozmLayoutRect& v = white->rects[n];
            const int w = v.right - v.left + 1, h = v.bottom - v.top + 1, half = w / 2;
            // The logo is half the preview's width and indented a quarter of it, with its top on
            // the preview's last row. For example, a preview at (100, 50) that is 200 wide and 150
            // high gives a logo from (150, 198) to (249, 297).
            const Rect logo{v.left + w / 4, v.top + h - 2, v.left + w / 4 + half - 1, v.top + h + half - 2};
            EXPECT_LT(logo.bottom, 600) << "the logo of preview " << n << " leaves the screen";
            for (const auto& [other, isWhite] : rects) {
                // The preview itself, found by its top-left corner, is not counted as something in
                // the logo's way.
                if (other.left != v.left || other.top != v.top) {
                    EXPECT_FALSE(logo.Meets(other, 0))
                        << "something lies where preview " << n << "'s logo goes";
                }
            }
        }
    }
}

// Folders the pages create buttons from (the character buttons come from the cast table).
const char* const kButtonFolders[] = {
    "y_playvideo",
    "y_remakevideo",
    "y_loadversion",
    "y_screenoptions",
    "y_loadsaved1",
    "y_loadsaved7",
    "y_smallexport",
    "y_loaddefault",
    "y_back",
    "y_save1",
    "y_save7",
    "y_empty",
    "y_clear",
    "y_exportmyvideo",
    "y_playmyvideo",
    "y_backtomainmenu",
    "y_small",
    "y_medium",
    "y_large",
    "y_next",
    "y_fullscreenmode",
    "y_windowmode",
    "y_scene1",
    "y_scene4",
    "w_charactersTitle",
    "w_fireTitle",
    "y_left",
    "y_right",
    "y_eraseall",
    "y_rewind",
    "y_play",
    "y_rec",
    "y_stop",
    "y_fastforward",
    "y_save",
    "y_fullscreen",
    "y_mpeg4",
    "y_3gp",
    "y_startpoint",
    "y_endpoint",
    "y_export",
    "y_myvideos",
    "y_accept",
    "ctrlpos",
    "ctrlrot",
    "ctrlscl",
    "ctrlreset",
    "up",
    "left",
    "right",
    "down",
    "play",
    "stop",
    "y_lighting1",
    "y_lighting2",
    "y_car",
    "y_bronze",
    "y_flames",
    "y_blue",
    "y_silver",
    "s_1car",
    "s_4car",
    "s_penthouse1",
    "s_penthouse6",
    "s_tube1",
    "s_tube3",
    "s_dremmick",
    "s_dancer1a",
    "s_dancer2a",
    "s_dancer3a",
    "w_color",
    "w_blackAndWhite",
    "w_KV1",
    "w_KV2",
    "w_KV_noGlasses",
    "w_KV_smokeGlasses",
    "w_KV_aviatorGlasses",
};

// Mean absolute difference per colour channel, 0 to 255, over a's size, so b must be at least as
// large. For example, pictures that differ only by 30 in red everywhere give 10.
double MeanDifference(const ozmImage& a, const ozmImage& b)
{
    double sum = 0.0;
    for (int y = 0; y < a.height[0]; ++y)
        for (int x = 0; x < a.width[0]; ++x) {
            const Pixel p = PixelAt(a, x, y), q = PixelAt(b, x, y);
            sum += std::abs(static_cast<int>(p.r) - static_cast<int>(q.r)) +
                   std::abs(static_cast<int>(p.g) - static_cast<int>(q.g)) +
                   std::abs(static_cast<int>(p.b) - static_cast<int>(q.b));
        }
    return sum / (3.0 * a.width[0] * a.height[0]);
}

// Reads states 0, 1 and 2 (normal, hover, pressed) from the folder and asks each pair to differ by
// more than 12 on average.
void ExpectThreeDistinctStates(const std::string& folder)
{
    SCOPED_TRACE(folder);
    std::unique_ptr<ozmImage> states[3];
    for (int s = 0; s < 3; ++s) {
        states[s] = ReadBmp(folder + "/" + std::to_string(s) + ".bmp");
        ASSERT_NE(states[s], nullptr) << "state " << s << " does not read";
    }
    for (int s = 1; s < 3; ++s) {
        // The sizes are asserted first because MeanDifference reads b over a's size.
        ASSERT_EQ(states[s]->width[0], states[0]->width[0]);
        ASSERT_EQ(states[s]->height[0], states[0]->height[0]);
    }
    EXPECT_GT(MeanDifference(*states[0], *states[1]), 12.0) << "normal and hover look alike";
    EXPECT_GT(MeanDifference(*states[1], *states[2]), 12.0) << "hover and pressed look alike";
    EXPECT_GT(MeanDifference(*states[0], *states[2]), 12.0) << "normal and pressed look alike";
}

TEST_F(DataTree2D, EveryButtonFolderHasThreeStatesThatLookDifferent)
{
    std::string error;
    ASSERT_TRUE(Write(datagen::WriteButtons, &error)) << error;
    for (const char* name : kButtonFolders)
        ExpectThreeDistinctStates(PathOf(std::string("art/textures/buttons/") + name));
    // Cast groups with two or more items also get a button folder for each of their two items.
    for (const datagen::DemoScene& scene : datagen::kDemoScenes)
        for (const datagen::CastGroup& group : scene.cast)
            if (group.ItemCount() >= 2)
                for (std::string_view item : {group.first.name, group.second.name})
                    ExpectThreeDistinctStates(PathOf("art/textures/buttons/" + std::string(item)));
    // Every folder a layout region names is among the generated ones.
    for (const datagen::Screen& screen : datagen::Screens())
        for (const datagen::Region& region : screen.regions)
            for (const std::string& folder : datagen::FoldersOf(region))
                EXPECT_TRUE(fs::exists(PathOf("art/textures/buttons/" + folder + "/0.bmp"))) << folder;
}

TEST_F(DataTree2D, PreviewSelectFramesAreTransparentInside)
{
    std::string error;
    ASSERT_TRUE(Write(datagen::WriteButtons, &error)) << error;
    const std::string folder = PathOf("art/textures/buttons/select/");
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        // The select frames must exist only as TGA files carrying alpha.
        EXPECT_FALSE(fs::exists(folder + std::to_string(s) + ".bmp")) << "a .bmp would be opaque and win";
        const auto frame = ReadTga(folder + std::to_string(s) + ".tga");
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->hasAlpha);
        const int w = frame->width[0], h = frame->height[0];
        // The corner and the middle of the right edge are opaque, while the centre and (3, 3) are
        // transparent, so the frame's border is under three pixels thick.
        EXPECT_EQ(PixelAt(*frame, 0, 0).a, 255u);
        EXPECT_EQ(PixelAt(*frame, w - 1, h / 2).a, 255u);
        EXPECT_EQ(PixelAt(*frame, w / 2, h / 2).a, 0u);
        EXPECT_EQ(PixelAt(*frame, 3, 3).a, 0u);
    }
}

// Bright lettering inside a box of a picture: pixels near white.
int LetteringPixels(const ozmImage& image, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const Pixel p = PixelAt(image, x, y);
            // Near white means all three channels above 180; the comparison adds 1 or 0.
            n += p.r > 180 && p.g > 180 && p.b > 180;
        }
    return n;
}

const char* const kBackgrounds[] = {
    "w_MainMenu.bmp",
    "PlayVideo.bmp",
    "screenoptions.bmp",
    "LoadVideo.bmp",
    "d_EditVideo_F1-F4.bmp",
    "savevideo.bmp",
    "w_remakeVideo.bmp",
    "PropsSelection.bmp",
    "LightingSelection.bmp",
    "ExportVideo.bmp",
    "d_CharacterSelection.bmp",
    "d_CharacterSelection_nooptions.bmp",
    "s_dancerwardrobe_nooption.bmp",
    "s_setoptions.bmp",
    "s_setoptions_colors.bmp",
    "s_setoptions_desert.bmp",
    "s_casting.bmp",
    "CharacterSelectionA.bmp",
    "w_castingBBall.bmp",
    "w_castingGrafWall.bmp",
    "w_castingSCorner.bmp",
    "w_castingWHouse.bmp",
    "w_korvanetBackground.bmp",
    "w_fireBackground.bmp",
    "w_fireBackground_nooptions.bmp",
    "w_setUpBackground.bmp",
};

// Copies a picture into the sheet, shrunk by an integer factor (box average).
void PasteShrunk(std::vector<uint32_t>& sheet, int sheetWidth, const ozmImage& image, int x0, int y0,
                 int factor)
{
    // Leftover rows and columns smaller than factor are dropped. Each sheet pixel is 0xFFRRGGBB of
    // its box's average; with factor 4 an 800 x 600 background becomes 200 x 150, exactly one
    // cell.
    for (int y = 0; y < image.height[0] / factor; ++y)
        for (int x = 0; x < image.width[0] / factor; ++x) {
            uint32_t r = 0, g = 0, b = 0;
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    const Pixel p = PixelAt(image, x * factor + dx, y * factor + dy);
                    r += p.r, g += p.g, b += p.b;
                }
            const uint32_t n = static_cast<uint32_t>(factor * factor);
            sheet[static_cast<size_t>(y0 + y) * sheetWidth + x0 + x] =
                0xFF000000u | (r / n) << 16 | (g / n) << 8 | b / n;
        }
}

TEST_F(DataTree2D, BackgroundsCarryTheirTitlesAndFormAContactSheet)
{
    std::string error;
    ASSERT_TRUE(Write(datagen::WriteBackgrounds, &error) && Write(datagen::WriteButtons, &error)) << error;
    constexpr int kColumns = 5, kCell = 200, kCellH = 150, kPad = 6;
    // There are 26 backgrounds in 5 columns, so 6 rows. The sheet is 5 * 206 + 6 = 1036 wide and 6
    // * 156 + 6 + 60 = 1002 high, the last 60 rows holding the button states.
    const int rows = (static_cast<int>(std::size(kBackgrounds)) + kColumns - 1) / kColumns;
    const int width = kColumns * (kCell + kPad) + kPad;
    const int height = rows * (kCellH + kPad) + kPad + 60;
    std::vector<uint32_t> sheet(static_cast<size_t>(width) * height, 0xFF303030u);
    int n = 0;
    for (const char* name : kBackgrounds) {
        SCOPED_TRACE(name);
        const auto picture = ReadBmp(PathOf(std::string("art/textures/menus/") + name));
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->width[0], 800);
        ASSERT_EQ(picture->height[0], 600);
        // The title is lettered at the top (the main menu's lower, centred).
        EXPECT_GT(LetteringPixels(*picture, 0, 0, 799, 130), 60) << "no title lettering";
        // The ground is dark: lettering and panels take a small part of the picture.
        EXPECT_LT(LetteringPixels(*picture, 0, 0, 799, 599), 800 * 600 / 20);
        // Background n goes to column n % 5 and row n / 5, with a gap of kPad between cells.
        PasteShrunk(sheet, width, *picture, kPad + (n % kColumns) * (kCell + kPad),
                    kPad + (n / kColumns) * (kCellH + kPad), 4);
        ++n;
    }
    // One set of button states along the bottom, at full size.
    int x = kPad;
    for (int s = 0; s < 3; ++s) {
        const auto state = ReadBmp(PathOf("art/textures/buttons/y_playvideo/" + std::to_string(s) + ".bmp"));
        ASSERT_NE(state, nullptr);
        // Factor 1 copies each button state unchanged into the bottom strip, placed one after
        // another from the left.
        PasteShrunk(sheet, width, *state, x, height - 56, 1);
        x += state->width[0] + kPad;
    }
    // On a little-endian machine each 0xFFRRGGBB value is stored as the bytes B, G, R, A, the
    // order WritePng takes.
    EXPECT_TRUE(zmtest::WritePng(zmtest::OutputPath("contact_2d.png", "datagen"),
                                 reinterpret_cast<const uint8_t*>(sheet.data()), width, height, 1));
}

// The export screen prints its progress ("Saving: <file> (n%)") in the program's font at
// (0, 20) of the back buffer, size 20: the box of that line's glyphs, as PrintString lays them.
class PrintedBox : private ozmFontDrawer {
public:
    // Builds the default font and becomes its drawer, so the vertices PrintString makes come to
    // DrawFontBatch instead of a screen.
    PrintedBox()
    {
        size_t size = 0;
        const uint8_t* data = ozmDefaultFontPicture(&size);
        font_.SetPicture(data ? ozmTgaReader::Decode(data, size) : nullptr);
        font_.SetGlyphOrder(nullptr);
        ready_ = font_.BuildGlyphs(ozmFont::kDefaultSize);
        font_.SetDrawer(this);
    }
    bool Ready() const { return ready_; }
    // Left, top, right, bottom in back-buffer pixels.
    Rect Of(const std::string& text, int x, int y, int size)
    {
        // Starts the box inside out, so the first vertex sets all four edges.
        box_ = {1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
        font_.PrintString(x, y, text.c_str(), 255, 255, 255, 255, size, 0);
        return box_;
    }

private:
    void DrawFontBatch(const ozmFont&, const ozmFontVertex* vertices, int count) override
    {
        for (int i = 0; i < count; ++i) {
            // Rounding down the left and top and up the right and bottom makes the box cover every
            // pixel a glyph quad touches.
            box_.left = std::min(box_.left, static_cast<int>(std::floor(vertices[i].x)));
            box_.top = std::min(box_.top, static_cast<int>(std::floor(vertices[i].y)));
            box_.right = std::max(box_.right, static_cast<int>(std::ceil(vertices[i].x)));
            box_.bottom = std::max(box_.bottom, static_cast<int>(std::ceil(vertices[i].y)));
        }
    }

    ozmFont font_;
    bool ready_ = false;
    Rect box_{};
};

// The export trims its main view to the video's 4:3 inside the region: where the back buffer is
// wider (full screen at 16:10), the region's sides show, so the background paints them plain.
TEST_F(DataTree2D, ExportMainViewRegionIsPlainWhereTheTrimmedViewLeavesItBare)
{
    std::string error;
    ASSERT_TRUE(Write(datagen::WriteBackgrounds, &error)) << error;
    const auto picture = ReadBmp(PathOf("art/textures/menus/ExportVideo.bmp"));
    ASSERT_NE(picture, nullptr);
    const auto screen = std::find_if(datagen::Screens().begin(), datagen::Screens().end(),
                                     [](const datagen::Screen& s) { return s.layout == "ExportVideo"; });
    ASSERT_NE(screen, datagen::Screens().end());
    const auto view =
        std::find_if(screen->regions.begin(), screen->regions.end(),
                     [](const datagen::Region& r) { return r.use == datagen::Use::View && r.index == 0; });
    ASSERT_NE(view, screen->regions.end());
    const datagen::Box& b = view->box;
    int marked = 0;
    // Inset two pixels from the box on each side to skip the region's outline.
    for (int y = b.y + 2; y < b.y + b.h - 2; ++y)
        for (int x = b.x + 2; x < b.x + b.w - 2; ++x) {
            const Pixel p = PixelAt(*picture, x, y);
            // Counts pixels in any channel off the view fill colour; one is enough to fail.
            marked += p.r != datagen::theme::kViewFill.r || p.g != datagen::theme::kViewFill.g ||
                      p.b != datagen::theme::kViewFill.b;
        }
    EXPECT_EQ(marked, 0) << "pixels other than the view's fill inside the main view region";
}

TEST_F(DataTree2D, ExportTitleLeavesThePlaceOfTheProgressLineFree)
{
    std::string error;
    ASSERT_TRUE(Write(datagen::WriteBackgrounds, &error)) << error;
    const auto picture = ReadBmp(PathOf("art/textures/menus/ExportVideo.bmp"));
    ASSERT_NE(picture, nullptr);
    // The title's ink: where the background differs from the same one drawn without a title.
    const auto spec =
        std::find_if(datagen::Backgrounds().begin(), datagen::Backgrounds().end(),
                     [](const datagen::BackgroundSpec& b) { return b.file == "ExportVideo.bmp"; });
    ASSERT_NE(spec, datagen::Backgrounds().end());
    // Drawing the same spec with its title cleared gives the background under the title; pixels
    // more than 24 apart in summed channels are title ink.
    datagen::BackgroundSpec untitled = *spec;
    untitled.title.clear();
    const datagen::Canvas bare = datagen::DrawBackground(untitled);
    // Starts inside out, so that an unchanged right < left below means no ink was found.
    Rect title{800, 600, -1, -1};
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const Pixel p = PixelAt(*picture, x, y);
            const datagen::Rgba q = bare.At(x, y);
            if (std::abs(static_cast<int>(p.r) - q.r) + std::abs(static_cast<int>(p.g) - q.g) +
                    std::abs(static_cast<int>(p.b) - q.b) >
                24) {
                title = {std::min(title.left, x), std::min(title.top, y), std::max(title.right, x),
                         std::max(title.bottom, y)};
            }
        }
    ASSERT_GE(title.right, title.left) << "the background carries no title";
    // The title must end above row 52.
    EXPECT_LT(title.bottom, 52) << "the title stays in the band above the screen's regions";

    PrintedBox printed;
    ASSERT_TRUE(printed.Ready());
    // The back buffer sizes the screen options offer from 640 x 480 up, and common displays.
    const std::pair<int, int> kSizes[] = {{640, 480},   {800, 600},   {1024, 640},  {1024, 768},
                                          {1280, 960},  {1280, 1024}, {1600, 1024}, {1920, 1080},
                                          {1920, 1200}, {2048, 1280}, {2560, 1600}};
    for (const char* text : {"Saving: zelvomaker999.avi (100.0%)", "Saving: zelvomaker999.3gp (100.0%)"}) {
        // The progress line at (0, 20), size 20, as the export screen prints it.
        const Rect line = printed.Of(text, 0, 20, 20);
        ASSERT_GT(line.right, line.left);
        for (const auto& [w, h] : kSizes) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
            // The background is stretched over the back buffer: the line's box in its pixels.
            const Rect over{line.left * 800 / w, line.top * 600 / h, (line.right * 800 + w - 1) / w,
                            (line.bottom * 600 + h - 1) / h};
            // The mapped line must keep at least two pixels clear of the title's ink.
            EXPECT_FALSE(over.Meets(title, 2))
                << text << " lies over the title: line " << over.left << "," << over.top << " - "
                << over.right << "," << over.bottom << ", title " << title.left << "," << title.top << " - "
                << title.right << "," << title.bottom;
        }
    }
}

TEST_F(DataTree2D, IconsAndPicturesReadBack)
{
    std::string error;
    ASSERT_TRUE(WriteAll(&error)) << error;
    const char* const kPictures[] = {
        "icons/misc/time_pattern.bmp",
        "icons/misc/time_scrub.bmp",
        "icons/misc/tarnwell.bmp",
        "icons/misc/y_pressESC.bmp",
        "icons/misc/y_saved.bmp",
        "icons/misc/y_videoexported.bmp",
        "icons/misc/w_basketball.bmp",
        "icons/misc/w_basketballg.bmp",
        "icons/misc/w_street.bmp",
        "icons/misc/w_streetg.bmp",
        "icons/misc/w_streetcorner.bmp",
        "icons/misc/w_streetcornerg.bmp",
        "icons/misc/w_warehouse.bmp",
        "icons/misc/w_warehouseg.bmp",
        "icons/misc/pattern_slider_down.bmp",
        "icons/misc/cursor_slider2.bmp",
        "icons/misc/y_nooptions.bmp",
        "icons/misc/setUpbasketball_Color.bmp",
        "icons/misc/setUpGraffitiWall_BW.bmp",
        "icons/misc/setUpstreetcorner_Color.bmp",
        "icons/misc/setUpwarehouse_BW.bmp",
        "icons/misc/KV1_noGlasses.bmp",
        "icons/misc/KV2_smokeGlasses_BW.bmp",
        "icons/misc/KV1_aviatorGlasses_BW.bmp",
        "misc/nums.bmp",
    };
    for (const char* name : kPictures) {
        SCOPED_TRACE(name);
        const auto picture = ReadBmp(PathOf(std::string("art/textures/") + name));
        ASSERT_NE(picture, nullptr);
        EXPECT_GT(picture->width[0], 8);
    }
    // The selected and the plain tab icon differ; the plain one is grey.
    const auto selected = ReadBmp(PathOf("art/textures/icons/misc/w_basketball.bmp"));
    const auto plain = ReadBmp(PathOf("art/textures/icons/misc/w_basketballg.bmp"));
    ASSERT_TRUE(selected && plain);
    EXPECT_GT(MeanDifference(*selected, *plain), 10.0);
    // The plain icon is grey, so red, green and blue are equal at this sample point.
    const Pixel p = PixelAt(*plain, 48, 60);
    EXPECT_EQ(p.r, p.g);
    EXPECT_EQ(p.g, p.b);
    // Each multi-item cast member has a portrait for the character selection.
    for (const datagen::DemoScene& scene : datagen::kDemoScenes)
        for (const datagen::CastGroup& group : scene.cast)
            if (group.ItemCount() >= 2) {
                EXPECT_NE(
                    ReadBmp(PathOf("art/textures/icons/misc/" + std::string(group.second.name) + ".bmp")),
                    nullptr);
            }
    // No loose pictures where the texture search's file-part steps would find them.
    for (const fs::directory_entry& e : fs::directory_iterator(PathOf("art/textures")))
        EXPECT_TRUE(e.is_directory()) << e.path();
    // Nothing may be written at the tree's root in place of art/textures.
    EXPECT_FALSE(fs::exists(PathOf("icons")));
    EXPECT_FALSE(fs::exists(PathOf("misc")));
}

TEST_F(DataTree2D, EveryPictureOfTheTreeDecodes)
{
    std::string error;
    ASSERT_TRUE(WriteAll(&error)) << error;
    int pictures = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(PathOf("art"))) {
        const std::string ext = e.path().extension().string();
        // Only regular .bmp and .tga files under art are decoded.
        if (!e.is_regular_file() || (ext != ".bmp" && ext != ".tga"))
            continue;
        SCOPED_TRACE(e.path().string());
        const auto picture = ext == ".bmp" ? ReadBmp(e.path().string()) : ReadTga(e.path().string());
        ASSERT_NE(picture, nullptr) << "does not decode";
        EXPECT_GT(picture->width[0], 0);
        ++pictures;
    }
    // Fewer than 300 pictures would mean a family was missed.
    EXPECT_GT(pictures, 300);
}

TEST_F(DataTree2D, DigitStripGlyphsLieInTheSampledPartOfTheirCells)
{
    std::string error;
    ASSERT_TRUE(Write(datagen::WriteIcons, &error)) << error;
    const auto strip = ReadBmp(PathOf("art/textures/misc/nums.bmp"));
    ASSERT_NE(strip, nullptr);
    const int w = strip->width[0], h = strip->height[0];
    // The strip holds eleven equal cells side by side.
    ASSERT_EQ(w % 11, 0);
    const int cell = w / 11;
    std::vector<std::vector<int>> ink(11);
    for (int g = 0; g < 11; ++g) {
        // What a readout shows of cell g: u (g + 0.25) / 11 .. (g + 0.75) / 11, v 0.125 .. 0.875.
        const float u0 = (g + 0.25f) / 11.0f * w, u1 = (g + 0.75f) / 11.0f * w;
        const float v0 = 0.125f * h, v1 = 0.875f * h;
        int inside = 0, outside = 0;
        for (int y = 0; y < h; ++y)
            for (int x = g * cell; x < (g + 1) * cell; ++x) {
                const Pixel p = PixelAt(*strip, x, y);
                // A pixel whose channels sum to more than 30 counts as ink.
                const bool lit = p.r + p.g + p.b > 30;
                const bool sampled = x + 0.5f >= u0 && x + 0.5f <= u1 && y + 0.5f >= v0 && y + 0.5f <= v1;
                (sampled ? inside : outside) += lit;
                // Each glyph's ink is recorded pixel by pixel in the same order, so two identical
                // glyphs compare equal below.
                ink[g].push_back(lit);
            }
        EXPECT_GT(inside, 20) << "glyph " << g << " has no ink";
        EXPECT_EQ(outside, 0) << "glyph " << g << " spills out of the sampled window";
    }
    // All eleven glyphs must differ from one another.
    for (int a = 0; a < 11; ++a)
        for (int b = a + 1; b < 11; ++b)
            EXPECT_NE(ink[a], ink[b]) << "glyphs " << a << " and " << b << " are the same";
}

TEST(DataLettering, CentredCaptionSitsInTheMiddleOfItsBox)
{
    // The lettering is shared through Get, and Ready must hold before any drawing.
    datagen::Lettering& text = datagen::Lettering::Get();
    ASSERT_TRUE(text.Ready());
    for (const char* caption : {"Back", "Play video", "MPEG-4"}) {
        SCOPED_TRACE(caption);
        datagen::Canvas canvas(200, 60);
        text.DrawCentred(canvas, {0, 0, 200, 60}, caption, 20, {255, 255, 255, 255});
        // Finds the box of the pixels with red above 128, starting inside out so that right < 0
        // means nothing was drawn.
        int left = 200, right = -1, top = 60, bottom = -1;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x)
                if (canvas.At(x, y).r > 128) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0) << "nothing was drawn";
        // The ink is centred within three pixels of the box's middle, x = 100.
        EXPECT_NEAR((left + right) / 2.0, 100.0, 3.0);
        // The measured advance holds the ink and about one spacing pixel a glyph.
        const int ink = right - left + 1;
        EXPECT_LE(ink, text.Width(caption, 20));
        // The ink is no wider than the measured advance, and no narrower than it by more than two
        // pixels per character.
        EXPECT_GE(ink, text.Width(caption, 20) - 2 * static_cast<int>(std::string(caption).size()));
        // Capitals centre vertically; nothing here descends far.
        EXPECT_NEAR((top + bottom) / 2.0, 30.0, 4.0);
    }
}

} // namespace

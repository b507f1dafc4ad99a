/*
 * Builds the page-flow table once and looks rows up in it. The fixed main-road rows are copied
 * first, then each save slot adds a load row and an export row for the load screen, then each hub
 * sub-screen adds its back and accept rows (and an Escape row where it reads Escape), all leading
 * to the remake screen. PageFlow keeps the built table for the rest of the process. FindFlow scans
 * it from the top and returns the first row that fits, so where a row stands decides which one
 * applies when several match.
 */
#include "app/pages/pageflow.h"

#include "app/pages/camefrom.h"
#include "app/pages/editvideopage.h"
#include "app/pages/exportvideopage.h"
#include "app/pages/fireoptionspage.h"
#include "app/pages/loadvideopage.h"
#include "app/pages/mainmenupage.h"
#include "app/pages/playvideopage.h"
#include "app/pages/remakevideopage.h"
#include "app/pages/savevideopage.h"
#include "app/pages/screenoptionspage.h"

#include <vector>

namespace {

// Serves both as the wildcard in a row's came-from column and as "tells nothing" in its last
// column, since both mean kAnyCameFrom.
constexpr int kAny = kAnyCameFrom;

using Main = MainMenuPage;
using Load = LoadVideoPage;
using Play = PlayVideoPage;
using Save = SaveVideoPage;
using Export = ExportVideoPage;

// The first row that fits is taken: a came-from row without a value (back to the save screen)
// stands after those with one and takes every other value.
const FlowRow kMainRoad[] = {
    {kMainMenuPage, Main::kPlayVideo, kAny, kPlayVideoPage, kCameFromMainMenu},
    {kMainMenuPage, Main::kRemakeVideo, kAny, kRemakeVideoPage, kAny},
    {kMainMenuPage, Main::kLoadVersion, kAny, kLoadVideoPage, kAny},
    {kMainMenuPage, Main::kScreenOptions, kAny, kScreenOptionsPage, kAny},
    {kMainMenuPage, kEscapeKey, kAny, kNoPage, kAny},
    {kScreenOptionsPage, ScreenOptionsPage::kBack, kAny, kMainMenuPage, kAny},
    {kScreenOptionsPage, ScreenOptionsPage::kNext, kAny, kMainMenuPage, kAny},
    {kScreenOptionsPage, kEscapeKey, kAny, kMainMenuPage, kAny},
    {kLoadVideoPage, Load::kDefault, kAny, kMainMenuPage, kAny},
    {kLoadVideoPage, Load::kBack, kAny, kMainMenuPage, kAny},
    {kLoadVideoPage, kEscapeKey, kAny, kMainMenuPage, kAny},
    {kPlayVideoPage, Play::kSmallExport, kAny, kExportVideoPage, kCameFromPlay},
    {kPlayVideoPage, Play::kBack, Play::kFromLoad, kLoadVideoPage, kAny},
    {kPlayVideoPage, Play::kBack, Play::kFromMainMenu, kMainMenuPage, kAny},
    {kPlayVideoPage, Play::kBack, kAny, kSaveVideoPage, kAny},
    {kPlayVideoPage, kEscapeKey, Play::kFromLoad, kLoadVideoPage, kAny},
    {kPlayVideoPage, kEscapeKey, Play::kFromMainMenu, kMainMenuPage, kAny},
    {kPlayVideoPage, kEscapeKey, kAny, kSaveVideoPage, kAny},
    {kRemakeVideoPage, RemakeVideoPage::kNext, kAny, kEditVideoPage, kAny},
    {kRemakeVideoPage, RemakeVideoPage::kBack, kAny, kMainMenuPage, kAny},
    {kRemakeVideoPage, RemakeVideoPage::kCharacters, kAny, kCastingLocationPage, kAny},
    {kRemakeVideoPage, RemakeVideoPage::kFire, kAny, kFireOptionsPage, kAny},
    {kEditVideoPage, EditVideoPage::kSave, kAny, kSaveVideoPage, kAny},
    {kEditVideoPage, EditVideoPage::kBack, kAny, kRemakeVideoPage, kAny},
    {kEditVideoPage, kEscapeKey, kAny, kRemakeVideoPage, kAny},
    {kSaveVideoPage, Save::kExport, kAny, kExportVideoPage, kCameFromSave},
    {kSaveVideoPage, Save::kPlay, kAny, kPlayVideoPage, kCameFromSave},
    {kSaveVideoPage, Save::kBack, kAny, kEditVideoPage, kAny},
    {kSaveVideoPage, kEscapeKey, kAny, kEditVideoPage, kAny},
    {kSaveVideoPage, Save::kMainMenu, kAny, kMainMenuPage, kAny},
    {kExportVideoPage, Export::kBack, Export::kFromLoad, kLoadVideoPage, kAny},
    {kExportVideoPage, Export::kBack, Export::kFromPlay, kPlayVideoPage, kAny},
    {kExportVideoPage, Export::kBack, kAny, kSaveVideoPage, kAny},
};

// The hub's sub-screens: back and accept return to the hub, and so does Escape on the screens
// whose input pass reads it.
struct HubScreen {
    // The sub-screen's page id, the first column of its rows.
    int page;
    // Button ids that lead back to the hub; most screens use kHubBack and kHubAccept, the fire
    // options screen its own ids.
    int back;
    int accept;
    // Adds an Escape row as well; of the screens listed, only the lighting selection screen sets
    // it.
    bool escape;
};
const HubScreen kHubScreens[] = {
    {kCharacterSelectionPage, kHubBack, kHubAccept, false},
    {kDancerWardrobePage, kHubBack, kHubAccept, false},
    {kSetOptionsPenthousePage, kHubBack, kHubAccept, false},
    {kSetOptionsTubesPage, kHubBack, kHubAccept, false},
    {kSetOptionsCarsPage, kHubBack, kHubAccept, false},
    {kCastingPage, kHubBack, kHubAccept, false},
    {kCastingLocationPage, kHubBack, kHubAccept, false},
    {kFireOptionsPage, FireOptionsPage::kBack, FireOptionsPage::kAccept, false},
    {kSetUpPage, kHubBack, kHubAccept, false},
    {kLightingSelectionPage, kHubBack, kHubAccept, true},
    {kPropsSelectionPage, kHubBack, kHubAccept, false},
    {kPerformerWardrobePage, kHubBack, kHubAccept, false},
};

// The order of the pushes is the search order of FindFlow: main road, then slot rows, then hub
// rows.
std::vector<FlowRow> MakeFlow()
{
    // Copied first, so a main-road row is found before any generated row with the same page and
    // button.
    std::vector<FlowRow> rows(std::begin(kMainRoad), std::end(kMainRoad));
    // A take of a slot plays, or goes on to a small export.
    for (int k = 0; k < kSaveSlots; ++k) {
        // Slot k's buttons have ids kFirstLoad + k and kFirstExport + k (slot 2: kFirstLoad + 2).
        // Both rows tell the next screen it was opened from the load screen, so its back row
        // returns there.
        rows.push_back({kLoadVideoPage, Load::kFirstLoad + k, kAny, kPlayVideoPage, kCameFromLoad});
        rows.push_back({kLoadVideoPage, Load::kFirstExport + k, kAny, kExportVideoPage, kCameFromLoad});
    }
    for (const HubScreen& screen : kHubScreens) {
        // Two rows per sub-screen, back then accept, both valid whatever the screen came from.
        for (const int button : {screen.back, screen.accept})
            rows.push_back({screen.page, button, kAny, kRemakeVideoPage, kAny});
        if (screen.escape)
            rows.push_back({screen.page, kEscapeKey, kAny, kRemakeVideoPage, kAny});
    }
    return rows;
}

} // namespace

// The vector is built on the first call and never changed afterwards, so the span returned stays
// valid for the process.
std::span<const FlowRow> PageFlow()
{
    static const std::vector<FlowRow> rows = MakeFlow();
    return rows;
}

// Example: the play screen's Back with came-from Play::kFromMainMenu skips the kFromLoad row and
// returns the main-menu row; with kFromSave neither specific row fits and the wildcard row to the
// save screen is taken. A button with no row gives null.
const FlowRow* FindFlow(int page, int button, int cameFrom)
{
    for (const FlowRow& row : PageFlow())
        if (row.page == page && row.button == button && (row.cameFrom == kAny || row.cameFrom == cameFrom))
            return &row;
    return nullptr;
}

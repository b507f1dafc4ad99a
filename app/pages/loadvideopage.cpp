/*
 * Runs the load screen. The button table pairs each of the seven slots with a load and an export
 * button, plus default and back. ButtonMade keeps a slot's pair off the screen while the slot
 * holds no take. A click reaches OnButton, which must select the matching take before the flow is
 * followed. Input that is not a click goes through MenuPage::HandleInput.
 */
#include "app/pages/loadvideopage.h"

#include "app/files/datapaths.h"
#include "app/pages/camefrom.h"
#include "app/pages/pagehost.h"
#include "app/project/videoproject.h"

#include <iterator>

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kYellow{1.0f, 1.0f, 0.0f, 1.0f};
constexpr const char* kLayoutName = "loadsavedvideo";
using Page = LoadVideoPage;
// Slot k's load button "y_loadsaved<k>" stands in grey region k - 1, its small export in yellow
// region k - 1.
const PageButton kButtons[] = {
    {Page::kFirstLoad + 0, "y_loadsaved1", kGrey, 0}, {Page::kFirstExport + 0, "y_smallexport", kYellow, 0},
    {Page::kFirstLoad + 1, "y_loadsaved2", kGrey, 1}, {Page::kFirstExport + 1, "y_smallexport", kYellow, 1},
    {Page::kFirstLoad + 2, "y_loadsaved3", kGrey, 2}, {Page::kFirstExport + 2, "y_smallexport", kYellow, 2},
    {Page::kFirstLoad + 3, "y_loadsaved4", kGrey, 3}, {Page::kFirstExport + 3, "y_smallexport", kYellow, 3},
    {Page::kFirstLoad + 4, "y_loadsaved5", kGrey, 4}, {Page::kFirstExport + 4, "y_smallexport", kYellow, 4},
    {Page::kFirstLoad + 5, "y_loadsaved6", kGrey, 5}, {Page::kFirstExport + 5, "y_smallexport", kYellow, 5},
    {Page::kFirstLoad + 6, "y_loadsaved7", kGrey, 6}, {Page::kFirstExport + 6, "y_smallexport", kYellow, 6},
    {Page::kDefault, "y_loaddefault", kGrey, 7},      {Page::kBack, "y_back", kGrey, 8},
};
// Two rows per slot plus default and back: changing kSaveSlots without adding rows stops the
// build.
static_assert(std::size(kButtons) == 2 * kSaveSlots + 2);

// The slot (1..7) of a slot button.
int SlotOf(int id)
{
    // Example: export id 9 is 9 - 7 + 1, slot 3, and load id 2 is also slot 3.
    return (id < Page::kFirstExport ? id - Page::kFirstLoad : id - Page::kFirstExport) + 1;
}

} // namespace

LoadVideoPage::LoadVideoPage(int cameraSlots) : MenuPage(cameraSlots)
{
    layoutName = kLayoutName;
    backgroundName = datapaths::kLoadVideoBackground;
    SetButtonTable(kButtons);
}

bool LoadVideoPage::Init()
{
    return MenuPage::Init();
}

void LoadVideoPage::SetUpViewports()
{
    LoadLayoutViewports();
}

bool LoadVideoPage::ButtonMade(int id) const
{
    // Default and back are always made.
    return id >= kDefault || (gVideoProject && gVideoProject->TakeExists(SlotOf(id)));
}

void LoadVideoPage::HandleInput()
{
    if (TakeButtonClick())
        return;
    MenuPage::HandleInput();
}

// A take that fails to load keeps this screen.
void LoadVideoPage::OnButton(int id)
{
    VideoProject* project = gVideoProject;
    // Load and export buttons both select their slot's take; a failed selection returns before
    // Follow.
    if (id < kDefault && !(project && project->SelectTake(SlotOf(id))))
        return;
    // Default selects take 0, and back reaches Follow without selecting anything.
    if (id == kDefault && !(project && project->SelectTake(0)))
        return;
    Follow(id);
}

void LoadVideoPage::OnEscape()
{
    // kEscapeKey is looked up in the flow as if it were a button.
    Follow(kEscapeKey);
}

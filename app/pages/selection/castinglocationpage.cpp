/*
 * Builds the character choice from the selected scene's cast. Init walks the cast with
 * ForEachCastGroup, recording one castSlots entry per cast member and a row of labels per member
 * with a choice. CreateButtons makes the blue and red buttons from those labels, and HandleInput
 * routes clicks to PickCharacter and PickRow, which keep the buttons and each group's second pick
 * in step. Rows are the castSlots entries that are not -1, in cast order.
 */
#include "app/pages/selection/castinglocationpage.h"

#include "app/files/datapaths.h"
#include "app/pages/pageids.h"
#include "app/pages/remakevideopage.h"
#include "app/pages/scenescope.h"
#include "app/pages/selection/castgroups.h"
#include "app/project/videoproject.h"

#include <algorithm>

namespace {

const ozmLayoutColour kBlue{0.0f, 0.0f, 1.0f, 1.0f};
const ozmLayoutColour kRed{1.0f, 0.0f, 0.0f, 1.0f};
// The regions of the back and accept buttons, handed to HubChoicePage.
constexpr int kBackRegion = 0, kAcceptRegion = 1;

struct SceneLook {
    const char* layout;
    const char* background;
};
// By the selected scene.
constexpr SceneLook kSceneLooks[] = {
    {"w_casting_Buttons_BBall_SCorner_WHouse", datapaths::kCastingLocationBackgrounds[0]},
    {"w_casting_Buttons_GraffWall", datapaths::kCastingLocationBackgrounds[1]},
    {"w_casting_Buttons_BBall_SCorner_WHouse", datapaths::kCastingLocationBackgrounds[2]},
    {"w_casting_Buttons_BBall_SCorner_WHouse", datapaths::kCastingLocationBackgrounds[3]},
};

// Creates the button from its picture folder; a button that showed selected keeps that look.
void CreateKeepingSelection(const LayoutTable& layout, ImageButton& button, const std::string& name,
                            const ozmLayoutColour& colour, int region)
{
    // The selected flag is saved across CreateButton and written back.
    const uint8_t selected = button.selected;
    layout.CreateButton(button, name.c_str(), colour, region, 0, 0, 0);
    button.selected = selected;
}

} // namespace

CastingLocationPage::CastingLocationPage(int cameraSlots)
    : HubChoicePage(cameraSlots, kBackRegion, kAcceptRegion)
{
    // Scene 0's look is used until Init chooses the selected scene's.
    layoutName = kSceneLooks[0].layout;
    backgroundName = kSceneLooks[0].background;
}

int CastingLocationPage::RowEntry(int row) const
{
    // Example: castSlots {-1, 5, -1, 8} puts entry 1 on row 0 and entry 3 on row 1; row 2 gives
    // -1.
    int seen = 0;
    for (size_t i = 0; i < castSlots.size(); ++i)
        if (castSlots[i] >= 0 && seen++ == row)
            return static_cast<int>(i);
    return -1;
}

int CastingLocationPage::RowCount() const
{
    const auto withChoice = std::count_if(castSlots.begin(), castSlots.end(), [](int g) { return g >= 0; });
    // Capped at both rows and kCastRows, however many entries have a choice.
    return std::min(static_cast<int>(withChoice), std::min(rows, kCastRows));
}

CatalogGroup* CastingLocationPage::RowGroup(int row) const
{
    // Rows at or past RowCount give no group.
    const int entry = row < RowCount() ? RowEntry(row) : -1;
    if (entry < 0 || !gVideoProject)
        return nullptr;
    return gVideoProject->actors.GetGroup(castSlots[static_cast<size_t>(entry)]);
}

int CastingLocationPage::ChosenColumn(int row) const
{
    for (int c = 0; c < std::min(columns, kCastColumns); ++c)
        if (characterButtons[row][c].selected)
            return c;
    return -1;
}

bool CastingLocationPage::Init()
{
    selectedScene = RemakeVideoPage::SelectedScene();
    for (int r = 0; r < kCastRows; ++r)
        for (int c = 0; c < kCastRowButtons; ++c) {
            labels[r][c].clear();
            slotButtons[r][c].Release();
            characterButtons[r][c].Release();
        }
    castSlots.clear();
    currentRow = 0;
    // RowCount counts the rows filled so far, so each member with a choice takes the next row.
    // castSlots gets one entry for every cast member, -1 included, so its index matches the cast
    // index that OnAccept uses.
    ForEachCastGroup(gVideoProject, selectedScene, [this](int g, CatalogGroup* group, int32_t own) {
        const int row = RowCount();
        // Groups with fewer than two characters, and members past the last row, get no row.
        if (!group || group->items.size() < 2 || row >= std::min(rows, kCastRows)) {
            castSlots.push_back(-1);
            return;
        }
        castSlots.push_back(g);
        // Both are set to the shown character, so the row starts with no pending pick.
        group->chosen = group->second = own;
        const int shown = std::min(static_cast<int>(group->items.size()), std::min(columns, kCastColumns));
        for (int c = 0; c < shown; ++c)
            labels[row][c] = group->items[static_cast<size_t>(c)].name;
        // The row's character shows chosen from the start, in its red region too.
        if (own >= 0 && own < shown) {
            characterButtons[row][own].selected = 1;
            // Only the current row, row 0 here, shows its red button selected.
            slotButtons[row][own].selected = row == currentRow;
        }
    });
    const SceneLook& look =
        kSceneLooks[std::clamp(selectedScene, 0, static_cast<int>(std::size(kSceneLooks)) - 1)];
    if (RowCount() > 0) {
        layoutName = look.layout;
        backgroundName = look.background;
    } else {
        // With no row to show, only the background changes; the layout name keeps whatever it had.
        backgroundName = datapaths::kCharacterSelectionNoOptionsBackground;
    }
    return MenuPage::Init();
}

void CastingLocationPage::Release()
{
    HubChoicePage::Release();
    for (int r = 0; r < kCastRows; ++r)
        for (int c = 0; c < kCastRowButtons; ++c) {
            slotButtons[r][c].Release();
            characterButtons[r][c].Release();
        }
}

void CastingLocationPage::CreateButtons()
{
    MenuPage::CreateButtons();
    currentRow = 0;
    for (int r = 0; r < std::min(rows, kCastRows); ++r)
        for (int c = 0; c < std::min(columns, kCastColumns); ++c) {
            if (labels[r][c].empty())
                continue;
            CreateKeepingSelection(layout, characterButtons[r][c], labels[r][c], kBlue, c);
            CreateKeepingSelection(layout, slotButtons[r][c], labels[r][c], kRed, r);
            // Red buttons show selected only for the current row's chosen character.
            slotButtons[r][c].selected = r == currentRow && characterButtons[r][c].selected;
        }
}

bool CastingLocationPage::Update()
{
    const bool result = HubChoicePage::Update();
    if (currentViewport != 0)
        return result;
    const int shownColumns = std::min(columns, kCastColumns);
    // Only the current row's blue buttons are updated, and for each row only its chosen red
    // button.
    if (currentRow >= 0 && currentRow < kCastRows)
        for (int c = 0; c < shownColumns; ++c)
            characterButtons[currentRow][c].Update(true);
    for (int r = 0; r < std::min(rows, kCastRows); ++r) {
        const int c = ChosenColumn(r);
        if (c >= 0)
            slotButtons[r][c].Update(true);
    }
    return result;
}

void CastingLocationPage::PickCharacter(int column)
{
    CatalogGroup* group = RowGroup(currentRow);
    // A column past the group's characters is ignored.
    if (!group || column >= static_cast<int>(group->items.size()))
        return;
    const int before = ChosenColumn(currentRow);
    for (int c = 0; c < kCastRowButtons; ++c)
        characterButtons[currentRow][c].selected = slotButtons[currentRow][c].selected = 0;
    characterButtons[currentRow][column].selected = slotButtons[currentRow][column].selected = 1;
    group->second = column;
    // With no earlier character, or the same one, there is nothing to give to another row.
    if (before < 0 || before == column)
        return;
    // The row that had this character takes the one this row gave up.
    const std::string& picked = labels[currentRow][column];
    const std::string& given = labels[currentRow][before];
    // Example: row 0 had A and picks B, which row 1 has. Row 1 moves to A if its labels list A;
    // otherwise the next row holding B is tried. At most one row swaps.
    for (int r = 0; r < RowCount(); ++r) {
        const int theirs = r == currentRow ? -1 : ChosenColumn(r);
        if (theirs < 0 || labels[r][theirs] != picked)
            continue;
        const std::string* first = labels[r];
        const int swapTo =
            static_cast<int>(std::find(first, first + std::min(columns, kCastColumns), given) - first);
        CatalogGroup* other = RowGroup(r);
        if (swapTo >= std::min(columns, kCastColumns) || !other)
            continue;
        characterButtons[r][theirs].selected = slotButtons[r][theirs].selected = 0;
        // Only the blue flag is set; the other row is not current, so its red button shows
        // unselected.
        characterButtons[r][swapTo].selected = 1;
        other->second = swapTo;
        break;
    }
}

void CastingLocationPage::PickRow(int row)
{
    currentRow = row;
    for (int r = 0; r < kCastRows; ++r)
        for (int c = 0; c < kCastRowButtons; ++c)
            slotButtons[r][c].selected = r == row && characterButtons[r][c].selected;
}

void CastingLocationPage::HandleInput()
{
    if (TakeBackOrAccept(false))
        return;
    // At most one character click and one row click are taken per call.
    if (currentRow >= 0 && currentRow < kCastRows)
        for (int c = 0; c < std::min(columns, kCastColumns); ++c)
            if (characterButtons[currentRow][c].TakeClick()) {
                PickCharacter(c);
                break;
            }
    for (int r = 0; r < std::min(rows, kCastRows); ++r) {
        const int c = ChosenColumn(r);
        if (c >= 0 && slotButtons[r][c].TakeClick()) {
            PickRow(r);
            break;
        }
    }
}

void CastingLocationPage::OnAccept()
{
    VideoProject* project = gVideoProject;
    // The selected scene is made current while its actors are loaded and placed, and the previous
    // scene comes back afterwards.
    const SceneScope scope(project, selectedScene);
    VideoScene* scene = scope.Scene();
    if (!scene)
        return;
    // castSlots and the cast share indices, so castSlots[i] is the group of cast entry i.
    for (size_t i = 0; i < castSlots.size() && i < scene->cast.size(); ++i) {
        CatalogGroup* group = project->actors.GetGroup(castSlots[i]);
        if (!group || group->second == group->chosen)
            continue;
        // A pick outside the group's characters is skipped and left unchanged.
        if (group->second < 0 || group->second >= static_cast<int32_t>(group->items.size()))
            continue;
        const std::string& name = group->items[static_cast<size_t>(group->second)].name;
        if (scene->AddActor(static_cast<int>(i), name))
            group->chosen = group->second;
        else
            group->second = group->chosen; // the character that stays is the one chosen
    }
    // Actors and camera paths are set up again even when no character changed.
    scene->SetUpActors();
    scene->SetUpCameraPaths(false);
    scene->ReloadCameraPaths(this);
}

void CastingLocationPage::OnBack()
{
    if (!gVideoProject)
        return;
    // Every pick that was not accepted is dropped, so the next entry starts from the shown
    // characters.
    for (const int g : castSlots)
        if (CatalogGroup* group = gVideoProject->actors.GetGroup(g))
            group->second = group->chosen;
}

/*
 * Lets the user exchange which character each cast member of the hub's selected scene shows. Init
 * builds one row per cast group with two or more items in a 4x4 grid of names and buttons, setting
 * each group's chosen and second to the item in use. Clicks go through Pick, which moves only
 * second and the buttons. OnAccept turns the changed groups into a permutation of the scene's
 * actors, status records and look names, then commits second into chosen; OnBack copies chosen
 * back into second. Portraits are rebuilt in Update from whichever buttons are selected.
 */
#include "app/pages/selection/characterselectionpage.h"

#include "app/files/datapaths.h"
#include "app/pages/pageids.h"
#include "app/pages/remakevideopage.h"
#include "app/pages/scenescope.h"
#include "app/pages/selection/castgroups.h"
#include "app/project/videoproject.h"

#include <algorithm>
#include <memory>

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kPortraitColour{1.0f, 1.0f, 0.5f, 1.0f};
constexpr const char* kLayoutName = "dl_CharacterSelection";
constexpr int kBackRegion = 16, kAcceptRegion = 17;
constexpr int kCells = kSelectionGrid * kSelectionGrid;

} // namespace

CharacterSelectionPage::CharacterSelectionPage(int cameraSlots)
    : HubChoicePage(cameraSlots, kBackRegion, kAcceptRegion)
{
    layoutName = kLayoutName;
}

CatalogGroup* CharacterSelectionPage::RowGroup(int row) const
{
    // Null when there is no project or the row is past those Init recorded.
    if (!gVideoProject || row < 0 || row >= static_cast<int>(rows.size()))
        return nullptr;
    return gVideoProject->actors.GetGroup(rows[static_cast<size_t>(row)]);
}

int CharacterSelectionPage::ChosenColumn(int row) const
{
    // The first selected column of the row, or -1 when none is selected.
    for (int c = 0; c < kSelectionGrid; ++c)
        if (choiceButtons[kSelectionGrid * row + c].selected)
            return c;
    return -1;
}

bool CharacterSelectionPage::Init()
{
    selectedScene = RemakeVideoPage::SelectedScene();
    for (int k = 0; k < kCells; ++k) {
        choiceNames[k].clear();
        choiceButtons[k].Release();
        portraits[k].Release();
    }
    rows.clear();
    ForEachCastGroup(gVideoProject, selectedScene, [this](int g, CatalogGroup* group, int32_t own) {
        // Cast entries reported with a negative own index get no row and leave their group
        // untouched.
        if (own < 0)
            return;
        // chosen and second both start at the item in use, so a row nobody clicked compares equal
        // in OnAccept. This is set even for groups that end up with no row.
        group->chosen = group->second = own;
        const int row = static_cast<int>(rows.size());
        // A group with one item has nothing to exchange, and rows stop at kSelectionGrid. A group
        // with more than four items shows only its first four.
        if (group->items.size() < 2 || row >= kSelectionGrid)
            return;
        const int shown = std::min(static_cast<int>(group->items.size()), kSelectionGrid);
        for (int c = 0; c < shown; ++c) {
            choiceNames[kSelectionGrid * row + c] = group->items[static_cast<size_t>(c)].name;
            choiceButtons[kSelectionGrid * row + c].selected = c == own;
        }
        rows.push_back(g);
    });
    backgroundName = rows.empty() ? datapaths::kCharacterSelectionNoOptionsBackground
                                  : datapaths::kCharacterSelectionBackground;
    return MenuPage::Init();
}

void CharacterSelectionPage::Release()
{
    HubChoicePage::Release();
    for (int k = 0; k < kCells; ++k) {
        choiceButtons[k].Release();
        portraits[k].Release();
    }
}

bool CharacterSelectionPage::ShowsAccept() const
{
    return !rows.empty();
}

void CharacterSelectionPage::CreateButtons()
{
    MenuPage::CreateButtons();
    for (int k = 0; k < kCells; ++k) {
        // The selection flag is saved and put back around CreateButton, so the state set by Init
        // or Pick survives the buttons being created again.
        const uint8_t selected = choiceButtons[k].selected;
        if (!choiceNames[k].empty())
            layout.CreateButton(choiceButtons[k], choiceNames[k].c_str(), kGrey, k, 0, 0, 0);
        choiceButtons[k].selected = selected;
    }
}

bool CharacterSelectionPage::Update()
{
    const bool result = HubChoicePage::Update();
    // Buttons and portraits are handled only for viewport 0.
    if (currentViewport != 0)
        return result;
    for (int k = 0; k < kCells; ++k) {
        choiceButtons[k].Update(true);
        if (rows.empty() || !choiceButtons[k].selected)
            continue;
        // The portrait follows the chosen character of its row.
        const std::string file = datapaths::kIconsFolder + choiceNames[k] + datapaths::kBitmapExtension;
        // On each Update the portrait of a selected cell is released and created again from the
        // icon file named after that character. It is placed in the row's region from
        // portraitOrder.
        portraits[k].Release();
        layout.CreateImage(portraits[k], file.c_str(), kPortraitColour, portraitOrder[k / kSelectionGrid], 0,
                           0, 0);
        portraits[k].SetPriority(kPicturePriority);
        portraits[k].Update(false);
    }
    return result;
}

void CharacterSelectionPage::Pick(int row, int column)
{
    CatalogGroup* group = RowGroup(row);
    // The row's previous column is read before clearing; it decides whether another row must give
    // up the picked character.
    const int before = ChosenColumn(row);
    const int items = std::min(static_cast<int>(group->items.size()), kSelectionGrid);
    for (int c = 0; c < items; ++c)
        choiceButtons[kSelectionGrid * row + c].selected = 0;
    choiceButtons[kSelectionGrid * row + column].selected = 1;
    group->second = column;
    // Nothing else changes when the row had no choice yet or the same column was clicked again.
    if (before < 0 || before == column)
        return;
    const std::string& picked = choiceNames[kSelectionGrid * row + column];
    const std::string& given = choiceNames[kSelectionGrid * row + before];
    // The first other row showing the picked character gets the character this row gave up. For
    // example, if row 0 moves from A to B while row 1 shows B, row 1 is moved to A.
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const int theirs = r == row ? -1 : ChosenColumn(r);
        if (theirs < 0 || choiceNames[kSelectionGrid * r + theirs] != picked)
            continue;
        for (int c = 0; c < kSelectionGrid; ++c) {
            if (choiceNames[kSelectionGrid * r + c] != given)
                continue;
            choiceButtons[kSelectionGrid * r + theirs].selected = 0;
            choiceButtons[kSelectionGrid * r + c].selected = 1;
            if (CatalogGroup* other = RowGroup(r))
                other->second = c;
            break;
        }
        // Only the first matching row is considered, whether or not it offered the given-up
        // character.
        return;
    }
}

void CharacterSelectionPage::HandleInput()
{
    for (int k = 0; k < kCells; ++k) {
        if (!choiceButtons[k].TakeClick())
            continue;
        const int row = k / kSelectionGrid, column = k % kSelectionGrid;
        CatalogGroup* group = RowGroup(row);
        // Clicks on cells past the row's items are ignored. The first handled click ends the pass,
        // and accept is checked before back.
        if (!group || column >= static_cast<int>(group->items.size()))
            continue;
        Pick(row, column);
        return;
    }
    TakeBackOrAccept(true);
}

void CharacterSelectionPage::OnAccept()
{
    const SceneScope scope(gVideoProject, selectedScene);
    VideoScene* scene = scope.Scene();
    if (!scene)
        return;
    const size_t n = scene->cast.size();
    std::vector<std::string> looks(n);
    for (size_t i = 0; i < n; ++i)
        looks[i] = scene->cast[i].lookName;
    // The cast index whose look name equals the given name, or n when no entry shows it.
    const auto entryShowing = [&looks](const std::string& name) {
        return static_cast<int>(std::find(looks.begin(), looks.end(), name) - looks.begin());
    };
    // Where each cast member takes its character from; the picks come in exchanged pairs, and a
    // pick whose partner did not change is made an exchange, so no character is lost or doubled.
    std::vector<int> source(n);
    // source starts as the identity, so entries not involved in any pick keep their own data.
    for (size_t i = 0; i < n; ++i)
        source[i] = static_cast<int>(i);
    std::vector<CatalogGroup*> changed;
    for (size_t r = 0; r < rows.size(); ++r) {
        CatalogGroup* group = RowGroup(static_cast<int>(r));
        if (!group || group->second == group->chosen || group->second < 0 ||
            group->second >= static_cast<int32_t>(group->items.size()))
            continue;
        // For a changed row, from is the entry showing the old character and to is the one showing
        // the new one. Entry from takes to's data, and to takes from's unless another row already
        // set it. For example, looks [A, B, C], with one row moving A to B and another moving B to
        // A, give source [1, 0, 2].
        const int from = entryShowing(group->items[static_cast<size_t>(group->chosen)].name);
        const int to = entryShowing(group->items[static_cast<size_t>(group->second)].name);
        if (from >= static_cast<int>(n) || to >= static_cast<int>(n))
            continue;
        source[static_cast<size_t>(from)] = to;
        if (source[static_cast<size_t>(to)] == to)
            source[static_cast<size_t>(to)] = from;
        changed.push_back(group);
    }
    // Sorting and comparing with the identity checks that no entry is taken twice and none is left
    // out.
    std::vector<int> sorted = source;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < n; ++i)
        if (sorted[i] != static_cast<int>(i))
            return; // picks that do not pair up change nothing
    if (scene->actors.size() < n)
        scene->actors.resize(n);
    // New records get byte 0 set to 1 and the rest zero, so they start enabled.
    if (scene->actorStatus.size() < n)
        scene->actorStatus.resize(n, std::array<uint8_t, 32>{1});
    // The actors are moved out and the status copied first, because entries are overwritten while
    // others still need to be read. Slots past n keep their own actor.
    auto actors = std::move(scene->actors);
    const auto status = scene->actorStatus;
    scene->actors.resize(actors.size());
    for (size_t i = 0; i < n; ++i) {
        const auto j = static_cast<size_t>(source[i]);
        scene->actors[i] = std::move(actors[j]);
        scene->actorStatus[i] = status[j];
        scene->cast[i].lookName = looks[j];
    }
    for (size_t i = n; i < actors.size(); ++i)
        scene->actors[i] = std::move(actors[i]);
    // Only after the scene is rearranged do the changed groups commit their pick.
    for (CatalogGroup* group : changed)
        group->chosen = group->second;
    scene->SetUpActors();
    scene->SetUpCameraPaths(false);
    scene->ReloadCameraPaths(this);
}

void CharacterSelectionPage::OnBack()
{
    // Dropping second back to chosen discards every pick made since Init or the last accept.
    for (size_t r = 0; r < rows.size(); ++r)
        if (CatalogGroup* group = RowGroup(static_cast<int>(r)))
            group->second = group->chosen;
}

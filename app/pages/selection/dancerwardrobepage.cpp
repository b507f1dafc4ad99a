/*
 * Lets the user pick a texture set for each dancer of the hub's selected scene. Init makes a row
 * for each cast group whose item in use has two or more texture sets, seeding pendingSets from the
 * item's lookIndex. Clicks change only pendingSets and the buttons. Accept applies each changed
 * set to the scene and records it in lookIndex, while back reloads pendingSets from lookIndex.
 * Rows and Columns bound the grid so the button regions stay below those of back and accept.
 */
#include "app/pages/selection/dancerwardrobepage.h"

#include "app/files/datapaths.h"
#include "app/pages/pageids.h"
#include "app/pages/remakevideopage.h"
#include "app/pages/scenescope.h"
#include "app/pages/selection/castgroups.h"
#include "app/project/videoproject.h"

#include <algorithm>

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr const char* kLayoutName = "s_dancerwardrobe";
constexpr int kBackRegion = 12, kAcceptRegion = 13;

} // namespace

DancerWardrobePage::DancerWardrobePage(int cameraSlots)
    : HubChoicePage(cameraSlots, kBackRegion, kAcceptRegion)
{
    layoutName = kLayoutName;
    backgroundName = datapaths::kDancerWardrobeBackground;
}

// With 4 columns, 12 / 4 limits the rows to 3, so button regions run 0 to 11, just below back at
// 12. With 3 columns the limit is min(4, 4) = 4 rows, ending at region 11. A zero column count is
// divided as 1 to avoid dividing by zero.
int DancerWardrobePage::Rows() const
{
    // Back and accept follow the grid's regions.
    return std::clamp(rowCount, 0, std::min(kWardrobeGrid, kBackRegion / std::max(Columns(), 1)));
}

int DancerWardrobePage::Columns() const
{
    return std::clamp(columnCount, 0, kWardrobeGrid);
}

CatalogItem* DancerWardrobePage::RowItem(int row) const
{
    if (!gVideoProject || row < 0 || row >= static_cast<int>(dancerSlots.size()))
        return nullptr;
    CatalogGroup* group = gVideoProject->actors.GetGroup(dancerSlots[static_cast<size_t>(row)]);
    if (!group || group->chosen < 0 || group->chosen >= static_cast<int32_t>(group->items.size()))
        return nullptr;
    return &group->items[static_cast<size_t>(group->chosen)];
}

bool DancerWardrobePage::Init()
{
    selectedScene = RemakeVideoPage::SelectedScene();
    for (int k = 0; k < kWardrobeGrid * kWardrobeGrid; ++k) {
        choiceNames[k].clear();
        choiceButtons[k].Release();
    }
    dancerSlots.clear();
    pendingSets.clear();
    ForEachCastGroup(gVideoProject, selectedScene, [this](int g, CatalogGroup* group, int32_t own) {
        if (own < 0)
            return;
        // chosen is set to the item in use so RowItem finds it later. This happens even for
        // dancers that get no row.
        group->chosen = own;
        const CatalogItem& item = group->items[static_cast<size_t>(own)];
        const int row = static_cast<int>(dancerSlots.size());
        // A dancer with a single texture set, or past the usable rows, gets no row. Sets beyond
        // Columns() are not offered.
        if (item.textureSets.size() < 2 || row >= Rows())
            return;
        const int shown = std::min(static_cast<int>(item.textureSets.size()), Columns());
        for (int c = 0; c < shown; ++c) {
            choiceNames[kWardrobeGrid * row + c] = item.textureSets[static_cast<size_t>(c)];
            choiceButtons[kWardrobeGrid * row + c].selected = c == item.lookIndex;
        }
        dancerSlots.push_back(g);
        // pendingSets stays index-aligned with dancerSlots; both are indexed by row.
        pendingSets.push_back(item.lookIndex);
    });
    backgroundName = dancerSlots.empty() ? datapaths::kDancerWardrobeNoOptionBackground
                                         : datapaths::kDancerWardrobeBackground;
    return MenuPage::Init();
}

void DancerWardrobePage::Release()
{
    HubChoicePage::Release();
    for (ImageButton& button : choiceButtons)
        button.Release();
}

bool DancerWardrobePage::ShowsAccept() const
{
    return !dancerSlots.empty();
}

void DancerWardrobePage::CreateButtons()
{
    MenuPage::CreateButtons();
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Columns(); ++c) {
            const int k = kWardrobeGrid * r + c;
            if (choiceNames[k].empty())
                continue;
            const uint8_t selected = choiceButtons[k].selected;
            // The layout region is packed by the grid in use (Columns() x r + c), while the button
            // is stored at kWardrobeGrid x r + c.
            layout.CreateButton(choiceButtons[k], choiceNames[k].c_str(), kGrey, Columns() * r + c, 0, 0, 0);
            choiceButtons[k].selected = selected;
        }
}

bool DancerWardrobePage::Update()
{
    const bool result = HubChoicePage::Update();
    if (currentViewport != 0)
        return result;
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Columns(); ++c)
            choiceButtons[kWardrobeGrid * r + c].Update(true);
    return result;
}

void DancerWardrobePage::HandleInput()
{
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Columns(); ++c) {
            if (!choiceButtons[kWardrobeGrid * r + c].TakeClick())
                continue;
            const CatalogItem* item = RowItem(r);
            if (!item)
                continue;
            const int sets = std::min(static_cast<int>(item->textureSets.size()), Columns());
            for (int k = 0; k < sets; ++k)
                choiceButtons[kWardrobeGrid * r + k].selected = 0;
            choiceButtons[kWardrobeGrid * r + c].selected = 1;
            // Only the pending pick changes here; the dancer keeps its set until accept.
            pendingSets[static_cast<size_t>(r)] = c;
            return;
        }
    TakeBackOrAccept(true);
}

void DancerWardrobePage::OnAccept()
{
    const SceneScope scope(gVideoProject, selectedScene);
    VideoScene* scene = scope.Scene();
    if (!scene)
        return;
    for (size_t r = 0; r < dancerSlots.size(); ++r) {
        CatalogItem* item = RowItem(static_cast<int>(r));
        // Only rows whose pick differs are applied. SetActorTextureSet takes a one-based set, so
        // pick 0 is passed as 1, and lookIndex moves only when that call reports success.
        if (item && item->lookIndex != pendingSets[r] &&
            scene->SetActorTextureSet(item->name, pendingSets[r] + 1))
            item->lookIndex = pendingSets[r];
    }
}

void DancerWardrobePage::OnBack()
{
    // Rows whose item can no longer be found keep their pending pick.
    for (size_t r = 0; r < dancerSlots.size(); ++r)
        if (const CatalogItem* item = RowItem(static_cast<int>(r)))
            pendingSets[r] = item->lookIndex;
}

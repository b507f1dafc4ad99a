/*
 * Runs the hub screen: one tab per scene of the project, up to kHubTabs, a strip of location
 * choices per scene, and buttons to the characters and fire screens, back and next. Init names the
 * tabs, selects the tab of the project's current scene and records each scene's location group
 * with chosen and second both at the scene's location. A strip pick sets a group's second, and a
 * tab click selects a tab; ApplyChoice then makes the first scene with a pending choice or a newly
 * selected tab current, or else sets the play window from the selected scene. Update draws each
 * tab's icon and RenderViewport frames the current tab.
 */
#include "app/pages/remakevideopage.h"

#include "app/files/datapaths.h"
#include "app/pages/pagehost.h"
#include "app/project/videoproject.h"
#include "engine/gui/ozmscreenqueue.h"
#include "engine/shell/ozmengine.h"

#include <algorithm>

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kIconColour{1.0f, 1.0f, 0.5f, 1.0f};
const ozmColor kFrameColour(0.5f, 1.0f, 0.5f, 1.0f);
constexpr const char* kLayoutName = "w_remakeVideoButtons";
constexpr const char* kTabNames[kHubTabs] = {"y_scene1", "y_scene2", "y_scene3", "y_scene4"};
// Each tab needs a selected and a plain icon name.
static_assert(std::size(datapaths::kHubTabIcons) == kHubTabs);
// Second index of icons: form 0 is drawn for the current tab, form 1 for the others and hit-tested
// for clicks.
constexpr int kSelectedIcon = 0, kPlainIcon = 1;
using Page = RemakeVideoPage;
const PageButton kButtons[] = {
    {Page::kCharacters, "w_charactersTitle", kGrey, 4},
    {Page::kFire, "w_fireTitle", kGrey, 5},
    {Page::kBack, "y_back", kGrey, 8},
    {Page::kNext, "y_next", kGrey, 9},
};
// The play window keeps this far inside the scene's time span, in seconds.
constexpr float kPlayWindowMargin = 0.1f;

} // namespace

RemakeVideoPage::RemakeVideoPage(int cameraSlots) : SelectionPage(cameraSlots)
{
    layoutName = kLayoutName;
    backgroundName = datapaths::kRemakeVideoBackground;
    visibleCategories = kHubTabs;
    visibleOptions = 0;
    rowFromCurrentScene = false;
    SetButtonTable(kButtons);
}

// The host's value is shared with the other screens; without a host a local value lets the screen
// work alone.
int& RemakeVideoPage::SelectedScene()
{
    static int fallback = 0;
    return gPageHost ? gPageHost->SelectedScene() : fallback;
}

bool RemakeVideoPage::Init()
{
    VideoProject* project = gVideoProject;
    // At most kHubTabs scenes get tabs; without a project every tab is named.
    const int scenes = project ? std::min(project->sceneCount, kHubTabs) : kHubTabs;
    for (int k = 0; k < kStripSlots; ++k)
        categoryNames[0][k] = k < kHubTabs && k < scenes ? kTabNames[k] : "";
    // The tab of the scene the project shows is the selected one.
    SelectedScene() =
        std::clamp(project ? project->currentScene : SelectedScene(), 0, std::max(scenes - 1, 0));
    currentCategory = SelectedScene();
    // Cleared so that a scene whose location has no group keeps null and is skipped later.
    sceneGroups.fill(nullptr);
    for (int i = 0; project && i < scenes; ++i) {
        const std::string& key = project->scenes[i].locationKey;
        const int32_t g = project->locations.FindGroupOfItem(key, false);
        CatalogGroup* group = project->locations.GetGroup(g);
        if (!group)
            continue;
        // chosen and second set alike, so no choice is pending until the strip changes second.
        group->chosen = group->second = group->FindItem(key);
        sceneGroups[i] = group;
    }
    // Runs after the tab names and current category are set.
    if (!SelectionPage::Init())
        return false;
    currentRow = 0;
    for (int k = 0; k < kHubTabs; ++k)
        for (int form = 0; form < 2; ++form) {
            icons[k][form].Release();
            // The region is clamped to the last tab rectangle, so a tab past visibleCategories
            // shares it.
            layout.CreateImage(icons[k][form], datapaths::kHubTabIcons[k][form], kIconColour,
                               std::min(k, visibleCategories - 1), 0, 0, 0);
            // Over the background, with the buttons.
            icons[k][form].SetPriority(kPicturePriority);
        }
    return true;
}

void RemakeVideoPage::Release()
{
    SelectionPage::Release();
    for (auto& forms : icons)
        for (ImageWidget& icon : forms)
            icon.Release();
}

void RemakeVideoPage::CreateButtons()
{
    SelectionPage::CreateButtons();
    // Buttons are created with cleared state, so the current tab is marked selected again
    // afterwards.
    if (currentCategory >= 0 && currentCategory < categoryCount)
        categoryButtons[currentCategory].selected = 1;
}

bool RemakeVideoPage::Update()
{
    const bool result = SelectionPage::Update();
    if (currentViewport != 0)
        return result;
    // Tabs past categoryCount or kHubTabs have no icon drawn or clicked.
    const int shown = std::min(categoryCount, kHubTabs);
    for (int k = 0; k < shown; ++k)
        // Queued with the buttons, so that the background drawn behind them does not cover it.
        icons[k][k == currentCategory ? kSelectedIcon : kPlainIcon].Update(false);
    return result;
}

bool RemakeVideoPage::RenderViewport(const ozmViewport& view)
{
    // The frame goes with the full-screen viewport's lines.
    if (currentViewport == 0 && currentCategory >= 0 && currentCategory < categoryCount)
        if (const ozmLayoutRect* r =
                layout.GetRect(kIconColour, std::min(currentCategory, visibleCategories - 1)))
            ozmQueueOutline(r->left - 3, r->top - 3, r->right + 2, r->bottom + 2, kFrameColour.r,
                            kFrameColour.g, kFrameColour.b, kFrameColour.a);
    return SelectionPage::RenderViewport(view);
}

// Leaves exactly one tab button selected; tab must index categoryButtons, as the callers' bounds
// ensure.
void RemakeVideoPage::SelectTab(int tab)
{
    for (ImageButton& button : categoryButtons)
        button.selected = 0;
    categoryButtons[tab].selected = 1;
    currentCategory = tab;
    ApplyChoice();
}

void RemakeVideoPage::HandleInput()
{
    int category = -1, option = -1;
    // A strip pick makes the scene's choice pending through its group's second; ApplyChoice then
    // applies it.
    if (PickFromStrip(category, option)) {
        currentCategory = category;
        if (option >= 0 && category >= 0 && category < kHubTabs && sceneGroups[category])
            sceneGroups[category]->second = option;
        ApplyChoice();
        return;
    }
    // Only a press on another tab's plain icon switches tabs; the current tab ignores clicks.
    if (gRenderEngine && gRenderEngine->input.mouse.leftPressed) {
        const ozmMouseState& mouse = gRenderEngine->input.mouse;
        const int shown = std::min(categoryCount, kHubTabs);
        for (int k = 0; k < shown; ++k)
            if (k != currentCategory && icons[k][kPlainIcon].HitTest(mouse.x, mouse.y)) {
                SelectTab(k);
                return;
            }
    }
    // Otherwise the screen's buttons go through OnButton to the flow table.
    TakeButtonClick();
}

void RemakeVideoPage::OnButton(int id)
{
    Follow(id);
}

void RemakeVideoPage::ApplyChoice()
{
    VideoProject* project = gVideoProject;
    if (!project)
        return;
    int& selected = SelectedScene();
    const int scenes = std::min(project->sceneCount, kHubTabs);
    // The first scene with a pending choice or a moved tab wins and the call returns: group chosen
    // 2, second 4 makes the scene current, sets chosen to 4 and selects its tab. The play window
    // is then not changed on this call.
    for (int i = 0; i < scenes; ++i) {
        CatalogGroup* group = sceneGroups[i];
        const bool pending = group && group->chosen != group->second;
        const bool tabMoved = i < categoryCount && categoryButtons[i].selected && i != selected;
        if (!pending && !tabMoved)
            continue;
        project->SetCurrentScene(i);
        if (group)
            group->chosen = group->second;
        selected = i;
        return;
    }
    // With nothing pending the play window is the selected scene's span less the margin: a scene
    // from 10.0 to 25.0 plays from 10.1 to 24.9.
    if (selected >= 0 && selected < project->sceneCount) {
        const VideoScene& scene = project->scenes[selected];
        playWindowStart = scene.startTime + kPlayWindowMargin;
        playWindowEnd = scene.endTime - kPlayWindowMargin;
    }
}

void RemakeVideoPage::OnEscape()
{
    // What back does (the input pass does not read Escape here).
    Follow(kBack);
}

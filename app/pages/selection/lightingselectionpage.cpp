/*
 * Edits the lighting option of the hub's selected scene live from the selection strip. Init
 * records the scene's option in both chosen and saved, marks the matching category, loads the song
 * and seeks to the hub's play window. Each strip pick goes to the scene and the scene preset at
 * once through SetLighting, and back applies saved again before returning.
 */
#include "app/pages/selection/lightingselectionpage.h"

#include "app/files/datapaths.h"
#include "app/pages/pagehost.h"
#include "app/pages/pageids.h"
#include "app/pages/remakevideopage.h"
#include "app/project/videoproject.h"
#include "engine/shell/ozmengine.h"

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr const char* kLayoutName = "LightingSelection";
constexpr int kVisibleCategories = 2;
constexpr const char* kCategoryNames[kVisibleCategories] = {"y_lighting1", "y_lighting2"};
// Back and accept follow the category regions.
const PageButton kButtons[] = {
    {LightingSelectionPage::kBack, "y_back", kGrey, kVisibleCategories},
    {LightingSelectionPage::kAccept, "y_accept", kGrey, kVisibleCategories + 1},
};

} // namespace

LightingSelectionPage::LightingSelectionPage(int cameraSlots) : SelectionPage(cameraSlots)
{
    screenCameraSlots = 0;
    visibleCategories = kVisibleCategories;
    layoutName = kLayoutName;
    backgroundName = datapaths::kLightingSelectionBackground;
    // Every row of categoryNames gets the same two category names.
    for (auto& row : categoryNames)
        for (int c = 0; c < kVisibleCategories; ++c)
            row[c] = kCategoryNames[c];
    SetButtonTable(kButtons);
}

VideoScene* LightingSelectionPage::SelectedVideoScene()
{
    VideoProject* project = gVideoProject;
    const int scene = RemakeVideoPage::SelectedScene();
    // Null when there is no project or the selected scene is outside both kMaxScenes and the
    // project's sceneCount.
    if (!project || scene < 0 || scene >= kMaxScenes || scene >= project->sceneCount)
        return nullptr;
    return &project->scenes[scene];
}

bool LightingSelectionPage::Init()
{
    if (!SelectionPage::Init())
        return false;
    VideoProject* project = gVideoProject;
    if (project)
        currentRow = project->currentScene;
    const VideoScene* scene = SelectedVideoScene();
    chosen = saved = scene ? scene->lightingOption : 0;
    for (int s = 0; s < categoryCount; ++s)
        categoryButtons[s].selected = categoryMap[s] == chosen ? 1 : 0;
    loadSongOnEntry = 1;
    // The page's viewport camera is reset to 0 only when the engine exists and the viewport index
    // is in range.
    if (gRenderEngine && viewport >= 0 && viewport < kViewportCount)
        gRenderEngine->viewportSet.viewports[viewport].camera = 0;
    if (project)
        project->LoadSong();
    HandleInput();
    UpdateAllCameras();
    // Without a song there is no fraction to seek to.
    const float length = SongLength();
    const auto* hub = dynamic_cast<RemakeVideoPage*>(GetPage(kRemakeVideoPage));
    // The seek takes a fraction of the song length: a play window starting at 30 in a song of
    // length 120 seeks to 0.25.
    if (length > 0.0f && hub)
        SeekSongFraction(hub->playWindowStart / length);
    if (project)
        project->ApplyScenePreset();
    return true;
}

void LightingSelectionPage::SetLighting(int option)
{
    if (VideoScene* scene = SelectedVideoScene())
        scene->SetLightingOption(option);
    if (gVideoProject)
        gVideoProject->ApplyScenePreset();
    chosen = option;
}

void LightingSelectionPage::HandleInput()
{
    TimelinePage::HandleInput();
    int category = -1, option = -1;
    if (PickFromStrip(category, option))
        SetLighting(category);
    TakeButtonClick();
}

void LightingSelectionPage::OnButton(int id)
{
    // Back re-applies the option saved on entry before leaving; accept leaves the scene as lit.
    if (id == kBack)
        SetLighting(saved);
    if (id == kBack || id == kAccept)
        Follow(id);
    else
        SelectionPage::OnButton(id);
}

void LightingSelectionPage::OnEscape()
{
    // Escape follows kEscapeKey directly, without passing through OnButton.
    Follow(kEscapeKey);
}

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

} // namespace

LightingSelectionPage::LightingSelectionPage(int cameraSlots) : SelectionPage(cameraSlots)
{
    screenCameraSlots = 0;
    visibleCategories = kVisibleCategories;
    layoutName = kLayoutName;
    backgroundName = datapaths::kLightingSelectionBackground;
    for (auto& row : categoryNames)
        for (int c = 0; c < kVisibleCategories; ++c)
            row[c] = kCategoryNames[c];
}

VideoScene* LightingSelectionPage::SelectedVideoScene()
{
    VideoProject* project = gVideoProject;
    const int scene = RemakeVideoPage::SelectedScene();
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
    if (gRenderEngine && viewport >= 0 && viewport < kViewportCount)
        gRenderEngine->viewportSet.viewports[viewport].camera = 0;
    if (project)
        project->LoadSong();
    HandleInput();
    UpdateAllCameras();
    // Without a song there is no fraction to seek to.
    const float length = SongLength();
    const auto* hub = dynamic_cast<RemakeVideoPage*>(GetPage(kRemakeVideoPage));
    if (length > 0.0f && hub)
        SeekSongFraction(hub->playWindowStart / length);
    if (project)
        project->ApplyScenePreset();
    return true;
}

void LightingSelectionPage::CreateButtons()
{
    SelectionPage::CreateButtons();
    backButton.Release();
    layout.CreateButton(backButton, "y_back", kGrey, visibleCategories, 0, 0, 0);
    nextButton.Release();
    layout.CreateButton(nextButton, "y_accept", kGrey, visibleCategories + 1, 0, 0, 0);
}

bool LightingSelectionPage::Update()
{
    const bool result = SelectionPage::Update();
    if (currentViewport == 0) {
        backButton.Update(true);
        nextButton.Update(true);
    }
    return result;
}

void LightingSelectionPage::SetLighting(int option)
{
    if (VideoScene* scene = SelectedVideoScene())
        scene->SetLightingOption(option);
    if (gVideoProject)
        gVideoProject->ApplyScenePreset();
    chosen = option;
}

void LightingSelectionPage::Leave()
{
    next = GetPage(kRemakeVideoPage);
    finished = 1;
}

void LightingSelectionPage::HandleInput()
{
    TimelinePage::HandleInput();
    int category = -1, option = -1;
    if (PickFromStrip(category, option))
        SetLighting(category);
    if (nextButton.TakeClick())
        return Leave();
    if (backButton.TakeClick()) {
        SetLighting(saved);
        return Leave();
    }
}

void LightingSelectionPage::OnEscape()
{
    Leave();
}

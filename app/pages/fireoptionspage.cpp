/*
 * Runs the fire screen for the hub's selected scene. Init picks the background by whether that
 * scene has fire options and, when it has them, builds a slider seeded from the scene's stored
 * fire value. The base Init's SetUpViewports loads the layout, and CreateButtons then places the
 * flame preview and starts the flame picture sequence on a material this page owns. Each Update
 * reads the slider, sizes the preview from its fraction through PreviewRect and shows the
 * material's current picture. Accept writes the fraction back to the scene, and both buttons then
 * follow the page flow.
 */
#include "app/pages/fireoptionspage.h"

#include "app/files/datapaths.h"
#include "app/pages/pagehost.h"
#include "app/pages/remakevideopage.h"
#include "app/pages/scenescope.h"
#include "app/project/videoproject.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/material/ozmmaterialtextures.h"
#include "engine/render/material/ozmtexturemanager.h"
#include "engine/render/material/ozmtexturesequence.h"
#include "engine/shell/ozmengine.h"

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kRed{1.0f, 0.0f, 0.0f, 1.0f};
const ozmLayoutColour kBlue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr const char* kLayoutName = "w_fireButtons";
// Both regions have index 0 but differ in colour: the preview uses red and the slider uses blue.
constexpr int kPreviewRegion = 0, kSliderRegion = 0;
// Accept is drawn, and looked at, first.
const PageButton kButtons[] = {
    {FireOptionsPage::kAccept, "y_accept", kGrey, 1},
    {FireOptionsPage::kBack, "y_back", kGrey, 0},
};
// The slider is created at this fraction; Init then moves it to the scene's own value when the
// scene can be found.
constexpr float kSliderStart = 0.7f;
// The flames change 24 times a second.
constexpr float kFlameFrameTime = 1.0f / 24.0f;

// Null unless there is a project, the index has fire options and the project holds that many
// scenes. Callers use null to skip any read or write.
VideoScene* SelectedFireScene()
{
    VideoProject* project = gVideoProject;
    const int selected = RemakeVideoPage::SelectedScene();
    // The index check matters for a project with fewer than four scenes, where index 3 passes
    // HasFireOptions but has no scene.
    if (!project || !FireOptionsPage::HasFireOptions(selected) || selected >= project->sceneCount)
        return nullptr;
    return &project->scenes[selected];
}

} // namespace

FireOptionsPage::FireOptionsPage(int cameraSlots) : MenuPage(cameraSlots)
{
    layoutName = kLayoutName;
    backgroundName = datapaths::kFireBackground;
    SetButtonTable(kButtons);
}

FireOptionsPage::~FireOptionsPage()
{
    if (flames_)
        flames_->Release(true);
}

bool FireOptionsPage::HasFireOptions(int scene)
{
    // Only indices 0 and 3 qualify, so any negative index is rejected.
    return scene == 0 || scene == 3;
}

bool FireOptionsPage::Init()
{
    const int selected = RemakeVideoPage::SelectedScene();
    const SceneScope sceneScope(gVideoProject, selected);
    if (gRenderEngine)
        gRenderEngine->SetTextureFolder(datapaths::kTextureFolder, true);
    // The old slider is dropped before the branch, so a scene without options leaves sliderCreated
    // false. Update and OnAccept both check that flag.
    sliderCreated = false;
    strength.Release();
    if (!HasFireOptions(selected)) {
        backgroundName = datapaths::kFireNoOptionsBackground;
        return MenuPage::Init();
    }
    backgroundName = datapaths::kFireBackground;
    if (!MenuPage::Init())
        return false;
    sliderValue = 0;
    ozmLayoutSliderParams params;
    params.trackPicture = datapaths::kTimePattern;
    params.thumbPicture = datapaths::kTimeScrub;
    params.caption = "";
    params.fraction = kSliderStart;
    params.minimum = sliderMinimum;
    params.maximum = sliderMaximum;
    sliderCreated = layout.CreateThinSlider(strength, params, kBlue, kSliderRegion, 0, 0);
    // The stored value runs from 0 to 2 and the slider shows half of it. For example, a value of
    // 1.4 gives a fraction of 0.7.
    if (sliderCreated)
        if (const VideoScene* scene = SelectedFireScene())
            strength.SetFraction(scene->setOptionValue * 0.5f);
    sliderValue = strength.value;
    return true;
}

void FireOptionsPage::Release()
{
    MenuPage::Release();
    strength.Release();
    preview.Release();
    // The flame material is kept; only the destructor releases it.
    sliderCreated = false;
}

void FireOptionsPage::SetUpViewports()
{
    LoadLayoutViewports();
}

void FireOptionsPage::CreateButtons()
{
    MenuPage::CreateButtons();
    // Releasing first lets each call rebuild the preview instead of stacking a second image.
    preview.Release();
    layout.CreateImage(preview, datapaths::kTimeScrub, kRed, kPreviewRegion, 0, 0, 0);
    // A layout with no red region 0 gives no sprite, so there is no preview and no flames.
    if (!preview.HasSprite())
        return;
    preview.SetPriority(kPicturePriority);
    preview.SetTexCoords(0.0f, 0.0f, 1.0f, 1.0f);
    if (preview.GetTexture())
        StartFlames();
}

ozmTextureSequence* FireOptionsPage::FlameSequence() const
{
    ozmTextureManager* manager = ozmGetTextureManager();
    if (!manager || !flames_)
        return nullptr;
    // Linear search of the manager's sequences for the one driving this page's material.
    for (ozmTextureSequence* s = manager->Sequences().head; s; s = s->next)
        if (s->material == flames_)
            return s;
    return nullptr;
}

void FireOptionsPage::StartFlames()
{
    // The material is created once and reused by every later StartFlames.
    if (!flames_)
        flames_ = new ozmWinMaterial;
    ozmTextureSequence* sequence = FlameSequence();
    // The manager drops its lists when it is cleared; the list is read again then.
    if (!sequence && ozmLoadMaterialTextureList(flames_, datapaths::kSmallFireList))
        sequence = FlameSequence();
    if (!sequence)
        return;
    // Every frame gets the same 1/24 s, whatever the list itself gives.
    for (ozmTextureSequence::Frame& frame : sequence->frames)
        frame.duration = kFlameFrameTime;
    // The sequence restarts at the first picture each time the preview is built.
    sequence->current = 0;
    sequence->elapsed = 0.0f;
    flames_->SetDiffuseLevel(1.0f);
    flames_->SetAmbientLevel(1.0f);
    flames_->SetEmissiveLevel(1.0f);
    // The first picture is shown at once rather than waiting for Update to pick up the stage
    // texture.
    if (!sequence->frames.empty() && sequence->frames[0].texture)
        preview.SetTexture(sequence->frames[0].texture, false);
}

float FireOptionsPage::SliderFraction() const
{
    const int range = strength.maximum - strength.minimum;
    if (range == 0)
        return 0.0f;
    // This divides the value by the range without subtracting the minimum. With the default 0 to
    // 1000, a value of 350 gives 0.35.
    return static_cast<float>(strength.value) / static_cast<float>(range);
}

bool FireOptionsPage::PreviewRect(float fraction, ozmWidgetRect& out) const
{
    const ozmLayoutRect* r = layout.GetRect(kRed, kPreviewRegion);
    if (!r)
        return false;
    const auto height = static_cast<float>(r->bottom - r->top + 1);
    // Example: a region from top 100 to bottom 239 has a height of 140. A fraction of 0.5 gives
    // lower 229 and upper 159. A fraction of 1 gives 239 and 99. A fraction of 0 gives 219 for
    // both, an empty rectangle.
    const float lower = static_cast<float>(r->bottom) - height / 7.0f * (1.0f - fraction);
    const float upper = lower - height * fraction;
    out.left = r->left;
    out.right = r->right;
    out.bottom = static_cast<int>(lower);
    out.top = static_cast<int>(upper);
    return true;
}

bool FireOptionsPage::Update()
{
    const bool result = MenuPage::Update();
    // The slider and preview are handled only while viewport 0 is current.
    if (currentViewport != 0)
        return result;
    if (!sliderCreated)
        return result;
    strength.Update();
    sliderValue = strength.value;
    ozmWidgetRect rect;
    if (!preview.HasSprite() || !PreviewRect(SliderFraction(), rect))
        return result;
    // The texture is swapped only when the material's current picture differs from the one the
    // preview already has.
    if (flames_ && flames_->GetStageTexture(0) && flames_->GetStageTexture(0) != preview.GetTexture())
        preview.SetTexture(flames_->GetStageTexture(0), false);
    preview.SetRectKeepAlpha(rect, false);
    // Queued with the buttons, over the background.
    preview.Update(false);
    return result;
}

void FireOptionsPage::OnAccept()
{
    if (!sliderCreated)
        return;
    VideoScene* scene = SelectedFireScene();
    if (!scene)
        return;
    const SceneScope sceneScope(gVideoProject, RemakeVideoPage::SelectedScene());
    // The fraction is doubled back to the 0 to 2 range: 0.35 is stored as 0.7.
    scene->ApplySetOptionValue(2.0f * SliderFraction());
}

void FireOptionsPage::HandleInput()
{
    // MenuPage::HandleInput is never called here, so escape, the camera controls and the project
    // update do not run.
    TakeButtonClick();
}

void FireOptionsPage::OnButton(int id)
{
    // Any id other than kAccept is treated as back, and the flow is followed either way.
    if (id == kAccept)
        OnAccept();
    else
        OnBack();
    Follow(id);
}

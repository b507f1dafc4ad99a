/*
 * Shows up to four cast options for the project's current scene, each button mirroring the enabled
 * flag of the matching actor status record. Init picks the option names by scene and reads the
 * flags into the buttons. PickOption edits only the buttons; accept copies them back to the
 * records, and back reloads them from the records. SetOptionsPage drives the layout, regions and
 * option buttons from the fields the constructor and Init fill in.
 */
#include "app/pages/selection/castingpage.h"

#include "app/files/datapaths.h"
#include "app/pages/remakevideopage.h"
#include "app/project/videoproject.h"

#include <algorithm>

namespace {

constexpr const char* kLayoutName = "sl_casting";
constexpr int kBackRegion = 4, kAcceptRegion = 5;
// The third scene casts exactly one of its options.
constexpr int kSingleCastScene = 2;
// By the current scene; scenes past these keep the options they had.
constexpr const char* kSceneOptions[][kCastingOptions] = {
    {"s_dremmick", "s_dancer2a", "s_dancer3a", "s_dancer1a"},
    {"s_dremmick", "s_dancer1a", "s_dancer2a", "s_dancer3a"},
};

} // namespace

CastingPage::CastingPage(int cameraSlots) : SetOptionsPage(cameraSlots)
{
    layoutName = kLayoutName;
    backgroundName = datapaths::kCastingBackground;
    backRegion = kBackRegion;
    acceptRegion = kAcceptRegion;
    optionCount = kCastingOptions;
}

uint8_t* CastingPage::EnabledFlag(int i) const
{
    VideoProject* project = gVideoProject;
    if (!project || i < 0)
        return nullptr;
    VideoScene& scene = project->GetCurrentScene();
    // Records beyond the scene's actors belong to nobody.
    if (i >= scene.ActorCount() || i >= static_cast<int>(scene.actorStatus.size()))
        return nullptr;
    // Byte 0 of the record is the enabled flag. The pointer points into actorStatus, so it is only
    // good until that vector is resized.
    return &scene.actorStatus[static_cast<size_t>(i)][0];
}

bool CastingPage::Init()
{
    const int scene = gVideoProject ? gVideoProject->currentScene : 0;
    // Scenes 0 and 1 take their names from the table, and scene 2 falls to the next branch. Any
    // other scene, a negative one included, changes neither the names nor optionCount.
    if (scene >= 0 && scene < static_cast<int>(std::size(kSceneOptions))) {
        std::copy(std::begin(kSceneOptions[scene]), std::end(kSceneOptions[scene]), optionNames);
        optionCount = kCastingOptions;
    } else if (scene == kSingleCastScene) {
        // The single-cast scene forces record 0 on and shows no options. That hides accept and
        // picks the no-options background below.
        if (uint8_t* first = EnabledFlag(0))
            *first = 1;
        optionCount = 0;
    }
    for (int i = 0; i < kCastingOptions; ++i) {
        const uint8_t* enabled = EnabledFlag(i);
        // Buttons past optionCount, or without a record, are cleared so that state left from an
        // earlier scene never shows.
        optionButtons[i].selected = i < optionCount && enabled && *enabled;
    }
    backgroundName = optionCount > 0 ? datapaths::kCastingBackground : datapaths::kCastingNoOptionsBackground;
    return SetOptionsPage::Init();
}

bool CastingPage::ShowsAccept() const
{
    return optionCount >= 2;
}

void CastingPage::PickOption(int i)
{
    if (RemakeVideoPage::SelectedScene() == kSingleCastScene) {
        // Radio behaviour: the clicked option ends up the only one on.
        for (int k = 0; k < optionCount; ++k)
            optionButtons[k].selected = k == i;
    } else if (!optionButtons[i].selected) {
        optionButtons[i].selected = 1;
    } else {
        // Turning an option off is refused when it is the last one on. For example, with options 0
        // and 2 on, clicking 2 leaves only 0, and a further click on 0 does nothing.
        const auto on = std::count_if(optionButtons, optionButtons + optionCount,
                                      [](const ImageButton& b) { return b.selected != 0; });
        if (on > 1)
            optionButtons[i].selected = 0;
    }
}

void CastingPage::OnAccept()
{
    // Options whose record is missing are skipped, so records past the scene's actors are never
    // written.
    for (int i = 0; i < optionCount; ++i)
        if (uint8_t* enabled = EnabledFlag(i))
            *enabled = optionButtons[i].selected ? 1 : 0;
}

void CastingPage::OnBack()
{
    for (int i = 0; i < optionCount; ++i) {
        const uint8_t* enabled = EnabledFlag(i);
        optionButtons[i].selected = enabled && *enabled;
    }
}

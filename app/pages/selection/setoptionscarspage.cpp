/*
 * Sets up the set-option screen for four car choices on the project's scene index 2. Init passes
 * the names to EnterWith, which marks the scene's current option and enters.
 */
#include "app/pages/selection/setoptionscarspage.h"

#include "app/files/datapaths.h"
namespace {

constexpr int kOptionCount = 4;
constexpr const char* kOptionNames[kOptionCount] = {"s_1car", "s_2car", "s_3car", "s_4car"};
// The project's scene whose set option this screen edits.
constexpr int kEditedScene = 2;

} // namespace

SetOptionsCarsPage::SetOptionsCarsPage(int cameraSlots) : SetOptionsPage(cameraSlots)
{
    optionCount = kOptionCount;
    backgroundName = datapaths::kSetOptionsCarsBackground;
    editedScene = kEditedScene;
}

bool SetOptionsCarsPage::Init()
{
    return EnterWith(kOptionNames);
}

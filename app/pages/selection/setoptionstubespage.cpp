/*
 * Sets up the set-option screen for three tube choices on the project's scene index 1, entering
 * through EnterWith with their names.
 */
#include "app/pages/selection/setoptionstubespage.h"

#include "app/files/datapaths.h"
namespace {

constexpr int kOptionCount = 3;
constexpr const char* kOptionNames[kOptionCount] = {"s_tube1", "s_tube2", "s_tube3"};
// The project's scene whose set option this screen edits.
constexpr int kEditedScene = 1;

} // namespace

SetOptionsTubesPage::SetOptionsTubesPage(int cameraSlots) : SetOptionsPage(cameraSlots)
{
    optionCount = kOptionCount;
    backgroundName = datapaths::kSetOptionsTubesBackground;
    editedScene = kEditedScene;
}

bool SetOptionsTubesPage::Init()
{
    return EnterWith(kOptionNames);
}

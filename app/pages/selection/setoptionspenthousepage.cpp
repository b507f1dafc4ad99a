/*
 * Sets up the set-option screen for six penthouse choices on the project's scene index 0. Init
 * passes the names to EnterWith, which marks the scene's current option and enters the screen.
 */
#include "app/pages/selection/setoptionspenthousepage.h"

#include "app/files/datapaths.h"
namespace {

constexpr int kOptionCount = 6;
constexpr const char* kOptionNames[kOptionCount] = {"s_penthouse1", "s_penthouse2", "s_penthouse3",
                                                    "s_penthouse4", "s_penthouse5", "s_penthouse6"};
// The project's scene whose set option this screen edits.
constexpr int kEditedScene = 0;

} // namespace

SetOptionsPenthousePage::SetOptionsPenthousePage(int cameraSlots) : SetOptionsPage(cameraSlots)
{
    optionCount = kOptionCount;
    backgroundName = datapaths::kSetOptionsPenthouseBackground;
    editedScene = kEditedScene;
}

bool SetOptionsPenthousePage::Init()
{
    return EnterWith(kOptionNames);
}

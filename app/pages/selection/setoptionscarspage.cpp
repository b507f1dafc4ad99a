#include "app/pages/selection/setoptionscarspage.h"

namespace {

constexpr const char* kBackground = "menus/s_setoptions_desert.bmp";
constexpr int kOptionCount = 4;
constexpr const char* kOptionNames[kOptionCount] = {"s_1car", "s_2car", "s_3car", "s_4car"};
// The project's scene whose set option this screen edits.
constexpr int kEditedScene = 2;

} // namespace

SetOptionsCarsPage::SetOptionsCarsPage(int cameraSlots) : SetOptionsPage(cameraSlots)
{
    optionCount = kOptionCount;
    backgroundName = kBackground;
    editedScene = kEditedScene;
}

bool SetOptionsCarsPage::Init()
{
    return EnterWith(kOptionNames);
}

// Program entry: the video maker on the platform's window and graphics device.
#include "app/files/datatree.h"
#include "app/makerapp.h"
#include "engine/shell/ozmplatformsystem.h"
#include "platform/system/heappolicy.h"

int main(int argc, char** argv)
{
    // Each frame's working memory stays with the process instead of being faulted in anew.
    platform::HoldFreedHeapMemory();
    // Every data file is read relative to the current folder: the data tree's.
    if (!EnterDataTree(argc > 1 ? argv[1] : ""))
        return 1;
    ozmPlatformSystem system;
    return RunProgram(&system, &system);
}

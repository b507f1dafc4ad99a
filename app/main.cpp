// Program entry: the video maker on the platform's window and graphics device.
#include "app/makerapp.h"
#include "engine/shell/ozmplatformsystem.h"
#include "platform/system/heappolicy.h"

int main()
{
    // Each frame's working memory stays with the process instead of being faulted in anew.
    platform::HoldFreedHeapMemory();
    ozmPlatformSystem system;
    return RunProgram(&system, &system);
}

// Program entry: the video maker on the platform's window and graphics device.
#include "app/makerapp.h"
#include "engine/shell/ozmplatformsystem.h"

int main()
{
    ozmPlatformSystem system;
    return RunProgram(&system, &system);
}

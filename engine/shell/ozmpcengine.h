// The engine object as the program has it: settings, start, display-mode changes.
//
// Init opens the graphics system, enumerates the adapters and settles the current adapter,
// device and mode from the settings (optionally through the configuration dialog); the device
// itself is made by the first display reset (ozmEngine::ResetDevice from the application).
// SetDisplayMode releases the device and makes it again for the current mode: a full-screen
// mode of the device, or one of the three window sizes.
#pragma once

#include "engine/shell/ozmengine.h"

#include <functional>

class ozmPCEngine : public ozmEngine {
public:
    ozmPCEngine();
    ~ozmPCEngine() override;

    bool Init(const ozmDisplaySettings* settings) override;
    bool Release() override;
    bool SetDisplayMode() override;
    void SetBaseFolder() override;

    // The configuration dialog the start runs when the settings ask for it; returns false when
    // the user cancels. The program's dialog unless replaced.
    std::function<bool(ozmPCEngine&)> configDialog;

    void* lastModeWindow = nullptr; // the window of the last display-mode change

private:
    void ResetRenderQueue();
};

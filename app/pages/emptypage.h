// A black back buffer: what the main menu draws while there is no graphics device to draw its
// screen with.
#pragma once

#include "engine/shell/ozmscenebase.h"

class EmptyPage : public ozmSceneBase {
public:
    bool Render() override;
};

// The screen shown while the program has no screens of its own: a black back buffer.
#pragma once

#include "engine/shell/ozmscenebase.h"

class EmptyPage : public ozmSceneBase {
public:
    bool Render() override;
};

// The set option of the second scene: the colours of its tubes.
#pragma once

#include "app/pages/selection/setoptionspage.h"

class SetOptionsTubesPage : public SetOptionsPage {
public:
    explicit SetOptionsTubesPage(int cameraSlots);

    bool Init() override;
};

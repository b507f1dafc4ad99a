// The set option of the third scene: how many cars stand on the set.
#pragma once

#include "app/pages/selection/setoptionspage.h"

class SetOptionsCarsPage : public SetOptionsPage {
public:
    explicit SetOptionsCarsPage(int cameraSlots);

    bool Init() override;
};

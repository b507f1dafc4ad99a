// The set option of the first scene: which of six penthouse sets is shown.
#pragma once

#include "app/pages/selection/setoptionspage.h"

class SetOptionsPenthousePage : public SetOptionsPage {
public:
    explicit SetOptionsPenthousePage(int cameraSlots);

    bool Init() override;
};

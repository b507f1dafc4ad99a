// Who dances in the project's current scene: up to four cast options, each on or off, over the
// scene's actor status records (option i is record i's enabled flag). At least one option stays
// on; on the third scene exactly one is. Accept writes the options to the records, back reads
// them again; both return to the hub. Accept shows only with two options or more. The input
// pass does not read Escape here.
#pragma once

#include "app/pages/selection/setoptionspage.h"

constexpr int kCastingOptions = 4;

class CastingPage : public SetOptionsPage {
public:
    explicit CastingPage(int cameraSlots);

    bool Init() override;
    void OnAccept() override;
    void OnBack() override;
    void PickOption(int i) override;
    bool ShowsAccept() const override;

private:
    // The current scene's enabled flag of actor status record i, or none.
    uint8_t* EnabledFlag(int i) const;
};

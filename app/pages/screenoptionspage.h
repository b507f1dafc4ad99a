// The screen options: a window or full screen, in a small, medium or large size, applied at
// once.
//
// Each change starts from the program's own display settings (the window sizes derived from
// the desktop), initialises the engine's display again with the target and resets the device;
// the screen then traces its layout again at the new back-buffer size. Windowed sizes are the
// settings' three window modes; a full-screen size is the first entry of its table that some
// enumerated device offers in a 4-byte, 8-bits-per-channel format, a device that accepts the
// desktop's format preferred, the entries of the pages' 4:3 shape before the wide ones (a wide
// mode shows the pages between bars). A size no device offers changes nothing. A change the
// display refuses puts the previous mode and size back, so the screen stays usable. Switching
// between window and full screen always picks the large size of the new mode. Back and next
// lead to the main menu, as Escape does.
#pragma once

#include "app/pages/menupage.h"
#include "engine/shell/ozmdisplay.h"

#include <vector>

// A full-screen size of a table, which ends at an entry 0 x 0.
struct ozmScreenSize {
    int width;
    int height;
};

// Where a display mode was found: indices into the engine's enumeration.
struct ozmModeLocation {
    int adapter = -1;
    int device = -1;
    int mode = -1;
};

class ScreenOptionsPage : public MenuPage {
public:
    enum Button { kSmall, kMedium, kLarge, kBack, kNext, kFullScreenMode, kWindowMode, kButtonCount };
    enum Size { kSmallSize, kMediumSize, kLargeSize, kSizeCount };

    explicit ScreenOptionsPage(int cameraSlots);

    void SetUpViewports() override;
    void HandleInput() override;
    void OnEscape() override;

    // The full-screen table of a size.
    static const ozmScreenSize* FullScreenTable(Size size);
    // The first entry of the table of the pages' shape that some device of the enumeration
    // offers, else the first of another shape; false when none is offered.
    static bool FindFullScreenMode(const std::vector<ozmAdapterInfo>& adapters, const ozmScreenSize* table,
                                   ozmModeLocation& out);

protected:
    // The mode button of the other mode is the one shown.
    bool ButtonShown(int id) const override;
    // A size in the mode; the mode button turns the mode over, always to its large size.
    void OnButton(int id) override;

private:
    // The size in the mode, when some device offers it.
    void ApplySize(Size size, bool windowed);
    // Initialises the display with the settings and resets the device; on a failure the
    // previous display comes back. The viewports are set up again in either case.
    bool ApplyDisplay(ozmDisplaySettings& settings);
};

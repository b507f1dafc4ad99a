/*
 * A configuration dialog driven through a choice box. Begin saves the engine's adapter, device,
 * mode and full-screen state and fixes the windowed state. Fill rebuilds the driver, device, mode
 * and colour-depth lists from the engine's current choice. Select and Press both go through
 * Command, which changes the engine's choice and the settings, then calls Fill again. Run repeats
 * the box until Validate or Cancel ends it. Cancel puts the saved engine state back.
 */
#include "engine/shell/ozmconfigdialog.h"

#include "engine/shell/ozmdisplaysettings.h"
#include "engine/shell/ozmpcengine.h"
#include "platform/system/choicebox.h"

#include <cstdio>

namespace {

// Writes into a 64-byte buffer, and snprintf cuts longer text short. A format with a single %d
// leaves b unused.
std::string Format(const char* format, int a, int b = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

} // namespace

// An empty list, or a selection outside the items, gives nullptr. Run shows that as "-".
const ozmEngineConfigDialog::Item* ozmEngineConfigDialog::List::Selected() const
{
    if (selected < 0 || selected >= static_cast<int>(items.size()))
        return nullptr;
    return &items[selected];
}

ozmEngineConfigDialog::ozmEngineConfigDialog(ozmPCEngine& engine) : engine_(engine) {}

// Both checks can apply. With allowWindowed and matchPreferredMode both 0, the settings say
// windowed, but the result is full screen, because windowed also needs allowWindowed.
void ozmEngineConfigDialog::Begin()
{
    entryAdapter_ = engine_.currentAdapter;
    entryDevice_ = engine_.currentDevice;
    entryMode_ = engine_.currentMode;
    entryFullScreen_ = engine_.fullScreen;
    ozmDisplaySettings& s = engine_.settings;
    if (!s.allowWindowed)
        s.windowed = 0;
    if (!s.matchPreferredMode)
        s.windowed = 1;
    const bool windowed = s.windowed && s.allowWindowed;
    engine_.fullScreen = !windowed;
    windowedChecked = windowed;
    // The Windowed button is offered only when both settings permit it.
    windowedEnabled = s.matchPreferredMode && s.allowWindowed;
    Fill();
}

// Each list item pairs its text with data. That is the adapter or device index, a full-screen mode
// index, or a negative window size.
void ozmEngineConfigDialog::Fill()
{
    driver = {};
    device = {};
    mode = {};
    colourDepth = {};
    for (int a = 0; a < engine_.AdapterCount(); ++a) {
        driver.items.push_back({engine_.adapters[a].name, a});
        if (a == engine_.currentAdapter)
            driver.selected = a;
    }
    const ozmAdapterInfo* adapter = engine_.CurrentAdapter();
    if (adapter)
        for (int d = 0; d < adapter->DeviceCount(); ++d) {
            device.items.push_back({adapter->devices[d].name, d});
            if (d == engine_.currentDevice)
                device.selected = d;
        }

    ozmDisplaySettings& s = engine_.settings;
    if (!engine_.fullScreen) {
        // A mode index of 0 or more means a full-screen mode, so in a window it becomes -4 (Large
        // Window). The values -2, -3 and -4 name the window sizes. Forcing largeWindowMode to 3
        // when unset means Large Window always exists.
        if (engine_.currentMode >= 0)
            engine_.currentMode = -4;
        if (s.largeWindowMode == kModeIndexOther)
            s.largeWindowMode = 3;
        if (s.smallWindowMode != kModeIndexOther)
            mode.items.push_back({"Small Window", -2});
        if (s.mediumWindowMode != kModeIndexOther)
            mode.items.push_back({"Medium Window", -3});
        mode.items.push_back({"Large Window", -4});
        for (int i = 0; i < static_cast<int>(mode.items.size()); ++i)
            if (mode.items[i].data == engine_.currentMode)
                mode.selected = i;
        // A window uses the desktop depth, so this is the only colour-depth entry.
        colourDepth.items.push_back({"Desktop", 0});
        colourDepth.selected = 0;
        return;
    }

    const ozmDeviceInfo* dev = engine_.CurrentDevice();
    if (!dev)
        return;
    // An out-of-range current mode leaves no mode selected and lists no colour depths.
    const ozmDisplayMode* current = engine_.currentMode >= 0 && engine_.currentMode < dev->ModeCount()
                                        ? &dev->modes[engine_.currentMode]
                                        : nullptr;
    for (int i = 0; i < dev->ModeCount(); ++i) {
        const ozmDisplayMode& m = dev->modes[i];
        // Modes arrive sorted by size and then by descending bits. So one entry per size is
        // listed, pointing at its deepest mode. The colour-depth list holds every mode of the
        // current size.
        const bool sizeListed =
            i > 0 && dev->modes[i - 1].width == m.width && dev->modes[i - 1].height == m.height;
        if (!sizeListed) {
            if (current && current->width == m.width && current->height == m.height)
                mode.selected = static_cast<int>(mode.items.size());
            mode.items.push_back({Format("%dX%d", m.width, m.height), i});
        }
        if (current && current->width == m.width && current->height == m.height) {
            if (i == engine_.currentMode)
                colourDepth.selected = static_cast<int>(colourDepth.items.size());
            colourDepth.items.push_back({Format("%d Bits", m.bitsPerPixel), i});
        }
    }
}

// Turns an item position into that item's data. Unknown lists and out-of-range positions are
// ignored.
void ozmEngineConfigDialog::Select(Control list, int item)
{
    const List* l = list == kDriver        ? &driver
                    : list == kDevice      ? &device
                    : list == kMode        ? &mode
                    : list == kColourDepth ? &colourDepth
                                           : nullptr;
    if (!l || item < 0 || item >= static_cast<int>(l->items.size()))
        return;
    Command(list, l->items[item].data);
}

// Buttons carry data -1, which the list cases ignore.
void ozmEngineConfigDialog::Press(Control button)
{
    Command(button, -1);
}

void ozmEngineConfigDialog::Command(Control id, int data)
{
    ozmDisplaySettings& s = engine_.settings;
    switch (id) {
    // A new adapter always starts full screen with the device and mode the engine chooses.
    case kDriver:
        if (data != -1 && data != engine_.currentAdapter) {
            engine_.fullScreen = true;
            engine_.ChooseDeviceAndMode(data);
            s.adapter = data;
        }
        break;
    case kDevice:
        if (data != -1 && data != engine_.currentDevice) {
            engine_.currentDevice = data;
            if (engine_.fullScreen)
                if (const ozmDeviceInfo* dev = engine_.CurrentDevice()) {
                    int index = 0;
                    // In a window, the negative window-size mode stays as it is.
                    engine_.ChooseFullScreenMode(*dev, index);
                    engine_.currentMode = index;
                }
            s.device = data;
        }
        break;
    case kMode:
        if (data != -1) {
            int chosen = data;
            const ozmDeviceInfo* dev = engine_.CurrentDevice();
            // The data is the first (deepest) mode of the chosen size. For example, if the current
            // mode has 16 bits and the new size's modes are 32 bits at index 5 and 16 bits at
            // index 6, the choice is 6. Without a 16-bit mode it stays 5. Window sizes are stored
            // as given.
            if (engine_.fullScreen && dev && engine_.currentMode >= 0 &&
                engine_.currentMode < dev->ModeCount() && data < dev->ModeCount()) {
                // Keep the colour depth when the new size offers it.
                const int bits = dev->modes[engine_.currentMode].bitsPerPixel;
                const ozmDisplayMode& first = dev->modes[data];
                for (int i = data; i < dev->ModeCount(); ++i) {
                    const ozmDisplayMode& m = dev->modes[i];
                    if (m.width != first.width || m.height != first.height)
                        break;
                    if (m.bitsPerPixel == bits) {
                        chosen = i;
                        break;
                    }
                }
            }
            engine_.currentMode = s.mode = chosen;
        }
        break;
    case kColourDepth:
        if (data != -1)
            engine_.currentMode = s.mode = data;
        break;
    // Going to full screen picks a mode for the current device. Going to a window picks anew with
    // adapter 0 and Large Window. Either way, the settings get the new choice.
    case kWindowed:
        if (!engine_.fullScreen) {
            engine_.fullScreen = true;
            if (const ozmDeviceInfo* dev = engine_.CurrentDevice()) {
                int index = 0;
                engine_.ChooseFullScreenMode(*dev, index);
                engine_.currentMode = index;
            }
        } else {
            engine_.fullScreen = false;
            engine_.ChooseDeviceAndMode(0);
            engine_.currentMode = -4;
        }
        windowedChecked = !engine_.fullScreen;
        s.windowed = !engine_.fullScreen;
        s.adapter = engine_.currentAdapter;
        s.device = engine_.currentDevice;
        s.mode = engine_.currentMode;
        break;
    case kValidate:
        result_ = true;
        done_ = true;
        break;
    case kCancel:
        // Only the engine's four saved fields are restored. Settings written by earlier commands
        // keep their values.
        engine_.currentAdapter = entryAdapter_;
        engine_.currentDevice = entryDevice_;
        engine_.currentMode = entryMode_;
        engine_.fullScreen = entryFullScreen_;
        result_ = false;
        done_ = true;
        break;
    }
    // Runs after every command, Validate and Cancel included.
    Fill();
}

bool ozmEngineConfigDialog::Run(ozmPCEngine& engine)
{
    ozmEngineConfigDialog dialog(engine);
    dialog.Begin();
    const Control lists[] = {kDriver, kDevice, kMode, kColourDepth};
    List* listOf[] = {&dialog.driver, &dialog.device, &dialog.mode, &dialog.colourDepth};
    while (!dialog.Done()) {
        auto shown = [](const List& l) { return l.Selected() ? l.Selected()->text : std::string("-"); };
        const std::string text = "Driver: " + shown(dialog.driver) + "\nDevice: " + shown(dialog.device) +
                                 "\nMode: " + shown(dialog.mode) +
                                 "\nColour depth: " + shown(dialog.colourDepth) +
                                 "\nWindowed: " + (dialog.windowedChecked ? "yes" : "no");
        // The four list buttons are always at 0 to 3, and Windowed, when present, at 4. Validate
        // and Cancel are always last, so without Windowed, 4 is Validate and is caught by the
        // count - 2 test first.
        std::vector<std::string> buttons = {"Driver", "Device", "Mode", "Colour depth"};
        if (dialog.windowedEnabled)
            buttons.push_back("Windowed");
        buttons.push_back("Validate");
        buttons.push_back("Cancel");
        const int count = static_cast<int>(buttons.size());
        const int picked =
            platform::ShowChoiceBox("ozm Engine Configuration", text, buttons, count - 2, count - 1);
        // A negative result from the box counts as Cancel.
        if (picked < 0 || picked == count - 1) {
            dialog.Press(kCancel);
        } else if (picked == count - 2) {
            dialog.Press(kValidate);
        } else if (picked == 4) {
            dialog.Press(kWindowed);
        } else {
            // Each press steps the list on to its next entry.
            const List& l = *listOf[picked];
            // Stepping wraps around. For example, a selection of 2 in a 3-item list moves to 0,
            // and an unset selection of -1 moves to 0.
            if (!l.items.empty())
                dialog.Select(lists[picked], (l.selected + 1) % static_cast<int>(l.items.size()));
        }
    }
    return dialog.Result();
}

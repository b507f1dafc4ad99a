// The engine configuration dialog: driver, device, mode, colour depth and windowed operation,
// chosen before the device is made.
//
// The dialog's state (its four lists, the windowed box, what was current at entry) is kept in
// ozmEngineConfigDialog, which answers the dialog's commands exactly as the lists' selections
// and the buttons ask; every command writes the choice into the engine's current adapter,
// device and mode and into its settings, and fills the lists again. Cancel puts back what was
// current at entry. Nothing is saved.
//
// Run shows it as a box listing the current choice with one button per list (each press steps
// to the list's next entry), the windowed box, "Validate" and "Cancel". The program switches the
// dialog off; the engine's start runs it only when the settings ask for it.
#pragma once

#include <string>
#include <vector>

class ozmPCEngine;

class ozmEngineConfigDialog {
public:
    enum Control {
        kValidate = 1,
        kCancel = 2,
        kDriver = 1000,
        kDevice = 1001,
        kMode = 1002,
        kColourDepth = 1003,
        kWindowed = 1004,
    };

    struct Item {
        std::string text;
        int data = -1;
    };
    struct List {
        std::vector<Item> items;
        int selected = -1;

        const Item* Selected() const;
    };

    explicit ozmEngineConfigDialog(ozmPCEngine& engine);

    // The dialog opening: keeps the entry state, settles the windowed box, fills the lists.
    void Begin();
    // A list's selection was made (item index within the list; -1 ends the handling).
    void Select(Control list, int item);
    // The windowed box, "Validate" and "Cancel".
    void Press(Control button);
    void Fill();

    bool Done() const { return done_; }
    bool Result() const { return result_; }

    List driver, device, mode, colourDepth;
    bool windowedChecked = false;
    bool windowedEnabled = true;

    // Runs the dialog modally; true only after "Validate".
    static bool Run(ozmPCEngine& engine);

private:
    void Command(Control id, int data);

    ozmPCEngine& engine_;
    bool result_ = false;
    bool done_ = false;
    int entryAdapter_ = 0;
    int entryDevice_ = 0;
    int entryMode_ = 0;
    bool entryFullScreen_ = false;
};

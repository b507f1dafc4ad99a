// The display settings the engine starts with, and the display-mode table.
//
// ozmDisplaySettings is a plain record filled with its defaults on construction; the program
// changes what differs before handing it to the engine's start. Display sizes are named by a
// small index into a fixed table: 0..16 are standard sizes, 17 stands for the settings' own
// width x height, 18 for any other size (it has no size of its own).
#pragma once

#include <cstdint>

struct ozmDisplaySettings {
    void* instance = nullptr; // module instance (unused on this platform)
    void* window = nullptr;   // main window; null = the application creates one
    bool showConfigDialog = true;
    int adapter = 0;
    int device = 0;       // negative: the adapter's default (its last) device
    int mode = -1;        // >= 0 full-screen mode; -2/-3/-4 small/medium/large window
    int modeIndexMin = 2; // enumeration keeps modes whose index lies in min..max
    int modeIndexMax = 15;
    int preferredModeIndex = 3;
    int smallWindowMode = 2;
    int mediumWindowMode = 3;
    int largeWindowMode = 5;
    int minColourBits = 16;
    int maxColourBits = 32;
    int preferredColourBits = 16;
    int width = 640; // the size that mode index 17 stands for
    int height = 480;
    // The shape every back buffer keeps, as width to height (0: the mode's or window's own). In
    // a mode or window of another shape it is the largest of its shape inside, shown scaled to
    // fit between black bars.
    int shapeWidth = 0;
    int shapeHeight = 0;
    uint8_t allowWindowed = 1; // read by the configuration dialog: clear forces full screen
    uint8_t matchPreferredMode = 1;
    uint8_t immediatePresent = 1;
    uint8_t windowed = 1;
};

constexpr int kModeIndexCustom = 17;
constexpr int kModeIndexOther = 18;

// The index of an exact size: a standard size, else 17 when it is the settings' size, else 18.
int ozmGetModeIndex(const ozmDisplaySettings& settings, int width, int height);
// The size of index 0..17; false with the outputs untouched for any other index.
bool ozmGetModeSize(const ozmDisplaySettings& settings, int index, int& width, int& height);

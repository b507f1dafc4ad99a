// Which button (or key) of which screen leads to which screen: the one table the screens follow
// when they switch. A row may apply only when the screen was opened from a certain place (the
// play and export screens go back where they came from), and may tell the next screen where it
// is opened from.
#pragma once

#include "app/pages/pageids.h"

#include <span>

// The Escape key in a row's button column.
constexpr int kEscapeKey = -1;
// A row that applies whatever the screen came from, or that tells the next screen nothing.
constexpr int kAnyCameFrom = -1;
// The next page of a row that ends the program.
constexpr int kNoPage = -1;
// The ids of the back and accept buttons on every sub-screen of the hub (both return to it), so
// that the table names no sub-screen's own header: the two last of a page's buttons.
constexpr int kHubBack = 30;
constexpr int kHubAccept = 31;

struct FlowRow {
    int page;
    // The screen's button id, or kEscapeKey.
    int button;
    // The row applies when the screen came from this (kAnyCameFrom: always).
    int cameFrom;
    int next;
    // Written into the next screen's came-from (kAnyCameFrom: nothing is).
    int setsCameFrom;
};

// Every row, main road first, then the hub's sub-screens.
std::span<const FlowRow> PageFlow();
// The row of the page's button or key for the came-from value; null when there is none.
const FlowRow* FindFlow(int page, int button, int cameFrom);

// Where the play and export screens go back to. The screen that opens one of them writes the
// value into it before switching: 0 the load screen, 1 the main menu (for the export screen:
// the play screen), 2 the save screen.
#pragma once

constexpr int kCameFromLoad = 0;
constexpr int kCameFromMainMenu = 1;
constexpr int kCameFromPlay = 1;
constexpr int kCameFromSave = 2;

// Writes the value into the screen of the page table that goes back by it; other screens
// have none and are left alone.
void SetCameFrom(int page, int value);

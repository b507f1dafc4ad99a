// Image button: four image widgets (0 normal, 1 hover, 2 pressed, 3 selected) and a caption
// box shown while the mouse is over the button.
//
// Screens call Update once per frame and then read `clicked`, which is set for the one update
// in which the left button was released over the button after being pressed on it (in that
// update or an earlier one), and cleared by the next update. The button owns its widgets and caption text;
// Release (and destruction) free them and clear the state bytes.
#pragma once

#include "engine/core/ozmcolor.h"
#include "engine/gui/imagewidget.h"

#include <string>

// Colour k (0..2) of state s (0..3) is colours[k][s].
struct ozmButtonColours {
    ozmColor colours[3][4];
};

class ImageButton {
public:
    // Pictures "%s/%d.bmp" (then .tga) of states 0-2 and 3 from folder.
    bool Create(const char* folder, int x, int y, int width, int height, int layer);
    // The four states from one picture with its three key colours replaced per state.
    bool CreateRecoloured(const char* file, const ozmButtonColours& table, int x, int y, int width,
                          int height, int layer);
    void SetCaption(const char* text);
    bool Update(bool draw);
    void Release();

    // Reads and clears the click latch.
    bool TakeClick()
    {
        const bool was = clicked != 0;
        clicked = 0;
        return was;
    }

    ImageWidget states[4];
    ImageWidget caption;
    std::string captionText;
    bool hasCaption = false;
    uint8_t clicked = 0;
    uint8_t armed = 0;
    uint8_t hovered = 0;
    int layer = 0;
    uint8_t valid = 0;
    uint8_t stickyPressed = 0;
    uint8_t selected = 0;
    uint8_t mouseOver = 0;
    std::string name;
    // Which state picture the last Update drew (-1 none, 4 the caption is not counted).
    int shownState = -1;

private:
    void ResetState();
    void Show(int state, bool draw);
};

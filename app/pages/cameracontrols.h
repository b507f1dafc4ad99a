// On-screen camera controls: move, rotate, zoom and reset buttons with four arrows, acting on
// the camera of one viewport of a screen (its main view).
//
// A screen enables the mode buttons it wants before CreateButtons; the buttons and arrows are
// placed on the rectangles of a key colour of the screen's layout (the mode buttons from
// rectangle 0 on, the arrows at 4..7). A click on a mode button picks the mode; arrows or a
// drag with the left button inside the viewport then move, turn or zoom the camera through
// its pre-view transform (around the camera's target). Reset drops the view transforms.
#pragma once

#include "engine/core/ozmmatrix.h"
#include "engine/core/ozmvector3.h"
#include "engine/gui/imagebutton.h"
#include "engine/gui/layouttable.h"
#include "engine/shell/ozmviewport.h"

#include <cstdint>

class ozmCamera;
class ozmScene;

class CameraControls {
public:
    enum Mode { kNone = 0, kMove = 1, kRotate = 2, kZoom = 3 };
    enum Button { kMoveButton = 0, kRotateButton = 1, kZoomButton = 2, kResetButton = 3 };
    enum Arrow { kUp = 0, kLeft = 1, kRight = 2, kDown = 3 };

    virtual ~CameraControls() = default;

    bool CreateButtons(ozmScene* screen, const ozmLayoutColour& key);
    bool Draw();
    void HandleInput();
    void Release();
    // Combines, around the pivot, a turn by angle about the vertical axis and m into the
    // camera's pre-view transform.
    void RotateAroundPivot(ozmCamera& camera, float angle, const ozmMatrix& m);

    ozmScene* scene = nullptr;
    int viewport = 0;
    int mode = kNone;
    ozmVector3 pivot;
    ImageButton modeButtons[4];
    ImageButton arrows[4];
    uint8_t enabled[4] = {};
    uint8_t showLeftRight = 0;
    uint8_t showUpDown = 0;
    float zoomStep = 0.0003f;
    float moveStep = 0.1f;
    float rotateStep = 0.15707963f;

private:
    void SelectMode(int newMode);
    // Whether an actor of the current video scene shows inside the viewport.
    bool ActorInView(ozmCamera& camera, const ozmViewport& view) const;
};

/*
 * Places mode buttons and arrows on a layout, draws the enabled buttons and the arrows the current
 * mode shows, and each input pass turns mode clicks, arrow clicks or left drags into changes of
 * one viewport camera's pre-view transform or zoom. SelectMode decides which arrows show. The
 * pivot is refreshed to the camera's target on each pass before RotateAroundPivot composes a
 * change around it. A drag move that leaves no actor of the current video scene on screen is
 * rolled back.
 */
#include "app/pages/cameracontrols.h"

#include "app/project/videoproject.h"
#include "engine/core/ozmcamera.h"
#include "engine/gui/ozmscene.h"
#include "engine/shell/ozmengine.h"

namespace {

// kModeNames and kModeCaptions follow the Button enum's order, and kArrowNames follows the Arrow
// enum's order.
constexpr const char* kModeNames[4] = {"ctrlpos", "ctrlrot", "ctrlscl", "ctrlreset"};
constexpr const char* kModeCaptions[4] = {"Move Screen", "Rotate", "Zoom", "Reset Position"};
constexpr const char* kArrowNames[4] = {"up", "left", "right", "down"};

} // namespace

bool CameraControls::CreateButtons(ozmScene* screen, const ozmLayoutColour& key)
{
    scene = screen;
    // With no screen, nothing is made, yet the call still reports success.
    if (!scene)
        return true;
    // Enabled mode buttons take consecutive rectangles, so a disabled one leaves no gap: with only
    // rotate and zoom enabled they land on rectangles 0 and 1.
    int rect = 0;
    for (int i = 0; i < 4; ++i) {
        if (!enabled[i])
            continue;
        scene->layout.CreateButton(modeButtons[i], kModeNames[i], key, rect++, 0, 0, 0);
        modeButtons[i].SetCaption(kModeCaptions[i]);
    }
    for (int i = 0; i < 4; ++i)
        scene->layout.CreateButton(arrows[i], kArrowNames[i], key, 4 + i, 0, 0, 0);
    return true;
}

bool CameraControls::Draw()
{
    for (int i = 0; i < 4; ++i)
        if (enabled[i])
            modeButtons[i].Update(true);
    // Arrows are drawn only as the current mode shows them; see SelectMode.
    if (showLeftRight) {
        arrows[kLeft].Update(true);
        arrows[kRight].Update(true);
    }
    if (showUpDown) {
        arrows[kUp].Update(true);
        arrows[kDown].Update(true);
    }
    return true;
}

void CameraControls::Release()
{
    for (ImageButton& button : modeButtons)
        button.Release();
    for (ImageButton& button : arrows)
        button.Release();
}

void CameraControls::SelectMode(int newMode)
{
    mode = newMode;
    // Mode buttons 0..2 stand for modes 1..3, so kZoom marks modeButtons[2]; the reset button is
    // never marked selected.
    for (int i = 0; i < 3; ++i)
        modeButtons[i].selected = i + 1 == newMode ? 1 : 0;
    // Zoom shows only the up and down arrows, and kNone hides all four.
    showLeftRight = newMode == kMove || newMode == kRotate;
    showUpDown = newMode != kNone;
}

void CameraControls::RotateAroundPivot(ozmCamera& camera, float angle, const ozmMatrix& m)
{
    ozmMatrixPair* pair = camera.GetPreViewTransform(true);
    ozmMatrix toPivot, turn, back, a, b, around;
    // The product toPivot, turn, m, back is formed first and then multiplied onto the right of the
    // camera's current transform.
    toPivot.MakeTranslation(-pivot);
    turn.MakeRotationY(angle);
    back.MakeTranslation(pivot);
    a.SetProduct(toPivot, turn);
    b.SetProduct(a, m);
    around.SetProduct(b, back);
    // A copy is taken so that the product does not read the matrix it is writing into.
    const ozmMatrix before = pair->transform;
    pair->transform.SetProduct(before, around);
}

bool CameraControls::ActorInView(ozmCamera& camera, const ozmViewport& view) const
{
    // Without a project the view counts as showing an actor, so a drag is never rolled back.
    if (!gVideoProject)
        return true;
    VideoScene& shown = gVideoProject->GetCurrentScene();
    bool any = false;
    for (int i = 0; i < shown.ActorCount(); ++i) {
        ModelEntity* actor = shown.GetActor(i);
        if (!actor)
            continue;
        any = true;
        const ozmMatrix& world = actor->placement.transform;
        // The actor's position is read from the translation entries of its placement.
        const ozmVector3 at(world.m[12], world.m[13], world.m[14]);
        ozmVector3 clip, screen;
        // The position is projected through the view-projection and then the screen matrix, and
        // the result is tested against the half-open viewport rectangle.
        camera.viewProjection.TransformCoord(clip, at);
        camera.screenMatrix.TransformCoord(screen, clip);
        if (screen.x >= static_cast<float>(view.x) && screen.x < static_cast<float>(view.x + view.width) &&
            screen.y >= static_cast<float>(view.y) && screen.y < static_cast<float>(view.y + view.height))
            return true;
    }
    // A scene with no actors counts as in view; actors that are all outside give false.
    return !any;
}

void CameraControls::HandleInput()
{
    ozmCamera* camera =
        scene ? scene->GetCamera(gRenderEngine ? gRenderEngine->viewportSet.viewports[viewport].camera : -1)
              : nullptr;
    if (!camera || !gRenderEngine)
        return;
    bool arrow[4] = {};
    // The else-if chain takes at most one mode click per pass, and arrows are read only when no
    // mode button was clicked.
    if (enabled[kMoveButton] && modeButtons[kMoveButton].TakeClick())
        SelectMode(kMove);
    else if (enabled[kRotateButton] && modeButtons[kRotateButton].TakeClick())
        SelectMode(kRotate);
    else if (enabled[kZoomButton] && modeButtons[kZoomButton].TakeClick())
        SelectMode(kZoom);
    else if (enabled[kResetButton] && modeButtons[kResetButton].TakeClick()) {
        // After reset the mode is kNone, so the rest of this pass changes nothing.
        SelectMode(kNone);
        camera->ClearViewTransforms();
        camera->settings.zoom = 1.0f;
    } else
        for (int i = 0; i < 4; ++i)
            arrow[i] = arrows[i].TakeClick();

    const ozmViewport& view = gRenderEngine->viewportSet.viewports[viewport];
    const ozmMouseState& mouse = gRenderEngine->input.mouse;
    // The mouse position is made relative to the viewport for the bounds test below.
    const int x = mouse.x - view.x;
    const int y = mouse.y - view.y;
    const bool anyArrow = arrow[kUp] || arrow[kLeft] || arrow[kRight] || arrow[kDown];
    // Drags act inside the view; the arrows lie beside it and act wherever they are.
    if (!anyArrow && (x < 0 || x >= view.width || y < 0 || y >= view.height))
        return;
    pivot = camera->target;
    ozmMatrixPair* pair = camera->GetPreViewTransform(true);
    const float frameTime = gRenderEngine->GetTimer().delta;

    if (mode == kMove) {
        ozmVector3 step;
        // With the default moveStep, each arrow click moves 1000 * 0.1 = 100 units.
        const float arrowStep = 1000.0f * moveStep;
        if (anyArrow)
            step = ozmVector3(arrow[kLeft]    ? -arrowStep
                              : arrow[kRight] ? arrowStep
                                              : 0.0f,
                              arrow[kUp]     ? arrowStep
                              : arrow[kDown] ? -arrowStep
                                             : 0.0f,
                              0.0f);
        else if (mouse.leftHeld)
            step = ozmVector3(static_cast<float>(mouse.dx) * frameTime * 1000.0f * 0.125f,
                              static_cast<float>(mouse.dy) * frameTime * 1000.0f * -0.125f, 0.0f);
        else
            return;
        const ozmMatrix before = pair->transform;
        ozmMatrix move;
        move.MakeTranslation(step);
        // An angle of 0 means only the translation is applied around the pivot.
        RotateAroundPivot(*camera, 0.0f, move);
        if (!anyArrow) {
            // A drag that takes every performer out of the picture is undone.
            camera->Update(viewport);
            if (!ActorInView(*camera, view))
                pair->transform = before;
        }
    } else if (mode == kRotate && camera->settings.perspective) {
        float yaw = 0.0f, pitch = 0.0f;
        if (anyArrow) {
            yaw = arrow[kLeft] ? rotateStep : arrow[kRight] ? -rotateStep : 0.0f;
            pitch = arrow[kUp] ? rotateStep : arrow[kDown] ? -rotateStep : 0.0f;
        } else if (mouse.leftHeld) {
            // A drag turns by the mouse delta times frame time, negated on both axes.
            yaw = -(static_cast<float>(mouse.dx) * frameTime);
            pitch = -(static_cast<float>(mouse.dy) * frameTime);
        } else
            return;
        ozmMatrix tilt;
        tilt.MakeRotationX(pitch);
        // Pitch enters as the extra matrix m, while yaw is the turn about the vertical axis.
        RotateAroundPivot(*camera, yaw, tilt);
    } else if (mode == kZoom) {
        // Up and down step by zoomStep, and a drag adds dy times frame time times 10.
        if (arrow[kUp])
            camera->settings.zoom += zoomStep;
        else if (arrow[kDown])
            camera->settings.zoom -= zoomStep;
        else if (mouse.leftHeld)
            camera->settings.zoom += static_cast<float>(mouse.dy) * frameTime * 10.0f;
    }
}

// The input map: keyboard, mouse and game controller as 46 action bindings and a mouse state.
//
// Each binding has a code (a virtual-key code, -1 = unbound; bits 12..15 a controller button
// number, with bit 11 set alongside), edge flags for the current update, a held flag, an analog
// value and the time it has been held. Keys are polled once per update for their held state, and
// the presses the window system latched from its key events since the last update are taken with
// them: `pressed` means "went down since the last update", so a key that goes down and up between
// two updates is pressed (and released) once. The mouse is fed by the window procedure's messages
// and its edge flags last for exactly one update; a press and its release between two updates
// leave both marks. A controller (optional) replaces function keys by its buttons and drives the
// arrow bindings with its axes.
//
// Lifecycle: constructed unbound -> Init (default table, controller) -> Update once per frame
// -> Shutdown (harmless twice). Main thread only.
#pragma once

#include "engine/shell/ozmwindowsystem.h"

#include <cstdint>

class ozmDisplay;

struct ozmInputBinding {
    int code = -1;
    uint8_t pressed = 0;
    uint8_t held = 0;
    uint8_t released = 0;
    float value = 0.0f;
    float offValue = 0.0f;
    float onValue = 1.0f;
    float heldTime = 0.0f;
    int raw = -1; // 1 down, 0 up, -1 unbound

    // The record as the default table leaves it, with the given code.
    static ozmInputBinding Bound(int code);
};

struct ozmMouseState {
    int emulated = 0;
    int x = 0;
    int y = 0;
    int dx = 0;
    int dy = 0;
    uint8_t moved = 0;
    uint8_t leftChanged = 0;
    uint8_t rightChanged = 0;
    uint8_t leftPressed = 0;
    uint8_t leftHeld = 0;
    uint8_t leftReleased = 0;
    uint8_t leftDoubleClick = 0;
    uint8_t rightPressed = 0;
    uint8_t rightHeld = 0;
    uint8_t rightReleased = 0;
    uint8_t rightDoubleClick = 0;
};

constexpr int kBindingCount = 46;

// Binding indices with a fixed use.
enum : int {
    kBindEscape = 0,
    kBindUp = 3,
    kBindDown = 4,
    kBindLeft = 5,
    kBindRight = 6,
    kBindF1 = 15,
    kBindF2 = 16,
    kBindF7 = 21,
    kBindF8 = 22,
    kBindAxisX = 27,
    kBindRightClick = 28,
    kBindLeftClick = 29,
};

class ozmInputMapBase {
public:
    explicit ozmInputMapBase(ozmDisplay* owner) : owner_(owner) {}
    virtual ~ozmInputMapBase() = default;

    virtual bool Init();
    virtual void Shutdown();
    virtual void Update();

    // Mouse messages (positions in back-buffer pixels).
    void OnMouseMove(int x, int y);
    void OnLeftDown();
    void OnLeftUp();
    void OnLeftDoubleClick();
    void OnRightDown();
    void OnRightUp();
    void OnRightDoubleClick();

    ozmInputBinding bindings[kBindingCount];
    uint8_t polledJoystick = 0;
    uint8_t twoAxisThrottle = 0;
    ozmMouseState mouse;

protected:
    // The default table over a fresh mouse state.
    bool InitBindings();
    void UpdateMouse();
    ozmDisplay* owner_;
};

class ozmInputMap : public ozmInputMapBase {
public:
    using ozmInputMapBase::ozmInputMapBase;
    ~ozmInputMap() override;

    bool Init() override;
    void Shutdown() override;
    void Update() override;

    bool HasJoystick() const { return joystickOpen_; }

private:
    void PollKeys();
    void ApplyJoystick(const ozmJoystickState& state);
    void UpdateEdges();
    ozmWindowSystem* Windows() const;

    // Bindings whose key went down since the last update, as the window system latched it.
    bool keyPressed_[kBindingCount] = {};
    bool joystickOpen_ = false;
    int buttonCount_ = 0;
    ozmJoystickState state_;
};

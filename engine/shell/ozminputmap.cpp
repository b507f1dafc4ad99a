/*
 * Turns keyboard, mouse and controller into the binding table and mouse state. The base class owns
 * the mouse: window messages set edge flags as they arrive, and UpdateMouse clears flags no
 * message touched. ozmInputMap adds keys and a controller. Its Update runs UpdateMouse, then
 * PollKeys writes each binding's raw state, then ApplyJoystick overwrites raw and value from the
 * controller. UpdateEdges then turns raw and latched presses into pressed, held and released.
 * Because UpdateMouse runs first, emulated clicks read the bindings as the previous update left
 * them.
 */
#include "engine/shell/ozminputmap.h"

#include "engine/shell/ozmdisplay.h"

#include <algorithm>

namespace {

constexpr int kJoyButtonFlag = 0x800;

constexpr int kDefaultCodes[kBindingCount] = {
    27,  13,  32,                                               // Escape, Return, Space
    38,  40,  37,  39,  38,  40,  37,  39,  38,  40,  37,  39,  // three sets of arrows
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, // F1..F12
    -1,  38,  40,                                               // axis X; right and left click
    -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1, -1, -1, -1,
};

// Negative codes have no button; key codes below 4096 give 0. Example: ButtonCode(3) = 0x3800, and
// ButtonOf(0x3800) = 3.
int ButtonOf(int code)
{
    return code < 0 ? 0 : (code >> 12) & 0xF;
}

int ButtonCode(int button)
{
    return (button << 12) | kJoyButtonFlag;
}

// The left and right buttons' fields of the mouse state, handled alike.
struct MouseButton {
    uint8_t& pressed;
    uint8_t& held;
    uint8_t& released;
    uint8_t& changed;
};

MouseButton LeftButton(ozmMouseState& m)
{
    return {m.leftPressed, m.leftHeld, m.leftReleased, m.leftChanged};
}

MouseButton RightButton(ozmMouseState& m)
{
    return {m.rightPressed, m.rightHeld, m.rightReleased, m.rightChanged};
}

// The edge flags tell what happened since the last update: an edge of this update period stays
// until the update has passed it on, even when the opposite edge follows before it (a tap).
void ButtonDown(MouseButton b)
{
    // A release from earlier in this period stays marked, so an up then down before the update
    // leaves both edges.
    if (!b.changed)
        b.released = 0;
    b.pressed = 1;
    b.held = 1;
    b.changed = 1;
}

void ButtonUp(MouseButton b)
{
    // An up with no preceding down leaves no release edge.
    if (b.held)
        b.released = 1;
    if (!b.changed)
        b.pressed = 0;
    b.held = 0;
    b.changed = 1;
}

// A key standing in for the button: pressed on the frame it goes down, released on the frame
// it comes up.
void EmulateButton(const ozmInputBinding& key, MouseButton b)
{
    // pressed is set only when not already held, so holding the key gives a single press.
    if (key.pressed) {
        b.pressed = !b.held;
        b.held = 1;
        b.changed = 1;
    } else if (b.held) {
        b.released = 1;
        b.changed = 1;
        b.pressed = 0;
        b.held = 0;
    }
}

// Writing an analog value also tells whether the binding is down.
void SetValue(ozmInputBinding& b, float value)
{
    b.value = value;
    // Any nonzero value, negative ones included, counts as down.
    b.raw = value != 0.0f ? 1 : 0;
}

} // namespace

ozmInputBinding ozmInputBinding::Bound(int code)
{
    ozmInputBinding b;
    b.code = code;
    return b;
}

bool ozmInputMapBase::Init()
{
    // Shutdown is virtual, so on an ozmInputMap this also closes a controller opened by an earlier
    // Init.
    Shutdown();
    const int emulated = mouse.emulated;
    mouse = ozmMouseState{};
    mouse.emulated = emulated;
    return true;
}

void ozmInputMapBase::Shutdown()
{
    // Position, deltas and changed flags are left for Init to reset.
    polledJoystick = 0;
    mouse.leftPressed = mouse.leftHeld = mouse.leftReleased = mouse.leftDoubleClick = 0;
    mouse.rightPressed = mouse.rightHeld = mouse.rightReleased = mouse.rightDoubleClick = 0;
}

bool ozmInputMapBase::InitBindings()
{
    // Qualified so a derived Init calling InitBindings does not recurse into itself.
    ozmInputMapBase::Init();
    for (int i = 0; i < kBindingCount; ++i)
        bindings[i] = ozmInputBinding::Bound(kDefaultCodes[i]);
    return true;
}

void ozmInputMapBase::Update()
{
    UpdateMouse();
}

void ozmInputMapBase::OnMouseMove(int x, int y)
{
    // The first move after an update starts new deltas; later ones add. From (10,10), moves to
    // (12,10) then (15,11) give dx 5, dy 1.
    if (!mouse.moved)
        mouse.dx = mouse.dy = 0;
    mouse.dx += x - mouse.x;
    mouse.dy += y - mouse.y;
    mouse.x = x;
    mouse.y = y;
    mouse.moved = 1;
}

void ozmInputMapBase::OnLeftDown()
{
    ButtonDown(LeftButton(mouse));
}

void ozmInputMapBase::OnLeftUp()
{
    ButtonUp(LeftButton(mouse));
}

void ozmInputMapBase::OnLeftDoubleClick()
{
    mouse.leftDoubleClick = 1;
    OnLeftDown();
}

void ozmInputMapBase::OnRightDown()
{
    ButtonDown(RightButton(mouse));
}

void ozmInputMapBase::OnRightUp()
{
    ButtonUp(RightButton(mouse));
}

void ozmInputMapBase::OnRightDoubleClick()
{
    mouse.rightDoubleClick = 1;
    OnRightDown();
}

void ozmInputMapBase::UpdateMouse()
{
    ozmMouseState& m = mouse;
    if (m.emulated) {
        EmulateButton(bindings[kBindLeftClick], LeftButton(m));
        EmulateButton(bindings[kBindRightClick], RightButton(m));
        // Emulated arrows step the cursor one pixel per update; left and up win over right and
        // down.
        m.dx = bindings[kBindLeft].held ? -1 : bindings[kBindRight].held ? 1 : 0;
        m.dy = bindings[kBindUp].held ? -1 : bindings[kBindDown].held ? 1 : 0;
        m.moved = 1;
        const int width = owner_ ? owner_->backBufferWidth : 0;
        const int height = owner_ ? owner_->backBufferHeight : 0;
        // Clamped to the back buffer, or to 0 without an owner. Deltas are recomputed afterwards,
        // so at x 0 holding left gives dx 0.
        const int nx = std::clamp(m.x + m.dx, 0, std::max(width - 1, 0));
        const int ny = std::clamp(m.y + m.dy, 0, std::max(height - 1, 0));
        m.dx = nx - m.x;
        m.dy = ny - m.y;
        m.x = nx;
        m.y = ny;
    }
    if (!m.moved)
        m.dx = m.dy = 0;
    // Edges a message set in this period survive this update and are cleared at the next one
    // unless a new message comes.
    if (!m.leftChanged)
        m.leftPressed = m.leftReleased = m.leftDoubleClick = 0;
    if (!m.rightChanged)
        m.rightPressed = m.rightReleased = m.rightDoubleClick = 0;
    m.moved = m.leftChanged = m.rightChanged = 0;
}

ozmInputMap::~ozmInputMap()
{
    Shutdown();
}

ozmWindowSystem* ozmInputMap::Windows() const
{
    return owner_ ? owner_->Windows() : nullptr;
}

bool ozmInputMap::Init()
{
    InitBindings();
    twoAxisThrottle = 0;
    ozmWindowSystem* sys = Windows();
    // Without a controller, Init still succeeds with the keyboard table.
    joystickOpen_ = sys && sys->OpenJoystick();
    if (!joystickOpen_)
        return true;
    buttonCount_ = sys->JoystickButtonCount();
    // A polled controller's axes drive these bindings, so their key codes are unbound.
    if (sys->JoystickMustBePolled()) {
        polledJoystick = 1;
        for (int i : {kBindLeft, kBindRight, kBindLeftClick})
            bindings[i] = ozmInputBinding::Bound(-1);
    }
    // Button 1 takes F1, button 2 F2 and right click, button 3 binding 17 and left click, and
    // buttons 4 to 12 bindings 18 to 26. Only the code changes.
    const int n = buttonCount_;
    if (n >= 1)
        bindings[kBindF1].code = ButtonCode(1);
    if (n >= 2)
        bindings[kBindF2].code = bindings[kBindRightClick].code = ButtonCode(2);
    if (n >= 3)
        bindings[17].code = bindings[kBindLeftClick].code = ButtonCode(3);
    for (int button = 4; button <= 12 && button <= n; ++button)
        bindings[18 + button - 4].code = ButtonCode(button);
    return true;
}

void ozmInputMap::Shutdown()
{
    ozmInputMapBase::Shutdown();
    if (joystickOpen_) {
        if (ozmWindowSystem* sys = Windows())
            sys->CloseJoystick();
        joystickOpen_ = false;
    }
    buttonCount_ = 0;
}

void ozmInputMap::PollKeys()
{
    ozmWindowSystem* sys = Windows();
    // Without a window system no key reads down and no press is latched.
    const std::bitset<256> presses = sys ? sys->TakeKeyPresses() : std::bitset<256>();
    for (int i = 0; i < kBindingCount; ++i) {
        ozmInputBinding& b = bindings[i];
        keyPressed_[i] = false;
        // Raw -1 makes UpdateEdges skip the binding unless ApplyJoystick writes it.
        if (b.code == -1) {
            b.raw = -1;
            continue;
        }
        // Masking bit 11 and bits 12..15 leaves the plain key code.
        const int key = b.code & ~0xF800;
        const bool down = sys && sys->KeyDown(key);
        b.raw = down ? 1 : 0;
        b.value = down ? b.onValue : b.offValue;
        // A controller button's code leaves no key (0) once its bits are cleared.
        keyPressed_[i] = key > 0 && key < 256 && presses.test(static_cast<size_t>(key));
    }
}

void ozmInputMap::ApplyJoystick(const ozmJoystickState& s)
{
    ozmInputBinding* b = bindings;
    // A polled controller's X axis gives the analog value (x 500 gives 0.5) and sets up or down
    // past ±50.
    if (polledJoystick) {
        SetValue(b[kBindAxisX], static_cast<float>(s.x) * 0.001f);
        SetValue(b[kBindUp], s.x < -50 ? 1.0f : 0.0f);
        SetValue(b[kBindDown], s.x > 50 ? 1.0f : 0.0f);
    }
    // Needs more than 300 either way; x -301 sets left to 1.
    SetValue(b[kBindLeft], s.x < -300 ? 1.0f : 0.0f);
    SetValue(b[kBindRight], s.x > 300 ? 1.0f : 0.0f);
    if (polledJoystick) {
        float right = 0.0f, left = 0.0f;
        // Each throttle axis has its own trigger: y 0 gives (0-1000)*-0.0005 = 0.5 on right click.
        if (twoAxisThrottle) {
            right = static_cast<float>(s.y - 1000) * -0.0005f;
            left = static_cast<float>(s.rz - 1000) * -0.0005f;
        } else if (s.y < 0) {
            right = s.y < -200 ? -0.001f * static_cast<float>(s.y) : 0.0f;
        } else if (s.y > 0) {
            left = s.y > 200 ? 0.001f * static_cast<float>(s.y) : 0.0f;
        }
        // Clamped, so y -1500 still gives 1.
        SetValue(b[kBindRightClick], std::clamp(right, 0.0f, 1.0f));
        SetValue(b[kBindLeftClick], std::clamp(left, 0.0f, 1.0f));
    } else {
        // Up needs y below -300; down needs 301 or more.
        SetValue(b[kBindUp], s.y < -300 ? 1.0f : 0.0f);
        SetValue(b[kBindDown], s.y >= 301 ? 1.0f : 0.0f);
    }
    // ORed onto the key's or axis's state. Only buttons within the controller's count and the 32
    // state entries are read.
    for (ozmInputBinding& binding : bindings) {
        const int button = ButtonOf(binding.code);
        if (button < 1 || button > buttonCount_ || button > 32)
            continue;
        binding.raw = ((binding.raw & 1) || s.buttons[button - 1]) ? 1 : 0;
        binding.value = binding.raw ? 1.0f : 0.0f;
    }
}

// held is the polled state; pressed and released are what happened since the last update, a
// latched key press counting even when the key is up again (or still down) at the poll.
void ozmInputMap::UpdateEdges()
{
    // Without an owner, heldTime stays 0.
    const float delta = owner_ ? owner_->GetTimer().delta : 0.0f;
    for (int i = 0; i < kBindingCount; ++i) {
        ozmInputBinding& b = bindings[i];
        if (b.raw == -1)
            continue;
        // A latched press counts even when the poll sees the key up, or still down.
        const bool wentDown = keyPressed_[i] || (b.raw == 1 && !b.held);
        if (b.raw != 1) {
            // A tap between updates reports both pressed and released.
            b.released = b.held || wentDown ? 1 : 0;
            b.pressed = wentDown ? 1 : 0;
            b.held = 0;
            b.heldTime = 0.0f;
        } else if (!wentDown) {
            // Still down with no new press: no edges, and held time grows by the frame delta.
            b.pressed = 0;
            b.released = 0;
            b.heldTime += delta;
        } else {
            b.released = b.held; // up and down again since the last update
            b.pressed = 1;
            b.held = 1;
            b.heldTime = 0.0f;
        }
    }
}

void ozmInputMap::Update()
{
    UpdateMouse();
    PollKeys();
    if (joystickOpen_) {
        // A lost controller is asked again at the next update (one try per frame); until
        // then its last state stands.
        ozmJoystickState fresh;
        if (ozmWindowSystem* sys = Windows(); sys && sys->PollJoystick(fresh))
            state_ = fresh;
        ApplyJoystick(state_);
    }
    UpdateEdges();
}

// The game controller: the first attached joystick, opened through SDL and polled once per frame.
//
// Axes X, Y and Rz (the third axis, when there is one) are scaled to -1000..1000; buttons are
// numbered from 1. A device that goes away makes Poll fail; later polls try to open a controller
// again, every kReopenInterval polls and at most kMaxReopenAttempts times, so a missing device
// costs nothing per frame for long.
//
// Tests replace SDL by an injected device (UseInjectedDevice) whose axes, buttons and loss they set.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>

struct _SDL_Joystick;

namespace platform {

constexpr int kJoystickMaxButtons = 32;

struct JoystickState {
    int x = 0;
    int y = 0;
    int rz = 0;
    std::array<bool, kJoystickMaxButtons> buttons{}; // buttons[0] is button 1
};

class Joystick {
public:
    static constexpr int kReopenInterval = 30;
    static constexpr int kMaxReopenAttempts = 10;

    Joystick() = default;
    ~Joystick();
    Joystick(const Joystick&) = delete;
    Joystick& operator=(const Joystick&) = delete;

    // Opens the first attached controller; false when there is none.
    bool Open();
    void Close();
    bool IsOpen() const { return open_; }
    int ButtonCount() const { return buttonCount_; }
    // SDL controllers are always read by polling.
    bool MustBePolled() const { return open_; }

    // Reads the current state; false (state zeroed) when no device is open or it was lost.
    bool Poll(JoystickState& out);

    // Test device.
    void UseInjectedDevice(int buttonCount);
    void InjectAxes(int x, int y, int rz = 0);
    void InjectButton(int button, bool down);
    void InjectLoss();
    void InjectReturn(); // the lost test device can be found again

private:
    bool OpenDevice();
    bool TryReopen();

    _SDL_Joystick* device_ = nullptr;
    bool open_ = false;
    int buttonCount_ = 0;
    int axisCount_ = 0;
    int pollsSinceLoss_ = 0;
    int reopenAttempts_ = 0;
    bool lost_ = false;

    bool injected_ = false;
    bool injectedPresent_ = false;
    int injectedButtons_ = 0;
    JoystickState injectedState_;
};

// SDL's axis value (-32768..32767) as -1000..1000.
int ScaleJoystickAxis(int16_t value);

} // namespace platform

/*
 * Reads the first SDL joystick, or an injected test device, into a JoystickState on each poll.
 * Open clears the loss bookkeeping and calls OpenDevice, which TryReopen also uses. When Poll
 * finds the device detached, it closes it and sets lost_. Later polls on that closed, lost
 * joystick go through TryReopen, which counts polls and attempts. Once UseInjectedDevice sets
 * injected_, the injected fields take SDL's place in OpenDevice and Poll, so tests run the same
 * loss and reopen path.
 */
#include "platform/input/joystick.h"

#include <SDL.h>

#include <algorithm>

namespace platform {

int ScaleJoystickAxis(int16_t value)
{
    // Truncating division maps the range onto -1000..1000; for example, 16384 gives 16384000 /
    // 32767 = 500.
    const int scaled = static_cast<int>(value) * 1000 / 32767;
    return std::clamp(scaled, -1000, 1000);
}

Joystick::~Joystick()
{
    Close();
}

bool Joystick::Open()
{
    lost_ = false;
    reopenAttempts_ = 0;
    pollsSinceLoss_ = 0;
    return OpenDevice();
}

bool Joystick::OpenDevice()
{
    // Closing first means a reopen never keeps a previous handle, and the counts start again from
    // zero.
    Close();
    if (injected_) {
        if (!injectedPresent_) {
            return false;
        }
        buttonCount_ = injectedButtons_;
        open_ = true;
        return true;
    }
    // The joystick subsystem is started on demand, and only when it is not already running.
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0 && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        return false;
    }
    if (SDL_NumJoysticks() <= 0) {
        return false;
    }
    device_ = SDL_JoystickOpen(0);
    if (device_ == nullptr) {
        return false;
    }
    // The count is capped so Poll's button loop stays inside JoystickState::buttons.
    buttonCount_ = std::min(SDL_JoystickNumButtons(device_), kJoystickMaxButtons);
    axisCount_ = SDL_JoystickNumAxes(device_);
    open_ = true;
    return true;
}

void Joystick::Close()
{
    if (device_ != nullptr) {
        SDL_JoystickClose(device_);
        device_ = nullptr;
    }
    open_ = false;
    buttonCount_ = 0;
    axisCount_ = 0;
}

bool Joystick::TryReopen()
{
    // The short circuit stops counting polls once attempts run out: with an interval of 30, the
    // 30th poll after a loss makes attempt 1, and after 10 failures every call returns false until
    // Open resets the counts.
    if (reopenAttempts_ >= kMaxReopenAttempts || ++pollsSinceLoss_ < kReopenInterval) {
        return false;
    }
    pollsSinceLoss_ = 0;
    ++reopenAttempts_;
    if (!OpenDevice()) {
        return false;
    }
    // A successful reopen ends the loss and resets the attempt budget for any later loss.
    lost_ = false;
    reopenAttempts_ = 0;
    return true;
}

bool Joystick::Poll(JoystickState& out)
{
    // Zeroing first means every false return hands back a neutral state.
    out = JoystickState{};
    if (!open_) {
        // A joystick that is closed but was never lost, such as one never opened or closed by its
        // owner, is not reopened.
        if (!lost_ || !TryReopen()) {
            return false;
        }
    }
    if (injected_) {
        if (!injectedPresent_) {
            Close();
            lost_ = true;
            return false;
        }
        out = injectedState_;
        return true;
    }
    SDL_JoystickUpdate();
    // The attached check follows SDL_JoystickUpdate, so it sees the refreshed device; setting
    // lost_ hands the following polls to TryReopen.
    if (!SDL_JoystickGetAttached(device_)) {
        Close();
        lost_ = true;
        return false;
    }
    if (axisCount_ > 0)
        out.x = ScaleJoystickAxis(SDL_JoystickGetAxis(device_, 0));
    if (axisCount_ > 1)
        out.y = ScaleJoystickAxis(SDL_JoystickGetAxis(device_, 1));
    if (axisCount_ > 2)
        out.rz = ScaleJoystickAxis(SDL_JoystickGetAxis(device_, 2));
    for (int b = 0; b < buttonCount_; ++b) {
        out.buttons[static_cast<size_t>(b)] = SDL_JoystickGetButton(device_, b) != 0;
    }
    return true;
}

void Joystick::UseInjectedDevice(int buttonCount)
{
    Close();
    injected_ = true;
    injectedPresent_ = true;
    // The count is kept within 0..kJoystickMaxButtons, the same cap the SDL path applies.
    injectedButtons_ = std::clamp(buttonCount, 0, kJoystickMaxButtons);
    injectedState_ = JoystickState{};
}

void Joystick::InjectAxes(int x, int y, int rz)
{
    injectedState_.x = std::clamp(x, -1000, 1000);
    injectedState_.y = std::clamp(y, -1000, 1000);
    injectedState_.rz = std::clamp(rz, -1000, 1000);
}

void Joystick::InjectButton(int button, bool down)
{
    // Buttons are numbered from 1, so button 1 is stored at index 0; numbers outside 1..count are
    // ignored.
    if (button >= 1 && button <= injectedButtons_) {
        injectedState_.buttons[static_cast<size_t>(button - 1)] = down;
    }
}

void Joystick::InjectLoss()
{
    // This only changes presence; the next Poll sees it, closes the device and marks it lost.
    injectedPresent_ = false;
}
void Joystick::InjectReturn()
{
    injectedPresent_ = true;
}

} // namespace platform

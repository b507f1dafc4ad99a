#include "engine/shell/ozmframepacer.h"

#include <chrono>
#include <thread>

ozmFramePacer::ozmFramePacer()
    : now([] {
          return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
      }),
      sleep([](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }),
      waitEvent([](int) {})
{
}

void ozmFramePacer::After(Frame frame)
{
    if (frame == Frame::Undrawn)
        waitEvent(kIdleWaitMs);
    const double t = now();
    if (frame != Frame::Drawn || !started_) {
        // The next frame's slot starts now.
        slotStart_ = t;
        started_ = true;
        return;
    }
    const double slotEnd = slotStart_ + kFrameSeconds;
    if (t < slotEnd) {
        sleep(slotEnd - t);
        slotStart_ = slotEnd;
    } else {
        // A frame that overran its slot starts the next one where it ended: lost time is not
        // made up with frames closer together than a slot.
        slotStart_ = t;
    }
}

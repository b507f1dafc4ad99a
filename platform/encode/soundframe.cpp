#include "platform/encode/soundframe.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace platform {

void SilenceSound(const SoundFrame& frame, int from, int count)
{
    if (!frame.planes || from < 0 || count <= 0 || from >= frame.samples)
        return;
    if (count > frame.samples - from)
        count = frame.samples - from;
    // The library takes the plane pointers as writable; it writes only the samples they point to.
    av_samples_set_silence(const_cast<uint8_t**>(frame.planes), from, count, frame.channels,
                           static_cast<AVSampleFormat>(frame.sampleFormat));
}

} // namespace platform

// A block of sound samples in one of the library's sample formats, as the song decoder hands
// them out (platform/media/songstream.h) and the video file writer takes them.
#pragma once

#include <cstdint>

namespace platform {

struct SoundFrame {
    uint8_t* const* planes = nullptr; // one plane, or one per channel for a planar format
    int samples = 0;                  // per channel
    int sampleFormat = 0;             // a libavutil sample format, as SongStream::SetOutput takes it
    int channels = 0;
};

// Sets `count` samples from `from` on to silence (clamped to the frame).
void SilenceSound(const SoundFrame& frame, int from, int count);

} // namespace platform

// AMR-NB speech encoding for 3GP exports, over libopencore-amrnb.
//
// The FFmpeg we build on has no AMR-NB encoder, so the export encodes the sound itself: each call
// turns 160 mono 16-bit samples at 8000 Hz (20 ms) into one AMR frame in storage form (a
// one-byte header with the mode, then the speech bits), which libavformat's 3GP muxer takes as
// one packet. The mode is 4.75 kbit/s, the lowest real AMR rate; discontinuous transmission is
// off, so every frame carries speech.
#pragma once

#include <cstdint>

namespace platform {

class AmrNbEncoder {
public:
    static constexpr int kSampleRate = 8000;
    static constexpr int kFrameSamples = 160;
    static constexpr int kBitRate = 4750;
    static constexpr int kMaxFrameBytes = 32; // the largest storage frame (12.2 kbit/s) is 32 bytes

    AmrNbEncoder() = default;
    ~AmrNbEncoder() { Close(); }
    AmrNbEncoder(const AmrNbEncoder&) = delete;
    AmrNbEncoder& operator=(const AmrNbEncoder&) = delete;

    bool Open();
    void Close();
    bool IsOpen() const { return state_ != nullptr; }

    // Encodes kFrameSamples samples into `out` (kMaxFrameBytes at least); returns the frame's
    // size in bytes, or -1 on failure.
    int Encode(const int16_t* samples, uint8_t* out);

private:
    void* state_ = nullptr;
};

} // namespace platform

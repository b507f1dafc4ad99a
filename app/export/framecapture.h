// The export's pictures taken from the device: a rectangle of the back buffer is scaled on the
// device to the video's size into a small render target; at the next read, when that frame's
// drawing is done, the target is copied into one of two system-memory textures without waiting,
// and the copy is taken a frame later still, when it is done too. Pictures come out in the order
// they were read, each once; the last ones are finished when they are taken.
//
// Main thread only; the device must outlive an open capture.
#pragma once

#include <cstdint>
#include <vector>

namespace gfx {
class Device;
class Surface;
class Texture;
} // namespace gfx

class FrameCapture {
public:
    FrameCapture() = default;
    ~FrameCapture() { Close(); }
    FrameCapture(const FrameCapture&) = delete;
    FrameCapture& operator=(const FrameCapture&) = delete;

    // Pictures of width x height from the device; false (nothing kept) when it cannot make them.
    bool Open(gfx::Device* device, int width, int height);
    // Frees the device's textures; pictures not taken are dropped.
    void Close();
    bool IsOpen() const { return device_ != nullptr; }

    // Starts reading the rectangle of the back buffer (top-left corner, size) back, scaled to the
    // picture's size. False when the device refuses, or when three pictures already wait.
    bool Read(int x, int y, int width, int height);
    // Pictures read and not yet taken.
    int Waiting() const { return static_cast<int>(read_ - taken_); }
    // Whether the oldest picture's copy was started a read ago, so that taking it waits for
    // nothing the device is still doing.
    bool OldestDone() const { return Waiting() > kSlots; }
    // The oldest picture as the video takes it: three bytes blue, green, red a pixel, rows
    // top-down as the device keeps them; valid until the next call. Null when none waits or the device
    // refuses.
    const uint8_t* TakeOldest();

private:
    static constexpr int kSlots = 2;
    // Starts copying the picture in the scaled target into its system-memory texture.
    bool CopyNewest();

    gfx::Device* device_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    gfx::Surface* back_ = nullptr;
    gfx::Texture* scaled_ = nullptr;
    gfx::Surface* scaledSurface_ = nullptr;
    gfx::Texture* memory_[kSlots] = {};
    gfx::Surface* memorySurface_[kSlots] = {};
    // Pictures read, copied out of the scaled target (picture n into texture n % kSlots), taken.
    int64_t read_ = 0;
    int64_t copied_ = 0;
    int64_t taken_ = 0;
    std::vector<uint8_t> picture_;
};

// The export's pictures taken from the device: a rectangle of the back buffer is scaled on the
// device to the video's size into a small render target and read back into system memory
// without waiting for the drawing; the picture is taken a frame later, when that drawing is done.
// Two system-memory textures take turns, so one frame's read-back goes on while the next is
// drawn. Pictures come out in the order they were read, each once.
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
    // picture's size. False when the device refuses, or when two pictures already wait.
    bool Read(int x, int y, int width, int height);
    // Pictures read and not yet taken.
    int Waiting() const { return waiting_; }
    // The oldest of them as the video takes it: three bytes blue, green, red a pixel, rows
    // bottom-up; valid until the next call. Null when none waits or the device refuses.
    const uint8_t* TakeOldest();

private:
    static constexpr int kSlots = 2;
    gfx::Device* device_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    gfx::Surface* back_ = nullptr;
    gfx::Texture* scaled_ = nullptr;
    gfx::Surface* scaledSurface_ = nullptr;
    gfx::Texture* memory_[kSlots] = {};
    gfx::Surface* memorySurface_[kSlots] = {};
    int oldest_ = 0; // the slot of the oldest picture waiting
    int waiting_ = 0;
    std::vector<uint8_t> picture_;
};

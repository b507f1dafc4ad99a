/*
 * Reads pictures back from the device in stages. Read scales a back-buffer rectangle into a render
 * target. The next Read, or TakeOldest, copies that target into system-memory texture n % kSlots.
 * TakeOldest then locks the oldest copy and repacks it into three-byte pixels. The counters read_,
 * copied_ and taken_ mark how far each picture has got.
 */
#include "app/export/framecapture.h"

#include "platform/gfx/gfxdevice.h"

namespace {

// Releases the resource and nulls the pointer, so Close can run on a capture that was built only
// in part, or that is already closed.
template <class T> void ReleaseOne(T*& resource)
{
    if (resource)
        resource->Release();
    resource = nullptr;
}

} // namespace

bool FrameCapture::Open(gfx::Device* device, int width, int height)
{
    // Opening again frees whatever an earlier open made.
    Close();
    if (!device || width <= 0 || height <= 0)
        return false;
    const auto w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    // The chain stops at its first failing call; anything already made is freed by the Close
    // below.
    bool made = device->GetBackBuffer(0, 0, gfx::D3DBACKBUFFER_TYPE_MONO, &back_) == gfx::S_OK &&
                device->CreateTexture(w, h, 1, gfx::D3DUSAGE_RENDERTARGET, gfx::D3DFMT_A8R8G8B8,
                                      gfx::D3DPOOL_DEFAULT, &scaled_) == gfx::S_OK &&
                scaled_->GetSurfaceLevel(0, &scaledSurface_) == gfx::S_OK;
    for (int i = 0; i < kSlots && made; ++i)
        made = device->CreateTexture(w, h, 1, 0, gfx::D3DFMT_A8R8G8B8, gfx::D3DPOOL_SYSTEMMEM, &memory_[i]) ==
                   gfx::S_OK &&
               memory_[i]->GetSurfaceLevel(0, &memorySurface_[i]) == gfx::S_OK;
    if (!made) {
        Close();
        return false;
    }
    device_ = device;
    width_ = width;
    height_ = height;
    // Three bytes a pixel and no row padding: 320 x 240 gives 230400 bytes.
    picture_.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    return true;
}

void FrameCapture::Close()
{
    for (int i = 0; i < kSlots; ++i) {
        ReleaseOne(memorySurface_[i]);
        ReleaseOne(memory_[i]);
    }
    ReleaseOne(scaledSurface_);
    ReleaseOne(scaled_);
    ReleaseOne(back_);
    device_ = nullptr;
    read_ = copied_ = taken_ = 0;
}

bool FrameCapture::CopyNewest()
{
    // Every picture read has already been copied, so the target holds nothing new.
    if (copied_ == read_)
        return true;
    const int slot = static_cast<int>(copied_ % kSlots);
    if (device_->GetRenderTargetData(scaledSurface_, memorySurface_[slot]) != gfx::S_OK)
        return false;
    // Jumps to read_, since Read always copies out the previous picture before it scales a new one
    // into the target.
    copied_ = read_;
    return true;
}

bool FrameCapture::Read(int x, int y, int width, int height)
{
    // The last picture's texture must be free for the picture now in the target.
    if (!device_ || Waiting() > kSlots || !CopyNewest())
        return false;
    const gfx::RECT region{x, y, x + width, y + height};
    if (device_->StretchRect(back_, &region, scaledSurface_, nullptr, gfx::D3DTEXF_LINEAR) != gfx::S_OK)
        return false;
    // Counts the picture now sitting in the target, not yet copied out.
    ++read_;
    return true;
}

const uint8_t* FrameCapture::TakeOldest()
{
    if (!device_ || Waiting() == 0)
        return nullptr;
    // The newest picture may still sit in the target (at the end of an export).
    if (copied_ == taken_ && !CopyNewest())
        return nullptr;
    gfx::Texture* memory = memory_[taken_ % kSlots];
    // Advanced before the lock, so a refused lock drops this picture and the next call moves on to
    // the next one.
    ++taken_;
    gfx::D3DLOCKED_RECT locked;
    if (memory->LockRect(0, &locked, nullptr, gfx::D3DLOCK_READONLY) != gfx::S_OK)
        return nullptr;
    // The device's pixels are four bytes blue, green, red, alpha; the video's three. Both keep
    // the top row first.
    const size_t rowBytes = static_cast<size_t>(width_) * 3;
    for (int row = 0; row < height_; ++row) {
        // Rows are addressed by the locked pitch, which can be wider than width x 4 bytes.
        const auto* in = static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(row) * locked.Pitch;
        uint8_t* out = picture_.data() + static_cast<size_t>(row) * rowBytes;
        for (int x = 0; x < width_; ++x, in += 4, out += 3) {
            // The alpha byte is dropped, and the other bytes keep the device's order: blue, green,
            // red.
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
    memory->UnlockRect(0);
    return picture_.data();
}

/*
 * Wraps one opencore-amrnb encoder state. Open replaces any earlier state, and Encode packs one
 * frame at mode MR475, returning -1 without a state or when the size is outside 1..kMaxFrameBytes.
 */
#include "platform/encode/amrnbencoder.h"

#include <opencore-amrnb/interf_enc.h>

namespace platform {

bool AmrNbEncoder::Open()
{
    Close();
    state_ = Encoder_Interface_init(0);
    return state_ != nullptr;
}

void AmrNbEncoder::Close()
{
    if (state_)
        Encoder_Interface_exit(state_);
    state_ = nullptr;
}

int AmrNbEncoder::Encode(const int16_t* samples, uint8_t* out)
{
    if (!state_)
        return -1;
    int size = Encoder_Interface_Encode(state_, MR475, samples, out, 0);
    return (size > 0 && size <= kMaxFrameBytes) ? size : -1;
}

} // namespace platform

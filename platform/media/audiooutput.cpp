/*
 * Implements the SDL device output and the clock-driven outputs. SdlAudioOutput::Open starts the
 * audio subsystem and opens a device whose callback pulls 16-bit stereo frames from the attached
 * mixer. It also records the rate and buffer size the device granted; the destructor closes the
 * device and releases the subsystem. ClockOutputBase turns elapsed nanoseconds into whole mixer
 * frames, and WallClockOutput feeds it steady-clock time between Update calls.
 */
#include "platform/media/audiooutput.h"

#include <SDL.h>

namespace platform {

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput());
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // About 23 ms: small enough that the heard position trails little, large enough for
    // a busy machine.
    want.samples = 1024;
    want.callback = &SdlAudioOutput::Callback;
    // The static Callback reaches the object through userdata; the heap object's address stays the
    // same when the unique_ptr is returned.
    want.userdata = out.get();
    SDL_AudioSpec have{};
    // Only the frequency and buffer size may differ from what was asked; format and channels stay
    // as requested, which Callback's frame arithmetic relies on.
    out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                       SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (out->device_ == 0) {
        error = SDL_GetError();
        // Quitting the subsystem balances the successful init above.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    out->rate_ = have.freq;
    out->bufferFrames_ = have.samples;
    return out;
}

SdlAudioOutput::~SdlAudioOutput()
{
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioOutput::Attach(SongMixer* mixer)
{
    // The lock keeps the callback from reading mixer_ while it changes, and the device is unpaused
    // only after a mixer is set.
    SDL_LockAudioDevice(device_);
    mixer_ = mixer;
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioOutput::Callback(void* self, uint8_t* stream, int bytes)
{
    auto* out = static_cast<SdlAudioOutput*>(self);
    // Each frame is 4 bytes (two 16-bit channels); for example, 4096 bytes give 1024 frames.
    int frames = bytes / static_cast<int>(2 * sizeof(int16_t));
    if (out->mixer_)
        out->mixer_->Mix(reinterpret_cast<int16_t*>(stream), frames);
    else
        SDL_memset(stream, 0, static_cast<size_t>(bytes));
}

void ClockOutputBase::AdvanceNanoseconds(int64_t ns)
{
    if (ns <= 0 || !mixer_)
        return;
    totalNs_ += ns;
    // Whole frames due since the start; the fraction carries over to the next call.
    int64_t due = totalNs_ / 1000 * rate_ / 1000000;
    // Example at 44100 Hz: totalNs_ of 10,000,000 gives 10000 µs × 44100 / 1,000,000 = 441 frames.
    // Converting to microseconds first keeps the product small.
    if (due > framesGiven_) {
        mixer_->Advance(due - framesGiven_);
        framesGiven_ = due;
    }
}

WallClockOutput::WallClockOutput(int rate) : ClockOutputBase(rate), last_(std::chrono::steady_clock::now()) {}

void WallClockOutput::Update()
{
    auto now = std::chrono::steady_clock::now();
    // Time is measured from the previous Update, or from construction on the first call.
    AdvanceNanoseconds(std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_).count());
    last_ = now;
}

} // namespace platform

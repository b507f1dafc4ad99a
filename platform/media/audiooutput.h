// Where the mixer's songs go: an audio device, or a clock that keeps them moving silently.
//
// An AudioOutput pulls frames from one SongMixer at its own rate. SdlAudioOutput plays
// through one SDL audio device whose thread calls SongMixer::Mix. WallClockOutput stands in
// when no device opens: before every question about a position the media service calls
// Update, which moves the songs on by the real time that has passed. ManualClockOutput is
// moved on only by its owner (tests), so positions are exact.
#pragma once

#include "platform/media/songmixer.h"

#include <chrono>
#include <memory>
#include <string>

namespace platform {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual int Rate() const = 0;
    // Starts pulling from the mixer (which lives as long as the output).
    virtual void Attach(SongMixer* mixer) = 0;
    // Brings the songs up to date before a position is asked for.
    virtual void Update() {}
};

class SdlAudioOutput : public AudioOutput {
public:
    // Opens the default device (44.1 kHz stereo asked, any rate taken); null with a reason
    // in error when no device can be opened.
    static std::unique_ptr<SdlAudioOutput> Open(std::string& error);
    ~SdlAudioOutput() override;

    int Rate() const override { return rate_; }
    void Attach(SongMixer* mixer) override;
    // Frames per device buffer.
    int BufferFrames() const { return bufferFrames_; }

private:
    SdlAudioOutput() = default;
    static void Callback(void* self, uint8_t* stream, int bytes);

    uint32_t device_ = 0;
    int rate_ = 0;
    int bufferFrames_ = 0;
    SongMixer* mixer_ = nullptr;
};

// Advances by frames carried over in whole numbers, so no time is lost to rounding.
class ClockOutputBase : public AudioOutput {
public:
    explicit ClockOutputBase(int rate) : rate_(rate) {}
    int Rate() const override { return rate_; }
    void Attach(SongMixer* mixer) override { mixer_ = mixer; }

protected:
    void AdvanceNanoseconds(int64_t ns);

private:
    int rate_;
    SongMixer* mixer_ = nullptr;
    int64_t totalNs_ = 0;
    int64_t framesGiven_ = 0;
};

class WallClockOutput : public ClockOutputBase {
public:
    explicit WallClockOutput(int rate = 44100);
    void Update() override;

private:
    std::chrono::steady_clock::time_point last_;
};

class ManualClockOutput : public ClockOutputBase {
public:
    explicit ManualClockOutput(int rate = 44100) : ClockOutputBase(rate) {}
    void AdvanceMilliseconds(int64_t ms) { AdvanceNanoseconds(ms * 1000000); }
};

} // namespace platform

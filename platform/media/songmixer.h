// The songs in memory and the place each one has reached.
//
// A SongMixer holds decoded songs (interleaved 16-bit stereo at the output rate) with a
// cursor each: the next sample frame to hand out. The audio output pulls frames with Mix
// (a real device, from its own thread) or Advance (a clock without sound); only playing songs
// move. A song that reaches its end stops there.
//
// Position is what the listener hears, not what was handed out: after a Mix the device still
// holds the frames it was given, so the heard place trails the cursor by the unheard part of
// the last buffer, estimated from the time since that Mix. While a song plays, its reported
// position never goes backwards. Stopping keeps the heard place (the unheard rest of the
// buffer will be given out again on play); seeking moves the cursor and stops.
//
// All members lock one mutex; the device thread only ever calls Mix.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace platform {

class SongMixer {
public:
    explicit SongMixer(int rate) : rate_(rate) {}

    int Rate() const { return rate_; }

    int Add(std::vector<int16_t> stereo);
    void Remove(int id);

    void Play(int id);
    void Stop(int id);
    void Seek(int id, int64_t frame);

    int64_t Frames(int id);
    int64_t Position(int id);
    // Frames handed out so far (ahead of Position by what the device still holds).
    int64_t Cursor(int id);
    bool Playing(int id);

    // Device side: sums the playing songs into out (frames x 2 samples) and moves them on.
    void Mix(int16_t* out, int frames);
    // Clock side: moves the playing songs on without sound.
    void Advance(int64_t frames);

private:
    using Clock = std::chrono::steady_clock;
    struct Song {
        std::vector<int16_t> samples;
        int64_t frames = 0;
        int64_t cursor = 0;
        int64_t lastMixed = 0; // frames handed out by the latest Mix (still being heard)
        int64_t floor = 0;     // position never reported below this while playing
        bool playing = false;
    };

    int64_t HeardLocked(Song& s) const;

    int rate_;
    std::mutex mutex_;
    std::map<int, Song> songs_;
    int nextId_ = 1;
    Clock::time_point lastMix_{};
};

} // namespace platform

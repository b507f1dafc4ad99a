/*
 * Holds decoded songs as interleaved stereo sample arrays under integer ids and mixes the playing
 * ones into one output buffer. The control side calls Add, Play, Stop, Seek and the queries, while
 * Mix or Advance move each playing song's cursor; one mutex guards the table and the cursors. The
 * cursor counts frames handed out. The reported position subtracts what the device is taken to
 * still hold, and a per-song floor keeps it from going backwards.
 */
#include "platform/media/songmixer.h"

#include <algorithm>
#include <cstring>

namespace platform {

// Each Add takes the next counter value, so a removed id stays unknown, and later calls on it do
// nothing or return zero.
int SongMixer::Add(std::vector<int16_t> stereo)
{
    std::lock_guard lock(mutex_);
    Song s;
    s.frames = static_cast<int64_t>(stereo.size() / 2);
    s.samples = std::move(stereo);
    int id = nextId_++;
    songs_.emplace(id, std::move(s));
    return id;
}

void SongMixer::Remove(int id)
{
    std::vector<int16_t> freed;
    {
        std::lock_guard lock(mutex_);
        auto it = songs_.find(id);
        if (it == songs_.end())
            return;
        freed = std::move(it->second.samples);
        songs_.erase(it);
    }
    // The samples are freed here, outside the lock the device thread waits on.
}

// Counts the last mix's frames only as far as the wall time since that mix covers them at rate_
// frames per second. Example at 48000: cursor 5000 after mixing 1024, and 10 ms later played is
// 480, so heard is 5000 - 1024 + 480 = 4456. After 30 ms it caps at 5000. Each answer raises the
// floor.
int64_t SongMixer::HeardLocked(Song& s) const
{
    if (!s.playing)
        return s.cursor;
    int64_t heard = s.cursor;
    if (s.lastMixed > 0) {
        auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - lastMix_).count();
        int64_t played = elapsed * rate_ / 1000000000;
        heard = s.cursor - s.lastMixed + std::min(played, s.lastMixed);
    }
    heard = std::max(heard, s.floor);
    s.floor = heard;
    return heard;
}

void SongMixer::Play(int id)
{
    std::lock_guard lock(mutex_);
    auto it = songs_.find(id);
    if (it == songs_.end())
        return;
    Song& s = it->second;
    if (s.playing || s.cursor >= s.frames)
        return;
    s.playing = true;
    s.lastMixed = 0;
    // The floor restarts at the cursor, so after a seek backwards the old, higher floor does not
    // hold the position up.
    s.floor = s.cursor;
}

void SongMixer::Stop(int id)
{
    std::lock_guard lock(mutex_);
    auto it = songs_.find(id);
    if (it == songs_.end() || !it->second.playing)
        return;
    Song& s = it->second;
    s.cursor = HeardLocked(s);
    s.playing = false;
    s.lastMixed = 0;
}

void SongMixer::Seek(int id, int64_t frame)
{
    std::lock_guard lock(mutex_);
    auto it = songs_.find(id);
    if (it == songs_.end())
        return;
    Song& s = it->second;
    s.playing = false;
    s.lastMixed = 0;
    s.cursor = std::clamp<int64_t>(frame, 0, s.frames);
}

int64_t SongMixer::Frames(int id)
{
    std::lock_guard lock(mutex_);
    auto it = songs_.find(id);
    return it == songs_.end() ? 0 : it->second.frames;
}

int64_t SongMixer::Position(int id)
{
    std::lock_guard lock(mutex_);
    auto it = songs_.find(id);
    return it == songs_.end() ? 0 : HeardLocked(it->second);
}

int64_t SongMixer::Cursor(int id)
{
    std::lock_guard lock(mutex_);
    auto it = songs_.find(id);
    return it == songs_.end() ? 0 : it->second.cursor;
}

bool SongMixer::Playing(int id)
{
    std::lock_guard lock(mutex_);
    auto it = songs_.find(id);
    return it != songs_.end() && it->second.playing;
}

void SongMixer::Mix(int16_t* out, int frames)
{
    std::memset(out, 0, static_cast<size_t>(frames) * 2 * sizeof(int16_t));
    std::lock_guard lock(mutex_);
    for (auto& [id, s] : songs_) {
        s.lastMixed = 0;
        if (!s.playing)
            continue;
        // A song near its end mixes only its remaining frames. Each summed sample is clamped, so
        // loud songs together saturate instead of wrapping.
        int64_t n = std::min<int64_t>(frames, s.frames - s.cursor);
        const int16_t* src = s.samples.data() + s.cursor * 2;
        for (int64_t i = 0; i < n * 2; ++i)
            out[i] = static_cast<int16_t>(std::clamp(out[i] + src[i], -32768, 32767));
        s.cursor += n;
        s.lastMixed = n;
        if (s.cursor >= s.frames) {
            // The song has run out: it stops at its end and reports its full length.
            s.playing = false;
            s.lastMixed = 0;
        }
    }
    lastMix_ = Clock::now();
}

void SongMixer::Advance(int64_t frames)
{
    std::lock_guard lock(mutex_);
    for (auto& [id, s] : songs_) {
        s.lastMixed = 0;
        if (!s.playing)
            continue;
        s.cursor = std::min(s.frames, s.cursor + frames);
        if (s.cursor >= s.frames)
            s.playing = false;
    }
}

} // namespace platform

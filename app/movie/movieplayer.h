// The movie player: plays a movie file into an engine texture.
//
// Build opens the movie's decode chain (platform/movie), makes the texture renderer, offers it
// the chain's media type and starts playing; any failure releases what was made and returns
// false, and the program goes on. While the movie runs, Loop (once a frame) decodes the pictures
// that are due by the program's clock and copies them into the renderer's texture; after the
// last picture the movie starts again from the first. Pause holds the picture shown, Stop stops;
// neither can be undone except by building again. Release closes the chain; the renderer and its
// texture (with the last picture shown) stay until the next Build or the player's end. Stop,
// Pause and Release may be called in any state, any number of times.
//
// Pictures are shown by their time stamps against the program's clock: the clock given at
// construction, or else the engine's frame timer (the system clock when there is no engine).
//
// Threading: none of its own. Decoding runs inside Loop on the caller's thread, the main thread
// that draws the texture, so the texture is only ever touched there.
//
// Sound: the movie's sound is never played. Mute answers as a volume control would: true with
// nothing built (nothing to silence) or for a movie with sound (it is silent), false for a
// movie without sound (there is no volume to turn down).
#pragma once

#include "app/movie/texturerenderer.h"
#include "platform/movie/moviedecoder.h"

#include <cstdint>
#include <memory>

class ozmTexture;
namespace platform {
class Clock;
}

class MoviePlayer {
public:
    enum State : int32_t { kStopped = 0, kPaused = 1, kRunning = 2 };

    // The clock must outlive the player; null reads the engine's frame timer.
    explicit MoviePlayer(platform::Clock* clock = nullptr);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    bool Build(const char* fileName);
    bool Stop();
    bool Pause();
    bool Mute();
    void Loop();
    void Release();

    int32_t GetState() const { return state_; }
    // The texture the movie plays into, or null before a successful Build.
    ozmTexture* GetTexture() const;

private:
    uint32_t Now() const;
    // Decodes up to the picture due at position (ms from the movie's start); false at the end.
    bool ShowDue(int64_t position);

    platform::Clock* clock_;
    std::unique_ptr<TextureRenderer> renderer_;
    std::unique_ptr<platform::MovieDecoder> chain_;
    int32_t state_ = kStopped;
    uint32_t origin_ = 0; // clock reading at the movie's start
    platform::MovieSample pending_;
    bool hasPending_ = false; // pending_ is decoded but not yet due
    int64_t endMs_ = 0;       // end of the latest picture read (the movie's length once read through)
    bool exhausted_ = false;  // the movie gave no picture even from its start
};

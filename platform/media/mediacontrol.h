// The media control service: songs opened under aliases and driven by command strings.
//
// A command string (mediacommand.h) names an alias; "open" decodes the whole file into
// memory (songdecoder.h) and registers it under the alias; the others play, pause, stop,
// seek, close it or answer its length and position in milliseconds. Semantics follow the
// classic media-control conventions: play continues from where the song stands; pause and
// stop keep the place (stop does not rewind); seek moves the place and stops playback; a
// song that has run out stands at its end and reports its full length; the position hides
// the device's buffer and never goes backwards while playing.
//
// All songs play through one AudioOutput, opened at the first "open": an SDL audio device,
// or, when none opens, a wall clock that keeps the songs' time running silently. Tests hand
// in a ManualClockOutput. One MediaControl serves the process (DefaultMediaControl); it is
// used from the program's main thread only (the device thread touches only the mixer).
#pragma once

#include "platform/media/audiooutput.h"
#include "platform/media/songmixer.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace platform {

// Result codes of SendString (0 is success).
enum MediaResult : int {
    kMediaOk = 0,
    kMediaBadCommand = 1,    // not a command of the language
    kMediaUnknownAlias = 2,  // no song is open under that alias
    kMediaAliasInUse = 3,    // open under an alias that is taken
    kMediaCannotOpen = 4,    // the file is missing or holds no song
    kMediaReplyTooSmall = 5, // the answer does not fit the reply buffer
};

// Anything that takes media command strings (the service, or a test's recorder around it).
class MediaCommandTarget {
public:
    virtual ~MediaCommandTarget() = default;
    // Runs one command; a reply buffer receives the answer of "status" commands.
    virtual int SendString(const char* command, char* reply, size_t replySize) = 0;
};

class MediaControl : public MediaCommandTarget {
public:
    // With no output, the first open tries the audio device, then falls back to the clock.
    explicit MediaControl(std::unique_ptr<AudioOutput> output = nullptr);
    ~MediaControl() override;

    int SendString(const char* command, char* reply, size_t replySize) override;

    // The output in use (none before the first open).
    AudioOutput* Output() const { return output_.get(); }
    // Samples of a song handed to the output so far (for measuring the position's error).
    int64_t HandedOutFrames(const std::string& alias);

private:
    struct Song {
        int mixerId = 0;
        int64_t frames = 0;
    };

    void EnsureOutput();
    int64_t ToMilliseconds(int64_t frames) const;
    static int Reply(char* reply, size_t size, int64_t value);

    std::unique_ptr<AudioOutput> output_;
    std::unique_ptr<SongMixer> mixer_;
    std::map<std::string, Song> songs_;
};

// The process's service.
MediaControl& DefaultMediaControl();

} // namespace platform

/*
 * Runs parsed media commands against songs held by a SongMixer that feeds an AudioOutput. Each
 * song is decoded whole at open into two-sample frames at the mixer's rate, and tracked by alias
 * with its frame count and mixer id. Lengths and positions are converted from frames to
 * milliseconds with the mixer's rate. The output and mixer are created together, either in the
 * constructor or on the first open, where a WallClockOutput takes over if no device opens.
 * SendString updates the output before handling each command.
 */
#include "platform/media/mediacontrol.h"

#include "platform/media/mediacommand.h"
#include "platform/media/songdecoder.h"
#include "platform/system/diagnostics.h"

#include <algorithm>
#include <cstdio>

namespace platform {

MediaControl::MediaControl(std::unique_ptr<AudioOutput> output) : output_(std::move(output))
{
    if (output_) {
        // The mixer runs at the output's rate, so decoded songs match what the output pulls.
        mixer_ = std::make_unique<SongMixer>(output_->Rate());
        output_->Attach(mixer_.get());
    }
}

MediaControl::~MediaControl()
{
    // The device thread reads the mixer: stop it first.
    output_.reset();
    mixer_.reset();
}

void MediaControl::EnsureOutput()
{
    // Once created, the output and its mixer are kept; later opens reuse them.
    if (output_)
        return;
    std::string error;
    output_ = SdlAudioOutput::Open(error);
    if (!output_) {
        std::string text = "media: no audio device (" + error + "); songs keep time silently\n";
        DebugOutput(text.c_str());
        output_ = std::make_unique<WallClockOutput>();
    }
    mixer_ = std::make_unique<SongMixer>(output_->Rate());
    output_->Attach(mixer_.get());
}

int64_t MediaControl::ToMilliseconds(int64_t frames) const
{
    // Truncating division: for example, 44100 frames at 44100 Hz give 1000 ms and 44099 give 999.
    return frames * 1000 / mixer_->Rate();
}

int MediaControl::Reply(char* reply, size_t size, int64_t value)
{
    if (!reply || size == 0)
        return kMediaReplyTooSmall;
    // snprintf returns the length it needed, so n >= size means the number did not fit; the reply
    // is then emptied rather than left partial. For example, 12345 needs 6 bytes.
    int n = std::snprintf(reply, size, "%lld", static_cast<long long>(value));
    if (n < 0 || static_cast<size_t>(n) >= size) {
        reply[0] = '\0';
        return kMediaReplyTooSmall;
    }
    return kMediaOk;
}

int64_t MediaControl::HandedOutFrames(const std::string& alias)
{
    auto it = songs_.find(alias);
    // Returns 0 for an unknown alias or when no mixer exists; otherwise, returns the mixer's
    // cursor for that song.
    return it == songs_.end() || !mixer_ ? 0 : mixer_->Cursor(it->second.mixerId);
}

int MediaControl::SendString(const char* text, char* reply, size_t replySize)
{
    // Emptying the reply first means every error return leaves an empty string.
    if (reply && replySize > 0)
        reply[0] = '\0';
    MediaCommand cmd;
    if (!ParseMediaCommand(text, cmd))
        return kMediaBadCommand;
    if (output_)
        output_->Update();

    if (cmd.verb == MediaVerb::Open) {
        // A duplicate alias is rejected before any decoding.
        if (songs_.count(cmd.alias))
            return kMediaAliasInUse;
        EnsureOutput();
        std::vector<int16_t> pcm;
        std::string error;
        if (!DecodeSong(cmd.file, mixer_->Rate(), pcm, error)) {
            DebugOutput(("media: " + error + "\n").c_str());
            return kMediaCannotOpen;
        }
        Song song;
        // Each frame holds two int16 samples.
        song.frames = static_cast<int64_t>(pcm.size() / 2);
        song.mixerId = mixer_->Add(std::move(pcm));
        songs_[cmd.alias] = song;
        return kMediaOk;
    }

    auto it = songs_.find(cmd.alias);
    if (it == songs_.end())
        return kMediaUnknownAlias;
    const Song& song = it->second;
    switch (cmd.verb) {
    case MediaVerb::SetTimeFormat:
        // Milliseconds is the only time format the parser accepts, so there is nothing to change.
        return kMediaOk;
    case MediaVerb::StatusLength:
        return Reply(reply, replySize, ToMilliseconds(song.frames));
    case MediaVerb::StatusPosition:
        return Reply(reply, replySize, ToMilliseconds(mixer_->Position(song.mixerId)));
    case MediaVerb::Play:
        mixer_->Play(song.mixerId);
        return kMediaOk;
    case MediaVerb::Pause:
    // Pause and stop both call the mixer's Stop.
    case MediaVerb::Stop:
        mixer_->Stop(song.mixerId);
        return kMediaOk;
    case MediaVerb::Seek: {
        // Any time past the end is the end (and keeps the product below in range).
        int64_t ms = std::min(cmd.milliseconds, ToMilliseconds(song.frames) + 1);
        // Example at 44100 Hz: seeking to 1500 ms gives frame 66150, while a target past the end
        // of a 1000 ms song is cut to 1001 ms before the multiplication.
        int64_t frame = cmd.target == SeekTarget::Start ? 0
                        : cmd.target == SeekTarget::End ? song.frames
                                                        : ms * mixer_->Rate() / 1000;
        mixer_->Seek(song.mixerId, frame);
        return kMediaOk;
    }
    case MediaVerb::Close:
        // The mixer entry goes first because song refers into the map entry that erase destroys.
        mixer_->Remove(song.mixerId);
        songs_.erase(it);
        return kMediaOk;
    case MediaVerb::Open:
        break;
    }
    // Reached only for Open, which is handled above.
    return kMediaBadCommand;
}

MediaControl& DefaultMediaControl()
{
    // A function-local static, built on the first call and shared by every later call.
    static MediaControl control;
    return control;
}

} // namespace platform

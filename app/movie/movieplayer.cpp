#include "app/movie/movieplayer.h"

#include "engine/core/ozmenginecore.h"
#include "platform/system/clock.h"

#include <algorithm>
#include <string>

namespace {

// A picture later than this (the program stalled) moves the movie's start instead of racing
// through every picture it missed.
constexpr int64_t kLongestLateMs = 1000;

} // namespace

MoviePlayer::MoviePlayer(platform::Clock* clock) : clock_(clock) {}

MoviePlayer::~MoviePlayer()
{
    Release();
}

ozmTexture* MoviePlayer::GetTexture() const
{
    return renderer_ ? renderer_->GetTexture() : nullptr;
}

uint32_t MoviePlayer::Now() const
{
    if (clock_)
        return clock_->Milliseconds();
    return gEngine ? gEngine->GetTimer().GetTime() : platform::GetSystemClock().Milliseconds();
}

bool MoviePlayer::Build(const char* fileName)
{
    // A player builds one movie at a time: whatever an earlier Build made goes first.
    Release();
    renderer_.reset();
    if (!fileName)
        return false;
    auto renderer = std::make_unique<TextureRenderer>();
    auto chain = std::make_unique<platform::MovieDecoder>();
    std::string error;
    if (!chain->OpenFile(fileName, error))
        return false;
    // The renderer takes the chain's pictures only as 24-bit RGB video of a known size.
    const platform::MovieMediaType& type = chain->GetMediaType();
    if (renderer->CheckMediaType(type) != kMovieOk || renderer->SetMediaType(type) != kMovieOk)
        return false;
    renderer_ = std::move(renderer);
    chain_ = std::move(chain);
    hasPending_ = false;
    endMs_ = 0;
    exhausted_ = false;
    state_ = kRunning;
    origin_ = Now();
    return true;
}

bool MoviePlayer::Stop()
{
    if (chain_ && state_ != kStopped)
        state_ = kStopped;
    return true;
}

bool MoviePlayer::Pause()
{
    if (state_ == kRunning)
        state_ = kPaused;
    return true;
}

bool MoviePlayer::Mute()
{
    return !chain_ || chain_->HasAudio();
}

void MoviePlayer::Loop()
{
    if (!chain_ || state_ != kRunning || exhausted_)
        return;
    // The start may lie ahead of the clock just after the movie started again.
    if (ShowDue(static_cast<int32_t>(Now() - origin_)))
        return;
    // The movie has ended: it starts again from its first picture, which is due where the last
    // one ends. Once a frame, so a movie shorter than the frame cannot hold the program here.
    const int64_t length = endMs_;
    if (!chain_->Rewind()) {
        exhausted_ = true;
        return;
    }
    origin_ += static_cast<uint32_t>(length);
    hasPending_ = false;
    endMs_ = 0;
    const int64_t position = static_cast<int32_t>(Now() - origin_);
    if (!ShowDue(position) && endMs_ == 0)
        exhausted_ = true; // not even the first picture decodes
}

bool MoviePlayer::ShowDue(int64_t position)
{
    for (;;) {
        if (!hasPending_) {
            if (chain_->ReadFrame(pending_) != platform::MovieRead::Frame)
                return false;
            hasPending_ = true;
            endMs_ = std::max(endMs_, pending_.timeMs + pending_.durationMs);
        }
        if (pending_.timeMs > position)
            return true;
        if (position - pending_.timeMs > kLongestLateMs) {
            origin_ += static_cast<uint32_t>(position - pending_.timeMs);
            position = pending_.timeMs;
        }
        hasPending_ = false;
        renderer_->DoRenderSample(pending_);
    }
}

void MoviePlayer::Release()
{
    Stop();
    chain_.reset();
    hasPending_ = false;
    state_ = kStopped;
}

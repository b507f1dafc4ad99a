#include "app/project/transport.h"

#include "app/project/selecttrack.h"

Transport::Mode Transport::GetMode() const
{
    if (exporting_)
        return Mode::Exporting;
    if (recording_)
        return Mode::Recording;
    return running_ ? Mode::Playing : Mode::Stopped;
}

void Transport::Play()
{
    running_ = true;
    if (listener_)
        listener_->OnPlaybackStarted();
}

void Transport::Stop()
{
    running_ = false;
    if (listener_)
        listener_->OnPlaybackStopped();
}

void Transport::Reset()
{
    if (listener_)
        listener_->OnPlaybackReset();
}

void Transport::StartExport(double seconds)
{
    exporting_ = true;
    SetExportTime(seconds);
}

void Transport::SetExportTime(double seconds)
{
    // The scene is posed at a single-precision time: the clock keeps the one it is posed at.
    seconds_ = static_cast<float>(seconds);
}

float Transport::Advance(float delta)
{
    if (exporting_)
        return static_cast<float>(seconds_);
    // The step is taken in hundredths of single precision, the readout's unit, as the clock has
    // always been kept, so that the poses and the readout stay those of every earlier version.
    float hundredths = Hundredths();
    hundredths += delta * 100.0f;
    seconds_ = static_cast<double>(hundredths) / 100.0;
    return hundredths * 0.01f;
}

float Transport::FractionOf(float songLength) const
{
    if (songLength == 0.0f)
        return 0.0f;
    const float fraction = static_cast<float>(seconds_) / songLength;
    return fraction > 1.0f ? 1.0f : fraction;
}

int32_t Transport::TrackTime(float fraction)
{
    return static_cast<int32_t>(fraction * 1000000.0f);
}

int32_t Transport::SceneAt(const SelectTrack& scenes, int32_t t, int32_t shown, int32_t sceneCount) const
{
    if (!followSceneTrack)
        return shown;
    const int32_t k = scenes.FindAtOrBefore(t);
    if (k < 0)
        return -1;
    const int32_t scene = scenes.Pair(k).value;
    return scene < 0 || scene >= sceneCount ? shown : scene;
}

std::optional<int32_t> Transport::CameraAt(const SelectTrack& cameras, int32_t t)
{
    const int32_t k = cameras.FindAtOrBefore(t);
    if (k < 0)
        return std::nullopt;
    return cameras.Pair(k).value;
}

void Transport::RemoveListener(PlaybackListener* listener)
{
    if (listener_ == listener)
        listener_ = nullptr;
}

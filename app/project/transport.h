// The project's transport: the playback clock, what playback is doing with it, and who hears of it.
//
// The clock counts seconds of the song. While the song drives it, each frame sets it from the
// player's position (or, when the player has none, moves it on by the frame time); during an
// export the export sets it to the time of each video frame. The mode says what playback does:
// stopped, playing, recording a take (from the record command until the recording screen ends
// it, whether or not the song still runs) or exporting (the export's clock in place of the song).
//
// The transport also answers which scene and which camera are in effect at a song position,
// from the project's scene track and a scene's camera track, and holds the two rules of the
// screen in front: whether the scene track picks the scene (and switches are recorded on it),
// and whether the user may switch scenes.
//
// One transport per project, owned by VideoProject. It tells one listener, the screen in front
// (registered by the screen when it is entered, removed when it is left), that playback started,
// stopped or was reset, that another scene became current, that the song file is missing or
// holds no sound, and which files of the data tree or of the take could not be read.
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class SelectTrack;
class VideoScene;

class PlaybackListener {
public:
    virtual void OnPlaybackStarted() {}
    virtual void OnPlaybackStopped() {}
    virtual void OnPlaybackReset() {}
    // The scene became the current one (its camera paths are the ones to show).
    virtual void OnSceneChanged(VideoScene&) {}
    // The song could not be found; files names what was looked for.
    virtual void OnSongMissing(const std::string&) {}
    // A file the project needs is not there, or is there but cannot be read (the take goes on
    // without it).
    virtual void OnFileMissing(const std::string&) {}
    virtual void OnFileUnreadable(const std::string&) {}
    // The song opened but holds no sound: the take plays in silence.
    virtual void OnSongWithoutSound(const std::string&) {}

protected:
    ~PlaybackListener() = default;
};

class Transport {
public:
    enum class Mode { Stopped, Playing, Recording, Exporting };

    Mode GetMode() const;
    bool Recording() const { return recording_; }
    // Whether the song's position drives the clock (always but during an export).
    bool SongDriven() const { return !exporting_; }

    // Playback started, stopped or went back to the start of the take; the listener hears of it.
    void Play();
    void Stop();
    void Reset();
    void StartRecording() { recording_ = true; }
    void EndRecording() { recording_ = false; }
    // The export's clock takes over from the song at the given time, and gives it back.
    void StartExport(double seconds);
    void EndExport() { exporting_ = false; }
    // The time of the video frame the export makes next.
    void SetExportTime(double seconds);

    double Seconds() const { return seconds_; }
    // The clock as the readout shows it.
    float Hundredths() const { return static_cast<float>(seconds_ * 100.0); }
    void Seek(double seconds) { seconds_ = seconds; }
    // The player's position, in seconds.
    void FollowSong(float seconds) { seconds_ = seconds; }
    // One frame of delta seconds without a position from the player (none during an export,
    // whose clock is set for each frame); returns the time to pose the scene at.
    float Advance(float delta);
    // The clock as a fraction of a song of that many seconds: at most 1, 0 for a length of 0.
    float FractionOf(float songLength) const;

    // A song fraction as a time of the selection tracks (millionths of the song).
    static int32_t TrackTime(float fraction);
    // The scene the scene track puts in effect at t: -1 before its first pair; the shown scene
    // when the pair names none of the sceneCount scenes (a take file may name any), and
    // whenever the track does not pick the scene.
    int32_t SceneAt(const SelectTrack& scenes, int32_t t, int32_t shown, int32_t sceneCount) const;
    // The camera the camera track puts in effect at t (-1: the main view shows no scene); none
    // before its first pair.
    static std::optional<int32_t> CameraAt(const SelectTrack& cameras, int32_t t);

    // The listener is the one set last; removing another one changes nothing.
    void SetListener(PlaybackListener* listener) { listener_ = listener; }
    void RemoveListener(PlaybackListener* listener);
    PlaybackListener* Listener() const { return listener_; }

    // The scene track picks the scene in effect, and scene switches are recorded on it.
    bool followSceneTrack = true;
    // The user may switch scenes (F1..F4, the recording screen's scene buttons).
    bool sceneSwitching = false;

private:
    double seconds_ = 0.0;
    bool running_ = false;
    bool recording_ = false;
    bool exporting_ = false;
    PlaybackListener* listener_ = nullptr;
};

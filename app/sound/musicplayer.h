// The music player: up to eight open songs, one of them current.
//
// Songs are played by the platform's media control service through command strings, each
// song under the alias "mymusic<n>" of its slot n (0 to 7). The current song is the one whose
// position and length are reported (in seconds; the service answers milliseconds). ".mp3" and
// ".wav" files are opened as they are; any other extension is a scrambled song (songscramble.h)
// that is restored into the hidden file ".tmp<n>.mp3" of the application-data folder first and
// deleted again when slot n closes.
//
// Lifecycle: Reset at start closes everything; Select/SelectAndPlay open songs on demand;
// CloseAll (also from the destructor) closes them. Main thread only; commands that end in
// "wait" return when the service is done.
#pragma once

#include "engine/core/ozmpack.h"
#include "platform/media/mediacontrol.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

struct MusicSlot {
    std::string name;                // the path asked for
    std::string file;                // the path the service opened (the name or the restored file)
    std::unique_ptr<uint8_t[]> data; // never set in this program; freed on close
    bool open = false;
    bool paused = false;
    bool free = true;
    bool keep = false; // stored, not read
    bool playing = false;
    int32_t alias = 0;   // n of "mymusic%d"
    float length = 0.0f; // seconds
};

class MusicPlayer {
public:
    static constexpr int kSlots = 8;

    // Commands go to the given target, or to the process's media service.
    explicit MusicPlayer(platform::MediaCommandTarget* media = nullptr);
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    void Reset();
    bool Select(const std::string& name, bool keep);
    bool SelectAndPlay(const std::string& name, bool keep);
    bool Open(MusicSlot& slot, const std::string& name, int32_t alias, bool keep);
    bool Pause(MusicSlot& slot);
    bool Stop(MusicSlot& slot);
    void PauseByName(const std::string& name);
    void StopAndClose(const std::string& name);
    void CloseAll();
    void Close(MusicSlot& slot);
    void Seek(MusicSlot& slot, float fraction);
    void SeekCurrent(float fraction);

    bool GetPosition(float& seconds, float& fraction);
    float GetLength(float factor) const;

    MusicSlot& Slot(int index) { return slots_[static_cast<size_t>(index)]; }
    MusicSlot* Current() const { return current_; }
    bool Selected() const { return selected_; }

    // The restored-song file of a slot; empty when there is no application-data folder.
    static std::string TemporaryFile(int32_t alias);

private:
    int Send(const std::string& command, char* reply = nullptr, size_t size = 0);
    MusicSlot* FindOpen(const std::string& name);
    bool RestoreScrambled(const std::string& name, int32_t alias, std::string& file);

    platform::MediaCommandTarget* media_;
    std::unique_ptr<ozmPackList> packs_; // recreated by Reset, not otherwise used
    std::array<MusicSlot, kSlots> slots_;
    MusicSlot* current_ = nullptr;
    bool selected_ = false;
};

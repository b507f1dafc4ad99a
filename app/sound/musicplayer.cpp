/*
 * Plays songs through a media service driven by text commands, with a fixed array of slots, each
 * known to the service by the alias "mymusic<n>". Select reuses a slot already open with that name
 * or opens the song in the first free slot, and current_ points at the selected slot for play,
 * position and seek. A file that is not .mp3 or .wav is unscrambled into a temporary file in the
 * user folder, one per alias, and Close deletes that file. Lengths and positions arrive in
 * milliseconds and are kept in seconds.
 */
#include "app/sound/musicplayer.h"

#include "app/files/textscanner.h"
#include "app/files/userfolder.h"
#include "app/sound/songscramble.h"
#include "engine/core/ozmerror.h"
#include "platform/system/fileservices.h"
#include "platform/system/pathresolve.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// A scrambled song is a whole song file of up to twenty minutes (a WAV of that length is
// about 212 MB); a larger file is not a song.
constexpr size_t kLargestScrambledSong = 256u << 20;
// The buffer size for the replies to status commands.
constexpr size_t kReplySize = 64;

// Example: alias 3 gives "mymusic3".
std::string Alias(int32_t n)
{
    return "mymusic" + std::to_string(n);
}

// Compares the text from the last dot on, ignoring case: "song.MP3" is plain, while a name with no
// dot counts as scrambled.
bool IsPlainSong(const std::string& name)
{
    size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string_view ext(name.c_str() + dot);
    return platform::EqualIgnoringCase(ext, ".mp3") || platform::EqualIgnoringCase(ext, ".wav");
}

// The reply of a status command, in milliseconds.
bool ReadMilliseconds(const char* reply, float& ms)
{
    TextScanner in(reply);
    return in.ReadFloat(ms);
}

} // namespace

// A null media target falls back to the default control; each slot's alias starts as its own
// index.
MusicPlayer::MusicPlayer(platform::MediaCommandTarget* media)
    : media_(media ? media : &platform::DefaultMediaControl()), packs_(std::make_unique<ozmPackList>())
{
    for (int i = 0; i < kSlots; ++i)
        slots_[static_cast<size_t>(i)].alias = i;
}

MusicPlayer::~MusicPlayer()
{
    CloseAll();
}

int MusicPlayer::Send(const std::string& command, char* reply, size_t size)
{
    return media_->SendString(command.c_str(), reply, size);
}

// One file per alias, such as ".tmp2.mp3" for alias 2; empty when there is no user folder.
std::string MusicPlayer::TemporaryFile(int32_t alias)
{
    std::string folder = GetUserFolder(kRestoredSongFolder);
    if (folder.empty())
        return {};
    return folder + "/.tmp" + std::to_string(alias) + ".mp3";
}

void MusicPlayer::Reset()
{
    CloseAll();
    packs_ = std::make_unique<ozmPackList>();
    current_ = nullptr;
}

MusicSlot* MusicPlayer::FindOpen(const std::string& name)
{
    for (MusicSlot& s : slots_) {
        if (s.open && s.name == name)
            return &s;
    }
    return nullptr;
}

// selected_ is cleared first, so it is true only after a successful pick. Only the first free slot
// is tried: if opening there fails, false is returned without trying the others, and false is also
// returned when no slot is free.
bool MusicPlayer::Select(const std::string& name, bool keep)
{
    selected_ = false;
    if (MusicSlot* s = FindOpen(name)) {
        current_ = s;
        selected_ = true;
        return true;
    }
    for (MusicSlot& s : slots_) {
        if (!s.free)
            continue;
        if (!Open(s, name, s.alias, keep))
            return false;
        current_ = &s;
        selected_ = true;
        return true;
    }
    return false;
}

bool MusicPlayer::SelectAndPlay(const std::string& name, bool keep)
{
    if (!Select(name, keep) || !current_ || !current_->open)
        return false;
    // The reply to play is not checked; the slot is marked as playing anyway.
    Send("play " + Alias(current_->alias));
    current_->playing = true;
    current_->paused = false;
    return true;
}

// Reads at most the size limit, unscrambles the bytes in place and writes them to this alias's
// temporary file; a failed write deletes whatever part was written.
bool MusicPlayer::RestoreScrambled(const std::string& name, int32_t alias, std::string& file)
{
    file = TemporaryFile(alias);
    if (file.empty()) {
        // No application-data folder: nowhere to put the restored song.
        OZM_REPORT(OZM_E_OUTPUT_FILE_NOT_OPENED, OZM_WARNING);
        return false;
    }
    std::string bytes;
    if (!platform::ReadWholeFile(name, bytes, kLargestScrambledSong)) {
        OZM_REPORT(OZM_E_LOADING_ABORTED, OZM_WARNING);
        return false;
    }
    ScrambleSongBytes(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    if (!platform::WriteWholeFile(file, bytes.data(), bytes.size())) {
        platform::DeleteOneFile(file);
        OZM_REPORT(OZM_E_OUTPUT_FILE_NOT_OPENED, OZM_WARNING);
        return false;
    }
    return true;
}

bool MusicPlayer::Open(MusicSlot& slot, const std::string& name, int32_t alias, bool keep)
{
    slot.name = name;
    std::string file = name;
    bool restored = !IsPlainSong(name);
    if (restored && !RestoreScrambled(name, alias, file))
        return false;
    slot.file = file;
    slot.alias = alias;

    const std::string a = Alias(alias);
    char reply[kReplySize] = {};
    float ms = 0.0f;
    if (Send("open \"" + file + "\" alias " + a + " wait") != 0) {
        if (restored)
            platform::DeleteOneFile(file);
        OZM_REPORT(OZM_E_LOADING_ABORTED, OZM_WARNING);
        return false;
    }
    Send("set " + a + " time format milliseconds");
    if (Send("status " + a + " length", reply, sizeof reply) != 0 || !ReadMilliseconds(reply, ms)) {
        // The song is open in the service: close it so the alias is free again.
        Send("close " + a + " wait");
        if (restored)
            platform::DeleteOneFile(file);
        OZM_REPORT(OZM_E_LOADING_ABORTED, OZM_WARNING);
        return false;
    }
    slot.length = ms * 0.001f;
    slot.keep = keep;
    slot.open = true;
    slot.paused = false;
    slot.playing = false;
    slot.free = false;
    return true;
}

// An open slot that is not playing returns true without sending anything.
bool MusicPlayer::Pause(MusicSlot& slot)
{
    if (!slot.open)
        return false;
    if (slot.playing) {
        Send("pause " + Alias(slot.alias) + " wait");
        slot.playing = false;
        slot.paused = true;
    }
    return true;
}

// Leaves the same flags as Pause (paused, not playing), so a stopped slot looks paused.
bool MusicPlayer::Stop(MusicSlot& slot)
{
    if (!slot.open)
        return false;
    if (slot.playing) {
        Send("stop " + Alias(slot.alias) + " wait");
        slot.playing = false;
        slot.paused = true;
    }
    return true;
}

// A song that is open but not current is left playing.
void MusicPlayer::PauseByName(const std::string& name)
{
    MusicSlot* s = FindOpen(name);
    if (s && s == current_)
        Pause(*s);
}

// current_ is cleared even when the closed slot was not the current one.
void MusicPlayer::StopAndClose(const std::string& name)
{
    MusicSlot* s = FindOpen(name);
    if (!s)
        return;
    Stop(*s);
    Close(*s);
    current_ = nullptr;
}

void MusicPlayer::CloseAll()
{
    for (MusicSlot& s : slots_) {
        if (!s.open)
            continue;
        if (s.playing) {
            Send("stop " + Alias(s.alias) + " wait");
            s.playing = false;
            s.paused = true;
        }
        Close(s);
    }
    current_ = nullptr;
}

// The close command is sent only for an open slot, but the temporary file check runs in any case.
void MusicPlayer::Close(MusicSlot& slot)
{
    slot.data.reset();
    if (slot.open)
        Send("close " + Alias(slot.alias) + " wait");
    slot.open = false;
    slot.free = true;
    // A restored song of this slot, also one left over from an earlier run. Only this one
    // file is ever deleted.
    std::string temp = TemporaryFile(slot.alias);
    if (!temp.empty() && platform::PathExists(temp))
        platform::DeleteOneFile(temp);
}

// Example: a position reply of "90000" on a 180-second song gives 90 seconds and a fraction of
// 0.5; the fraction is capped at 1. A failed query sets both to 0.
bool MusicPlayer::GetPosition(float& seconds, float& fraction)
{
    if (!current_)
        return false;
    char reply[kReplySize] = {};
    float ms = 0.0f;
    if (Send("status " + Alias(current_->alias) + " position", reply, sizeof reply) != 0 ||
        !ReadMilliseconds(reply, ms)) {
        seconds = 0.0f;
        fraction = 0.0f;
        return false;
    }
    seconds = ms * 0.001f;
    // A song of length 0 has no fraction to speak of: 0, never NaN.
    fraction = current_->length > 0.0f ? seconds / current_->length : 0.0f;
    if (fraction > 1.0f)
        fraction = 1.0f;
    return true;
}

// The current song's length scaled by the factor; 0 when no song is current or it is not open.
float MusicPlayer::GetLength(float factor) const
{
    if (!current_ || !current_->open)
        return 0.0f;
    return factor * current_->length;
}

// Example: a fraction of 0.25 on a 200-second song seeks to 50000 ms; NaN or a negative value
// becomes 0. The slot is left paused, not playing, even when it is not open.
void MusicPlayer::Seek(MusicSlot& slot, float fraction)
{
    if (slot.open) {
        double ms = std::trunc(static_cast<double>(fraction) * slot.length * 1000.0);
        // Out-of-range values would not convert to an int.
        if (!(ms >= 0.0))
            ms = 0.0;
        if (ms > INT_MAX)
            ms = INT_MAX;
        Send("seek " + Alias(slot.alias) + " to " + std::to_string(static_cast<int>(ms)));
    }
    slot.playing = false;
    slot.paused = true;
}

void MusicPlayer::SeekCurrent(float fraction)
{
    if (current_)
        Seek(*current_, fraction);
}

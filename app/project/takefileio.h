// Reading and writing whole take files.
//
// A take file is never written in place. A single file (WriteTakeFile) goes to a temporary
// name beside it, is flushed to the disk and renamed over the old one, so a reader sees either
// the old or the new file.
//
// A whole slot (TakeFileBatch) switches from the old take to the new one in one rename. The
// slot's files keep their names in the song folder, but each name is a symbolic link through
// the slot's pointer, ".<set>" (a link to the generation folder of the take in force):
//
//     camsel_warehouse23.txt -> .take3/camsel_warehouse23.txt
//     .take3 -> .take3.7          (the folder holding the take's files)
//
// Commit writes every file into a fresh generation folder (.take3.8), flushes the files and
// the folder to the disk, gives each name its link (a name the old take lacks reads as missing
// until the switch, as it was), flushes the song folder, and then renames a new pointer over
// the old one: that rename is the switch. A crash or failure before it leaves the old take
// whole and the new folder is removed; after it, the old generation folder is removed. What a
// crash leaves of either is cleared by the slot's next save, which first removes every
// generation folder the pointer does not name. The files of a slot saved before these links
// are gathered, unchanged (as hard links), into a generation of their own before their names
// become links, so that old take stays whole too.
//
// Saves and clears of one song folder, by this program or another at the same time, go one at
// a time: each holds the folder's lock (an advisory lock on ".takes.lock", which dies with its
// process) from its first look at the slot to its last clean-up, so no save removes a
// generation another is writing. A generation folder is numbered past every one in the folder
// and made afresh, never taken over. A pointer that is not ours (a link elsewhere, a loop, a
// plain file) is replaced by the slot's next save and taken away by a clear: the name only,
// never what it leads to; a real folder in its place is left, and the save fails.
#pragma once

#include <functional>
#include <string>
#include <vector>

// False when the path is empty, not a regular file, too large for a take file, or unreadable
// (a missing take file).
bool ReadTakeFile(const std::string& path, std::string& text);

// Writes one file by way of a temporary name; false when it could not be written completely.
bool WriteTakeFile(const std::string& path, const std::string& text);

// Removes one take file's name in one step: a plain file, or a name linked through a slot's
// pointer (the data behind it stays in the slot's generation folder until the slot's next save
// switches to a new one). The folder is then flushed. False when there was no such file (a
// folder is never removed) or it could not be removed.
bool RemoveTakeFile(const std::string& path);

// Clears a slot: removes its name at path as RemoveTakeFile does and, when the slot's pointer
// (".<setName>" beside it) is not ours, the pointer itself, so that the slot reads nothing
// through it any more. False when neither was there or could be removed.
bool ClearTakeSlot(const std::string& path, const std::string& setName);

class TakeFileBatch {
public:
    // setName names the slot's pointer (".<setName>") and generation folders in the folder of
    // the files added.
    explicit TakeFileBatch(std::string setName) : setName_(std::move(setName)) {}

    // Every path lies directly in one folder; an empty path makes Commit fail.
    void Add(const std::string& path, std::string text);
    // All or nothing: true when the new take is in force, false when the old one still is.
    bool Commit();

private:
    struct Entry {
        std::string name; // in the folder
        std::string text;
    };
    bool Prepare();
    bool Switch(const std::vector<Entry>& entries);

    std::string setName_;
    std::string folder_;
    bool badPath_ = false;
    std::vector<Entry> entries_;
};

// A seam for tests: called before each write and rename of a take save with the path being
// written or replaced; returning true makes that step fail as a full disk would.
using TakeFileFault = std::function<bool(const std::string& path)>;
void SetTakeFileFaultForTesting(TakeFileFault fault);

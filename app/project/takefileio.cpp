#include "app/project/takefileio.h"

#include "platform/system/durablefiles.h"
#include "platform/system/filelock.h"
#include "platform/system/fileservices.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <utility>

namespace {

// Far more than any take writes (a long song switching cameras every frame is a few MB); a
// larger file is not a take file.
constexpr size_t kLargestTakeFile = 32u << 20;
constexpr const char* kSaving = ".saving";
// The song folder's lock file: saves and clears of the folder's slots, by this program or
// another, hold its lock one at a time.
constexpr const char* kLockName = ".takes.lock";
// Far longer than any save takes (a few dozen small files flushed to the disk): a program that
// holds the lock longer is stuck, and the save fails rather than wait for it.
constexpr int kLockWaitMs = 10000;

TakeFileFault& Fault()
{
    static TakeFileFault fault;
    return fault;
}

bool Faulty(const std::string& path)
{
    return Fault() && Fault()(path);
}

bool WriteFile(const std::string& path, const std::string& text)
{
    return !Faulty(path) && platform::WriteWholeFileDurably(path, text.data(), text.size());
}

bool Rename(const std::string& from, const std::string& to)
{
    return !Faulty(to) && platform::ReplaceFile(from, to);
}

// Points a name at target in one step: a link made under a temporary name, renamed over it.
bool PlaceLink(const std::string& target, const std::string& path)
{
    const std::string temporary = path + kSaving;
    platform::DeleteOneFile(temporary);
    if (!platform::MakeSymlink(target, temporary))
        return false;
    if (Rename(temporary, path))
        return true;
    platform::DeleteOneFile(temporary);
    return false;
}

void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PathFolder(const std::string& path)
{
    std::string folder, name;
    SplitPath(path, folder, name);
    return folder;
}

bool IsRegularNotLink(const std::string& path)
{
    return !platform::IsSymlink(path) && platform::IsRegularFile(path);
}

// Where the folder cannot be locked at all (a file system without such locks) saves go on as
// one program's saves always could; a lock that another program keeps for the whole wait fails
// the step.
bool Busy(const platform::FileLock& lock)
{
    return lock.GetState() == platform::FileLock::State::Busy;
}

// The generation number of a pointer's text ".<set>.<n>"; -1 when it is not one of ours.
int GenerationOf(const std::string& target, const std::string& set)
{
    const std::string prefix = "." + set + ".";
    if (target.compare(0, prefix.size(), prefix) != 0)
        return -1;
    int n = -1;
    const char* first = target.data() + prefix.size();
    const char* last = target.data() + target.size();
    auto [end, error] = std::from_chars(first, last, n);
    return error == std::errc() && end == last && first != last && n >= 0 ? n : -1;
}

// The slot's pointer is ours when it is a link to a generation folder of the set in the song
// folder, or to one lost since (the next save makes it again); target is then its text.
bool OwnPointer(const std::string& folder, const std::string& set, std::string& target)
{
    if (!platform::ReadSymlink(folder + "/." + set, target) || GenerationOf(target, set) < 0)
        return false;
    const std::string generation = folder + "/" + target;
    if (platform::IsSymlink(generation))
        return false;
    return platform::IsFolder(generation) || !platform::PathExists(generation);
}

// Takes away a slot pointer that is not ours (a link elsewhere, a loop, a plain file): the
// name itself, never what it leads to. A real folder in its place may hold someone's files and
// is left: false.
bool RemoveForeignPointer(const std::string& pointer)
{
    if (!platform::IsSymlink(pointer) && !platform::PathExists(pointer))
        return true;
    return !Faulty(pointer) && platform::DeleteOneFile(pointer) && platform::SyncFolder(PathFolder(pointer));
}

} // namespace

void SetTakeFileFaultForTesting(TakeFileFault fault)
{
    Fault() = std::move(fault);
}

bool ReadTakeFile(const std::string& path, std::string& text)
{
    return !path.empty() && platform::ReadWholeFile(path, text, kLargestTakeFile);
}

bool WriteTakeFile(const std::string& path, const std::string& text)
{
    if (path.empty())
        return false;
    std::string folder, name;
    SplitPath(path, folder, name);
    const std::string temporary = path + kSaving;
    if (!WriteFile(temporary, text) || !Rename(temporary, path)) {
        platform::DeleteOneFile(temporary);
        return false;
    }
    return platform::SyncFolder(folder);
}

bool RemoveTakeFile(const std::string& path)
{
    if (path.empty() || Faulty(path) || !platform::DeleteOneFile(path))
        return false;
    std::string folder, name;
    SplitPath(path, folder, name);
    return platform::SyncFolder(folder);
}

bool ClearTakeSlot(const std::string& path, const std::string& setName)
{
    if (path.empty() || setName.empty())
        return false;
    const std::string folder = PathFolder(path);
    platform::FileLock lock(folder + "/" + kLockName, kLockWaitMs);
    if (Busy(lock))
        return false;
    const bool removed = RemoveTakeFile(path);
    std::string target;
    const std::string pointer = folder + "/." + setName;
    const bool foreign = !OwnPointer(folder, setName, target) &&
                         (platform::IsSymlink(pointer) || platform::PathExists(pointer));
    return (foreign && RemoveForeignPointer(pointer)) || removed;
}

void TakeFileBatch::Add(const std::string& path, std::string text)
{
    std::string folder, name;
    SplitPath(path, folder, name);
    if (path.empty() || name.empty() || (!folder_.empty() && folder != folder_)) {
        badPath_ = true;
        return;
    }
    folder_ = folder;
    entries_.push_back({name, std::move(text)});
}

bool TakeFileBatch::Commit()
{
    std::vector<Entry> entries = std::move(entries_);
    entries_.clear();
    const bool bad = badPath_ || entries.empty() || setName_.empty();
    badPath_ = false;
    if (bad)
        return false;
    // Held from the first look at the slot to the last clean-up, so that no other save of the
    // folder picks the same generation or removes this one's.
    platform::FileLock lock(folder_ + "/" + kLockName, kLockWaitMs);
    if (Busy(lock))
        return false;
    return Prepare() && Switch(entries);
}

namespace {

// Removes every generation folder of the set but the one in force: what saves killed before
// their switch (the new folder) or after it (the old one) left behind. Under the folder's lock
// no other save is writing one.
void RemoveStaleGenerations(const std::string& folder, const std::string& set, const std::string& inForce)
{
    for (const std::string& name : platform::ListFolder(folder))
        if (name != inForce && GenerationOf(name, set) >= 0)
            platform::RemoveFolderOfFiles(folder + "/" + name);
}

// Makes a new generation folder of the set, numbered past every generation name in the folder,
// and gives its name; empty when none could be made. The folder is always one this save made
// itself, never one that another writer made (a save of an older build takes no lock).
std::string MakeGeneration(const std::string& folder, const std::string& set)
{
    int64_t next = 0;
    for (const std::string& name : platform::ListFolder(folder))
        next = std::max<int64_t>(next, int64_t{GenerationOf(name, set)} + 1);
    for (int tries = 0; tries < 16; ++tries, ++next) {
        if (next > INT_MAX)
            next = 0;
        const std::string name = "." + set + "." + std::to_string(next);
        if (platform::MakeNewFolder(folder + "/" + name))
            return name;
        if (!platform::PathExists(folder + "/" + name) && !platform::IsSymlink(folder + "/" + name))
            return {}; // not taken: it cannot be made at all
    }
    return {};
}

} // namespace

// A slot saved before the links (or whose pointer was not ours) gets its pointer to an empty
// generation; its files are still the regular files they were, and Switch gathers each into it
// before linking the name.
bool TakeFileBatch::Prepare()
{
    const std::string pointer = folder_ + "/." + setName_;
    std::string target;
    if (OwnPointer(folder_, setName_, target))
        return true;
    // A pointer that is not ours would keep the slot from ever being saved: it goes.
    if (!RemoveForeignPointer(pointer))
        return false;
    const std::string first = MakeGeneration(folder_, setName_);
    if (first.empty())
        return false;
    const std::string generation = folder_ + "/" + first;
    const bool ok =
        platform::SyncFolder(generation) && PlaceLink(first, pointer) && platform::SyncFolder(folder_);
    if (!ok)
        platform::RemoveFolderOfFiles(generation);
    return ok;
}

bool TakeFileBatch::Switch(const std::vector<Entry>& entries)
{
    const std::string pointer = folder_ + "/." + setName_;
    std::string current;
    platform::ReadSymlink(pointer, current);

    // The take in force lends its folder to names that are still regular files; a folder lost
    // since (removed by hand) is made again, empty: its names then read as missing, as they did.
    const std::string inForce = folder_ + "/" + current;
    if (!platform::IsFolder(inForce) && !platform::MakeFolder(inForce))
        return false;
    RemoveStaleGenerations(folder_, setName_, current);
    const std::string next = MakeGeneration(folder_, setName_);
    if (next.empty())
        return false;
    const std::string generation = folder_ + "/" + next;

    std::vector<std::string> placed; // names that did not exist and now link
    auto undo = [&] {
        platform::RemoveFolderOfFiles(generation);
        for (const std::string& flat : placed)
            platform::DeleteOneFile(flat);
        platform::SyncFolder(folder_);
        return false;
    };

    for (const Entry& e : entries) {
        if (!WriteFile(generation + "/" + e.name, e.text))
            return undo();
    }
    if (!platform::SyncFolder(generation))
        return undo();

    // Each name leads through the pointer. A name that is still a regular file (written alone
    // since) first lends its data to the take in force, so what it reads never changes here.
    for (const Entry& e : entries) {
        const std::string flat = folder_ + "/" + e.name;
        const std::string link = "." + setName_ + "/" + e.name;
        std::string target;
        if (platform::ReadSymlink(flat, target) && target == link)
            continue;
        const bool existed = platform::PathExists(flat) || platform::IsSymlink(flat);
        if (existed && platform::IsFolder(flat))
            return undo(); // a folder is not ours to replace
        if (existed && platform::IsRegularFile(flat)) {
            // A plain file (or a link to one elsewhere) whose data the take in force takes.
            const std::string kept = inForce + "/" + e.name;
            std::string data;
            const bool lent = IsRegularNotLink(flat)
                                  ? platform::MakeHardLink(flat, kept + kSaving)
                                  : ReadTakeFile(flat, data) && WriteFile(kept + kSaving, data);
            if (!lent || !Rename(kept + kSaving, kept)) {
                platform::DeleteOneFile(kept + kSaving);
                return undo();
            }
        }
        // Anything else there (a FIFO, a device, a dangling link) read as missing, and still does.
        if (!PlaceLink(link, flat))
            return undo();
        if (!existed)
            placed.push_back(flat);
    }
    if (!platform::SyncFolder(inForce) || !platform::SyncFolder(folder_))
        return undo();

    // The switch.
    if (!PlaceLink(next, pointer))
        return undo();
    platform::SyncFolder(folder_);
    platform::RemoveFolderOfFiles(inForce);
    return true;
}

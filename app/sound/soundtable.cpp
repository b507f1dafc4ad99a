/*
 * Stops and frees the sound table's entries: lookup by name, release of each used entry, and a
 * destructor that releases the entries before dropping the pack list and the device.
 */
#include "app/sound/soundtable.h"

#include <cstring>

int32_t SoundObject::StopAll()
{
    if (!buffers)
        return kSoundNotInitialised;
    int32_t result = 0;
    for (auto& b : *buffers) {
        // Null buffer slots are skipped and add nothing to the OR.
        if (b)
            result |= b->Stop();
    }
    return result;
}

SoundTable::~SoundTable()
{
    ReleaseAll();
    packs.reset();
    device.reset();
}

SoundEntry* SoundTable::FindSound(std::string_view name)
{
    // A name longer than 63 characters matches by its first 63, the most a stored name can hold.
    std::string_view cut = name.substr(0, SoundEntry::kNameSize - 1);
    for (SoundEntry& e : entries_) {
        if (!e.free && std::string_view(e.name) == cut)
            return &e;
    }
    return nullptr;
}

void SoundTable::ReleaseAll()
{
    for (SoundEntry& e : entries_) {
        // Found by its own name: the first entry of that name is the one released.
        if (e.free || FindSound(e.name) != &e)
            continue;
        e.free = true;
        e.state = 0;
        if (e.sound) {
            e.sound->StopAll();
            e.sound.reset();
        }
        std::memset(e.name, 0, sizeof e.name);
    }
}

/*
 * Looks up pack entries by name with case folded for A to Z. ozmPackList::Find asks each pack in
 * list order for the whole name and then for its file-name part, so a file-name match in an
 * earlier pack wins over a whole-name match in a later one.
 */
#include "engine/core/ozmpack.h"

#include "engine/core/ozmfilename.h"

#include <cstring>

namespace {

char Fold(char c)
{
    // Only A to Z fold; every other byte must match as it is.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameNameIgnoringCase(const std::string& name, const char* key, size_t keyLength)
{
    if (name.size() != keyLength)
        return false;
    for (size_t i = keyLength; i-- > 0;) {
        if (Fold(name[i]) != Fold(key[i]))
            return false;
    }
    return true;
}

} // namespace

void ozmPack::AddEntry(std::string entryName, const void* data, int32_t length)
{
    // A negative length is stored as 0.
    entries_.push_back({std::move(entryName), static_cast<const uint8_t*>(data), length < 0 ? 0 : length});
}

const ozmPackEntry* ozmPack::FindEntry(const char* entryName, bool wholeName) const
{
    if (!entryName)
        return nullptr;
    // Without wholeName the key starts at the offset FindFileNameStart gives.
    const char* key = wholeName ? entryName : entryName + FindFileNameStart(entryName);
    size_t keyLength = std::strlen(key);
    for (const auto& entry : entries_) {
        if (SameNameIgnoringCase(entry.name, key, keyLength))
            return &entry;
    }
    return nullptr;
}

const ozmPackEntry* ozmPackList::Find(const char* entryName) const
{
    for (const ozmPack* pack = packs_.head; pack; pack = pack->next) {
        if (const ozmPackEntry* entry = pack->FindEntry(entryName, true))
            return entry;
        if (const ozmPackEntry* entry = pack->FindEntry(entryName, false))
            return entry;
    }
    return nullptr;
}

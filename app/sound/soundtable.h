// The table of named sound effects the application object carries.
//
// Sixteen entries, each a name of at most 63 characters, a free flag, a state byte and an
// owned sound. A sound owns its playback buffers (SoundBuffer, a small interface with Stop).
// Nothing in this program fills the table; ReleaseAll and the destructor still run whenever
// the program would clean it up, so they are kept exact: releasing stops every buffer of each
// used entry's sound and frees it.
#pragma once

#include "engine/core/ozmpack.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// The sound device's "not initialised" result, returned for a sound without buffers.
constexpr int32_t kSoundNotInitialised = static_cast<int32_t>(0x800401F0u);

class SoundBuffer {
public:
    virtual ~SoundBuffer() = default;
    // 0 on success, a device result otherwise.
    virtual int32_t Stop() = 0;
};

struct SoundObject {
    std::optional<std::vector<std::unique_ptr<SoundBuffer>>> buffers; // none: never set up

    // The OR of every buffer's Stop result, or kSoundNotInitialised without a buffer array.
    int32_t StopAll();
};

// The device the sounds play on; the table releases it when destroyed.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;
};

struct SoundEntry {
    static constexpr size_t kNameSize = 64;
    char name[kNameSize] = {};
    bool free = true;
    uint8_t state = 0;
    std::unique_ptr<SoundObject> sound;
};

class SoundTable {
public:
    static constexpr int kEntries = 16;

    SoundTable() = default;
    ~SoundTable();
    SoundTable(const SoundTable&) = delete;
    SoundTable& operator=(const SoundTable&) = delete;

    // The first used entry whose name equals the name cut to 63 characters (case-sensitive).
    SoundEntry* FindSound(std::string_view name);
    void ReleaseAll();

    SoundEntry& Entry(int index) { return entries_[static_cast<size_t>(index)]; }
    std::unique_ptr<SoundDevice> device;
    std::unique_ptr<ozmPackList> packs;

private:
    std::array<SoundEntry, kEntries> entries_;
};

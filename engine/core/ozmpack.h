// In-memory packs of named files, and the engine's list of them.
//
// A pack holds entries: a name and a block of bytes the pack does not own (whoever fills the
// pack keeps the blocks alive as long as the pack is listed). The engine's pack list is asked
// first by every ozmFileReader::Open; an entry found there is read in place as a memory block.
// The pack list owns its packs and destroys them when they leave it or when it goes away.
//
// Entry names are compared without regard to letter case (A to Z only).
#pragma once

#include "engine/core/ozmfilereader.h"
#include "engine/core/ozmlinklist.h"

#include <cstdint>
#include <string>
#include <vector>

struct ozmPackEntry {
    std::string name;
    const uint8_t* data = nullptr;
    int32_t size = 0;
};

class ozmPack : public ozmFileReader {
public:
    explicit ozmPack(std::string packName = {}) : name_(std::move(packName)) {}

    void AddEntry(std::string entryName, const void* data, int32_t length);

    // The first entry named name. With wholeName false only the file name of name counts
    // (entries are then expected to be named by their file name).
    const ozmPackEntry* FindEntry(const char* entryName, bool wholeName) const;

    const std::string& GetName() const { return name_; }
    int32_t GetEntryCount() const { return static_cast<int32_t>(entries_.size()); }

    ozmPack* prev = nullptr; // links in the pack list
    ozmPack* next = nullptr;

private:
    std::string name_;
    std::vector<ozmPackEntry> entries_;
};

class ozmPackList {
public:
    // The entry of the first pack that has name, whole or by its file name; null when none.
    const ozmPackEntry* Find(const char* entryName) const;

    ozmLinkList<ozmPack>& GetPacks() { return packs_; }

private:
    std::string name_;
    ozmLinkList<ozmPack> packs_; // owned; destroyed on leaving the list
};

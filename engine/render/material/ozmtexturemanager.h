// The engine's registry of loaded textures and of animated texture sequences.
//
// Everything that needs a texture by file name asks Load, which hands out the texture already
// registered under that name (names compare without regard to letter case, with '/' and '\'
// equal, and only while the same default texture folder is in force), so one picture is
// loaded once. Entries never own their textures: the manager watches every texture it
// registers, and a texture removes its entries when it is destroyed. Sequences own one reference to their
// material and to each frame texture. RestoreAll makes every registered texture again on the device after a
// reset; the load counter numbers the device textures made since the last restore or clear.
//
// The manager lives with the engine object; one thread.
#pragma once

#include "engine/core/ozmlinklist.h"
#include "engine/render/material/ozmtexturesequence.h"
#include "engine/render/texture/ozmtexturebase.h"

#include <string>

// Manager flag: load the file again even when a texture of that name is registered.
constexpr uint32_t OZM_TEXMGR_ALWAYS_LOAD = 0x200;

struct ozmTextureEntry {
    ozmTextureEntry* prev = nullptr;
    ozmTextureEntry* next = nullptr;
    ozmTextureBase* texture = nullptr; // not owned, no reference held
    std::string folder;                // default texture folder when registered
    std::string name;                  // registered name
    std::string textureName;           // the texture's own name (its file)
};

class ozmTextureManager : public ozmTextureWatcher {
public:
    // Makes a new, empty texture (one reference); the device's texture class by default.
    using TextureFactory = ozmTextureBase* (*)();

    ozmTextureManager();
    ~ozmTextureManager() override;
    ozmTextureManager(const ozmTextureManager&) = delete;
    ozmTextureManager& operator=(const ozmTextureManager&) = delete;

    // Hooks: every newly loaded texture, and the start of Clear.
    virtual void OnTexture(ozmTextureBase*) {}
    virtual void OnClear() {}

    // The caller owns one reference of the result; null for a null name or a failed load.
    virtual ozmTextureBase* Load(const char* name, int32_t createParam, uint32_t flags, bool restore,
                                 bool useAlternative);
    // Registers the texture under a unique name (name, else its own name, else "unnamed",
    // then "name_0", "name_1"...); with create it is made on the device at once.
    void Register(ozmTextureBase* texture, const char* name, uint32_t flags, bool create);
    ozmTextureBase* FindByName(const char* name) const;
    ozmTextureBase* FindByFile(const ozmTextureBase* texture) const;
    void RemoveTexture(const ozmTextureBase* texture);
    void TextureDestroyed(ozmTextureBase* texture) override;
    void ReleaseDeviceTextures();
    bool RestoreAll();
    void Clear();
    bool Reset();

    ozmTextureSequence* AddSequence(ozmTextureSequence* sequence);
    void UpdateSequences();

    bool IsPlainModulate() const { return plainModulate; }
    void SetPlainModulate();
    void SetModulate2X();

    static bool NamesEqual(const char* a, const char* b);

    void SetTextureFactory(TextureFactory factory) { factory_ = factory; }
    // The registered name of an entry list position, for tools and tests.
    const ozmPtrList<ozmTextureEntry>& Entries() const { return textures_; }
    const ozmPtrList<ozmTextureSequence>& Sequences() const { return sequences_; }

    int32_t loadCounter = 0;
    bool plainModulate = true;
    bool alwaysNew = false;
    bool reportFailures = false;
    void (*newTextureHook)(ozmTextureBase* texture) = nullptr;

private:
    // Drops every entry and stops watching their textures.
    void ForgetTextures();

    ozmPtrList<ozmTextureEntry> textures_;
    ozmPtrList<ozmTextureSequence> sequences_;
    TextureFactory factory_;
};

// The manager sequences load their frames through (the engine's).
ozmTextureManager* ozmGetTextureManager();
void ozmSetTextureManager(ozmTextureManager* manager);

/*
 * Keeps the registry of loaded textures as a doubly linked list of entries, alongside a list of
 * texture sequences and a process-wide pointer to the manager that sequences load through. Load
 * tries a name lookup first and shares a hit. Otherwise it makes a texture with the factory and
 * loads the file, then checks whether another entry already holds that file; if so the new texture
 * is dropped and the existing one is shared, else the new one is registered. Registration makes
 * the manager the texture's watcher, so TextureDestroyed removes the entries of a texture that
 * goes away, and ForgetTextures undoes the watching before entries are dropped.
 * ReleaseDeviceTextures and RestoreAll bracket a device reset; both restart the load counter and
 * mark the stage cache invalid.
 */
#include "engine/render/material/ozmtexturemanager.h"

#include "engine/core/ozmerror.h"
#include "engine/render/draw/ozmstagecache.h"
#include "engine/render/texture/ozmtexture.h"
#include "platform/system/pathresolve.h"

namespace {

// The manager ozmGetTextureManager returns. The first manager constructed claims it only when none
// is set, and a destroyed manager gives it up only while it still holds it, so a second manager
// never displaces the first.
ozmTextureManager* gManager = nullptr;

// ASCII-only upper-casing for name comparison: only 'a'..'z' change, and every other byte,
// including non-ASCII ones, compares as it is.
char Fold(char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    return c;
}

} // namespace

ozmTextureManager* ozmGetTextureManager()
{
    return gManager;
}
void ozmSetTextureManager(ozmTextureManager* manager)
{
    gManager = manager;
}

ozmTextureManager::ozmTextureManager() : factory_(&ozmTexture::Make)
{
    if (!gManager)
        gManager = this;
}

// Sequences are cleared while the entries and the watching are still in place; only after that are
// the entries dropped and the global pointer given up.
ozmTextureManager::~ozmTextureManager()
{
    sequences_.Clear();
    ForgetTextures();
    if (gManager == this)
        gManager = nullptr;
}

// Two nulls are equal, and a null against a string is not. Otherwise the lengths must match and
// each position must agree, with '/' and '\' counting as the same character and letters folded.
// For example "Maps\Wall.DDS" equals "maps/wall.dds", while "a/b" and "aXb" differ because only
// one side has a separator there.
bool ozmTextureManager::NamesEqual(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    const size_t n = std::char_traits<char>::length(a);
    if (n != std::char_traits<char>::length(b))
        return false;
    for (size_t i = 0; i < n; ++i) {
        const bool slashA = a[i] == '/' || a[i] == '\\';
        const bool slashB = b[i] == '/' || b[i] == '\\';
        if (slashA || slashB) {
            if (slashA != slashB)
                return false;
            continue;
        }
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    }
    return true;
}

// An entry matches only if its folder equals the default texture folder in force now, so a name
// registered under another folder is a miss. Entries with an empty registered name never match.
// The first match in list order wins.
ozmTextureBase* ozmTextureManager::FindByName(const char* name) const
{
    if (!name)
        return nullptr;
    const std::string& folder = ozmGetTextureEnvironment().textureFolder;
    for (ozmTextureEntry* e = textures_.head; e; e = e->next)
        if (!e->name.empty() && NamesEqual(e->name.c_str(), name) &&
            NamesEqual(e->folder.c_str(), folder.c_str()))
            return e->texture;
    return nullptr;
}

// Compares the given texture's own name (its file) with each entry's recorded file name, ignoring
// case. This lets Load find a file that is already registered under a different name.
ozmTextureBase* ozmTextureManager::FindByFile(const ozmTextureBase* texture) const
{
    if (!texture)
        return nullptr;
    for (ozmTextureEntry* e = textures_.head; e; e = e->next)
        if (!e->textureName.empty() && platform::EqualIgnoringCase(e->textureName, texture->GetName()))
            return e->texture;
    return nullptr;
}

void ozmTextureManager::Register(ozmTextureBase* texture, const char* name, uint32_t /*flags*/, bool create)
{
    if (!texture)
        return;
    std::string base = name && *name ? name : texture->GetName();
    if (base.empty()) {
        base = "unnamed";
        texture->SetName(base.c_str());
    }
    // The suffix loop relies on FindByName, so uniqueness holds only within the current texture
    // folder; a name taken under another folder is not counted and can be reused here.
    std::string unique = base;
    for (int i = 0; FindByName(unique.c_str()); ++i)
        unique = base + "_" + std::to_string(i);

    auto* entry = new ozmTextureEntry;
    entry->texture = texture;
    // The entry holds no reference; watching is what keeps it honest, since destroying the texture
    // calls TextureDestroyed, which removes this entry.
    texture->SetWatcher(this);
    entry->folder = ozmGetTextureEnvironment().textureFolder;
    entry->name = unique;
    entry->textureName = texture->GetName();
    textures_.Append(entry);

    // The counter advances once per registration, and once more when the texture is made on the
    // device here. Recreate receives the counter's value from between the two increments.
    ++loadCounter;
    if (create) {
        texture->Recreate(loadCounter, false);
        ++loadCounter;
    }
}

ozmTextureBase* ozmTextureManager::Load(const char* name, int32_t createParam, uint32_t flags, bool restore,
                                        bool /*useAlternative*/)
{
    if (!name)
        return nullptr;
    // alwaysNew or the ALWAYS_LOAD flag skip the name lookup, so the file is loaded again. On a
    // hit with restore set, a texture that lost its device copy is made again under its existing
    // id before the caller gets a new reference through Share.
    if (!alwaysNew && !(flags & OZM_TEXMGR_ALWAYS_LOAD)) {
        if (ozmTextureBase* found = FindByName(name)) {
            if (restore && !found->HasDeviceTexture())
                found->Recreate(found->GetId(), false);
            return found->Share();
        }
    }
    // Bits 0x10 and 0x100 are hints in the manager's own flag space (the display depth, the
    // image widget's request) and 0x200 is the manager's own: handed to the texture they would
    // flip its rows or make it a render target, so the texture never sees them.
    const uint32_t textureFlags = flags & ~(0x10u | 0x100u | OZM_TEXMGR_ALWAYS_LOAD);
    // With the factory set to null through SetTextureFactory, no texture is made and the call
    // takes the failed-load path.
    ozmTextureBase* texture = factory_ ? factory_() : nullptr;
    if (texture && texture->LoadFromFile(name, createParam, textureFlags, loadCounter)) {
        // The file may already be registered under another name. That texture is reloaded from its
        // own file and recreated only if its device copy is gone. The freshly loaded texture is
        // released and the caller shares the existing one, so one file stays one texture.
        if (ozmTextureBase* existing = FindByFile(texture)) {
            if (!existing->HasDeviceTexture()) {
                const std::string own = existing->GetName();
                existing->LoadFromFile(own.c_str(), existing->GetCreationParameter(), existing->GetFlags(),
                                       existing->GetId());
                existing->Recreate(-1, false);
            }
            texture->Release(true);
            return existing->Share();
        }
        // The hook sees only textures that are truly new, before registration. The factory's one
        // reference goes to the caller, because the registry keeps none.
        if (newTextureHook)
            newTextureHook(texture);
        Register(texture, name, textureFlags, restore);
        return texture;
    }
    // reportFailures starts false and Reset turns it on. The message box names the file as it was
    // asked for.
    if (reportFailures) {
        const std::string text = std::string("Could Not Load Texture :< ") + name + " >";
        ozmReportText(text.c_str(), OZM_ERR_BOX);
    }
    // A texture the factory made but that failed to load gives back the one reference the factory
    // handed over.
    if (texture)
        texture->Release(true);
    return nullptr;
}

void ozmTextureManager::RemoveTexture(const ozmTextureBase* texture)
{
    // The next pointer is read before any removal, because the entry may be gone after Remove.
    // Every entry for the texture is removed, not only the first.
    ozmTextureEntry* e = textures_.head;
    while (e) {
        ozmTextureEntry* following = e->next;
        if (e->texture == texture)
            textures_.Remove(e, true);
        e = following;
    }
}

void ozmTextureManager::TextureDestroyed(ozmTextureBase* texture)
{
    RemoveTexture(texture);
}

// Only textures still watched by this manager are unhooked; a texture that has since been handed
// to another watcher is left as it is.
void ozmTextureManager::ForgetTextures()
{
    // The textures outlive their entries: they must not tell a manager that is gone.
    for (ozmTextureEntry* e = textures_.head; e; e = e->next)
        if (e->texture->GetWatcher() == this)
            e->texture->SetWatcher(nullptr);
    textures_.Clear();
}

// Drops every device copy ahead of a device reset but keeps the entries. The counter restarts so
// that RestoreAll numbers from 0, and the stage cache is marked invalid.
void ozmTextureManager::ReleaseDeviceTextures()
{
    loadCounter = 0;
    for (ozmTextureEntry* e = textures_.head; e; e = e->next)
        e->texture->ReleaseDevice();
    gOzmStageCache = kOzmStageCacheInvalid;
}

// Recreates the textures in list order, numbering each one by its position: the first gets 0 and
// the third gets 2. A failure is reported as a warning and the loop continues; the result is true
// either way.
bool ozmTextureManager::RestoreAll()
{
    loadCounter = 0;
    for (ozmTextureEntry* e = textures_.head; e; e = e->next) {
        if (!e->texture->Recreate(loadCounter, false))
            OZM_REPORT(OZM_E_TEXTURE_RESTORE_FAILED, OZM_WARNING);
        ++loadCounter;
    }
    gOzmStageCache = kOzmStageCacheInvalid;
    return true;
}

void ozmTextureManager::Clear()
{
    // OnClear runs first, so a subclass sees the registry before anything is removed. Sequences
    // then go before the entries, in the same order the destructor uses.
    OnClear();
    sequences_.Clear(); // each sequence releases its material and frames as it goes
    ForgetTextures();
    loadCounter = 0;
}

// After Clear, puts back the defaults of the settings Clear does not touch: plain modulate, no
// forced reloads, and failure reports turned on.
bool ozmTextureManager::Reset()
{
    Clear();
    plainModulate = true;
    gOzmStageCache = kOzmStageCacheInvalid;
    alwaysNew = false;
    reportFailures = true;
    return true;
}

ozmTextureSequence* ozmTextureManager::AddSequence(ozmTextureSequence* sequence)
{
    // A null sequence is ignored and returned as it is.
    if (sequence)
        sequences_.Append(sequence);
    return sequence;
}

void ozmTextureManager::UpdateSequences()
{
    for (ozmTextureSequence* s = sequences_.head; s; s = s->next)
        s->Update();
}

void ozmTextureManager::SetPlainModulate()
{
    // Every change of modulate mode marks the stage cache invalid, as Reset also does.
    plainModulate = true;
    gOzmStageCache = kOzmStageCacheInvalid;
}

void ozmTextureManager::SetModulate2X()
{
    plainModulate = false;
    gOzmStageCache = kOzmStageCacheInvalid;
}

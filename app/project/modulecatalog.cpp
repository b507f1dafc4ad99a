/*
 * Reads a catalogue text into groups of items and answers lookups over them. Load reads the whole
 * file, up to kLargestCatalog bytes, and passes it to Parse. Parse clears the catalogue, takes the
 * title word, then builds the groups word by word. It holds one pending item until the next name
 * or a "." adds it. Lookups by item name or '$' key ignore case and return the first match.
 */
#include "app/project/modulecatalog.h"

#include "app/files/datapaths.h"
#include "app/files/textscanner.h"
#include "platform/system/fileservices.h"
#include "platform/system/pathresolve.h"

#include <optional>

int32_t CatalogGroup::FindItem(std::string_view name) const
{
    for (size_t i = 0; i < items.size(); ++i) {
        if (platform::EqualIgnoringCase(items[i].name, name))
            return static_cast<int32_t>(i);
    }
    return -1;
}

std::string CatalogGroup::GetChosenItemName() const
{
    if (chosen < 0 || static_cast<size_t>(chosen) >= items.size())
        return {};
    return items[static_cast<size_t>(chosen)].name;
}

void ModuleCatalog::Clear()
{
    groups_.clear();
    title_.clear();
}

namespace {
// Catalogs are short word lists; a larger file is not one.
constexpr size_t kLargestCatalog = 4u << 20;
} // namespace

bool ModuleCatalog::Load(const std::string& folder, const std::string& name)
{
    Clear();
    std::string text;
    if (!platform::ReadWholeFile(folder + "/" + name + datapaths::kCatalogueExtension, text, kLargestCatalog))
        return false;
    Parse(text);
    return true;
}

void ModuleCatalog::Parse(std::string_view text)
{
    Clear();
    TextScanner in(text);
    // An empty text leaves no title and no groups.
    if (!in.ReadWord(title_))
        return;
    CatalogGroup* group = nullptr;
    std::optional<CatalogItem> pending;
    std::string word;
    while (in.ReadWord(word)) {
        // A "." with no open group does nothing, so it never creates an empty group.
        if (word == ".") {
            if (group && pending)
                group->items.push_back(std::move(*pending));
            pending.reset();
            group = nullptr;
            continue;
        }
        // Any other word opens a group when none is open, so a group of only '#' or '$' words
        // still exists, with no items.
        if (!group) {
            groups_.push_back(std::make_unique<CatalogGroup>());
            group = groups_.back().get();
        }
        // An '&' word that comes before any item name in the group is ignored.
        if (word[0] == '&') {
            if (pending)
                pending->ampersandText = word.substr(1);
        } else if (word[0] == '#') {
            group->hashText = word.substr(1);
        } else if (word[0] == '$') {
            group->dollarText = word.substr(1);
        } else {
            // A name holding a path character stops parsing: the groups read so far stay, and the
            // pending item is dropped.
            if (NameReachesPath(word))
                return;
            if (pending)
                group->items.push_back(std::move(*pending));
            pending = CatalogItem{};
            pending->name = word;
        }
    }
}

CatalogGroup* ModuleCatalog::GetGroup(int32_t index)
{
    if (index < 0 || index >= GroupCount())
        return nullptr;
    return groups_[static_cast<size_t>(index)].get();
}

const CatalogGroup* ModuleCatalog::GetGroup(int32_t index) const
{
    if (index < 0 || index >= GroupCount())
        return nullptr;
    return groups_[static_cast<size_t>(index)].get();
}

int32_t ModuleCatalog::FindGroupOfItem(std::string_view itemName, bool chosenOnly) const
{
    for (size_t g = 0; g < groups_.size(); ++g) {
        int32_t item = groups_[g]->FindItem(itemName);
        // With chosenOnly, a group that holds the name but has another item chosen is skipped, and
        // the search goes on.
        if (item >= 0 && (!chosenOnly || groups_[g]->chosen == item))
            return static_cast<int32_t>(g);
    }
    return -1;
}

CatalogGroup* ModuleCatalog::FindGroupByKey(std::string_view key)
{
    for (auto& g : groups_) {
        if (platform::EqualIgnoringCase(g->dollarText, key))
            return g.get();
    }
    return nullptr;
}

// The catalogue reader over arbitrary bytes, then every lookup on what it built.
#include "app/files/textscanner.h"
#include "app/project/modulecatalog.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Parses arbitrary bytes as a catalogue and traps on any item name that is empty, longer than
// kMaxWordLength or flagged by NameReachesPath. It then runs every lookup on each group and item
// that the parser built.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ModuleCatalog c;
    c.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    for (int32_t g = 0; g < c.GroupCount(); ++g) {
        CatalogGroup* group = c.GetGroup(g);
        for (const CatalogItem& item : group->items) {
            if (item.name.empty() || item.name.size() > kMaxWordLength || NameReachesPath(item.name))
                __builtin_trap();
            c.FindGroupOfItem(item.name, true);
            group->FindItem(item.name);
        }
        group->GetChosenItemName();
        c.FindGroupByKey(group->dollarText);
    }
    return 0;
}

/*
 * Keeps two structures for each kind: a linked list of allocation nodes that feeds the statistics,
 * and a multimap from block start to node for address look-ups. Register and Unregister always
 * update both, which keeps them in step. FindBlock works out which block an element pointer falls
 * in by taking the greatest start not above it and checking that start's size. RefreshSizes
 * throttles RecomputeSizes, which resets each node to its registered size and asks its measure
 * callback for current figures.
 */
#include "engine/core/ozmregistry.h"

#include <map>

namespace {

// Per kind, the nodes by block start, so that look-ups stay cheap with many blocks.
using BlockIndex = std::multimap<const unsigned char*, ozmRegistryNode*>;

BlockIndex* Indexes()
{
    // Function-local statics are constructed on first use, so callers running during static
    // initialisation still find the indexes built.
    static BlockIndex indexes[ozmRegistry::kKindCount];
    return indexes;
}

const unsigned char* Bytes(const void* p)
{
    return static_cast<const unsigned char*>(p);
}

ozmRegistryList* MakeLists()
{
    static ozmRegistryList lists[ozmRegistry::kKindCount];
    for (int kind = 0; kind < ozmRegistry::kKindCount; ++kind)
        lists[kind].kind = kind;
    return lists;
}

ozmRegistryList* Lists()
{
    // MakeLists runs only on the first call, stamping each list with its kind once.
    static ozmRegistryList* lists = MakeLists();
    return lists;
}

bool ValidKind(int32_t kind)
{
    return kind >= 0 && kind < ozmRegistry::kKindCount;
}

} // namespace

int32_t ozmRegistry::refreshCounter = 0;

ozmRegistryList& ozmRegistry::List(int32_t kind)
{
    // A kind outside 0..4 falls back to the OTHER list instead of indexing out of range.
    return Lists()[ValidKind(kind) ? kind : OZM_REGISTRY_OTHER];
}

bool ozmRegistry::Register(void* object, int32_t kind, int32_t size)
{
    if (!ValidKind(kind))
        return false;
    auto* node = new ozmRegistryNode;
    node->object = object;
    node->size = size;
    node->ram = size;
    List(kind).Append(node);
    Indexes()[kind].emplace(Bytes(object), node); // a block registered twice comes after its first node
    return true;
}

bool ozmRegistry::Unregister(void* object, int32_t kind)
{
    if (!ValidKind(kind))
        return true;
    BlockIndex& index = Indexes()[kind];
    auto it = index.find(Bytes(object)); // the first node of equal keys, in registration order
    if (it == index.end())
        return false;
    ozmRegistryNode* node = it->second;
    index.erase(it);
    List(kind).Remove(node, true);
    return true;
}

ozmRegistryNode* ozmRegistry::FindBlock(const void* element, int32_t kind)
{
    if (!ValidKind(kind) || !element)
        return nullptr;
    const BlockIndex& index = Indexes()[kind];
    const unsigned char* at = Bytes(element);
    // Example: a 40-byte block at A and element A + 8. upper_bound finds the first start above A +
    // 8, one step back is A, and A + 8 < A + 40 returns its node; A + 40 gives null.
    auto it = index.upper_bound(at);
    if (it == index.begin())
        return nullptr;
    --it;
    const unsigned char* start = it->first;
    // Of several nodes for one block, the first registered.
    it = index.lower_bound(start);
    ozmRegistryNode* node = it->second;
    return at < start + node->size ? node : nullptr;
}

void ozmRegistry::RefreshSizes()
{
    if (refreshCounter > 0) {
        --refreshCounter;
        return;
    }
    RecomputeSizes();
    refreshCounter = kRefreshInterval;
}

void ozmRegistry::RecomputeSizes()
{
    for (int kind = 0; kind < kKindCount; ++kind) {
        ozmRegistryList& list = List(kind);
        list.ramTotal = 0;
        list.vramTotal = 0;
        for (ozmRegistryNode* node = list.head; node; node = node->next) {
            node->ram = node->size;
            node->vram = 0;
            // OTHER and FILE nodes keep their registered size and report no device memory.
            if (node->measure && kind != OZM_REGISTRY_OTHER && kind != OZM_REGISTRY_FILE)
                node->measure(node->object, &node->ram, &node->vram);
            list.ramTotal += node->ram;
            list.vramTotal += node->vram;
        }
    }
}

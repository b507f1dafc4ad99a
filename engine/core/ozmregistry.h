// The allocation registry and the typed array allocators.
//
// The engine allocates its heavy objects (models, frames, meshes, textures) as counted blocks
// through ozmNewArray and records each block in one list per kind. The lists feed the memory
// statistics (RefreshSizes fills each node's system and device memory figures); the registry
// holds no references and frees nothing itself. A block is destroyed as a whole through
// ozmDeleteArray, which unregisters it first; any element of the block may ask.
//
// The kind of a class is found by comparing the type of a pointer to it with pointers to
// ozmFile, ozmFrame, ozmMesh and ozmTexture, in that order (0 for any other class).
//
// One thread; the lists are process-wide.
#pragma once

#include "engine/core/ozmlinklist.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <typeinfo>

class ozmFile;
class ozmFrame;
class ozmMesh;
class ozmTexture;

enum ozmRegistryKind : int32_t {
    OZM_REGISTRY_OTHER = 0,
    OZM_REGISTRY_FILE = 1,
    OZM_REGISTRY_FRAME = 2,
    OZM_REGISTRY_MESH = 3,
    OZM_REGISTRY_TEXTURE = 4,
};

struct ozmRegistryNode {
    ozmRegistryNode* prev = nullptr;
    ozmRegistryNode* next = nullptr;
    void* object = nullptr; // the block's first element
    int32_t size = 0;       // the block's bytes at registration
    int32_t ram = 0;        // system-memory bytes at the last refresh
    int32_t vram = 0;       // device-memory bytes at the last refresh
    // Filled by the typed allocator: destroys the whole block, and measures its first element.
    void (*destroyBlock)(void* first) = nullptr;
    void (*measure)(void* first, int32_t* ram, int32_t* vram) = nullptr;
};

class ozmRegistryList : public ozmPtrList<ozmRegistryNode> {
public:
    ~ozmRegistryList() override { Clear(); }

    int32_t kind = 0;
    int32_t ramTotal = 0;
    int32_t vramTotal = 0;
};

class ozmRegistry {
public:
    static constexpr int kKindCount = 5;
    static constexpr int kRefreshInterval = 30;

    template <class T> static int32_t KindOf()
    {
        const std::type_info& type = typeid(T*);
        if (type == typeid(ozmFile*))
            return OZM_REGISTRY_FILE;
        if (type == typeid(ozmFrame*))
            return OZM_REGISTRY_FRAME;
        if (type == typeid(ozmMesh*))
            return OZM_REGISTRY_MESH;
        if (type == typeid(ozmTexture*))
            return OZM_REGISTRY_TEXTURE;
        return OZM_REGISTRY_OTHER;
    }

    // Appends a node {object, size, ram = size, vram = 0}; false for a kind outside 0..4.
    static bool Register(void* object, int32_t kind, int32_t size);
    // Removes the first node of that kind for object (the object is not freed); false when
    // there is none; true for a kind outside 0..4.
    static bool Unregister(void* object, int32_t kind);
    // The node whose block holds element, or null.
    static ozmRegistryNode* FindBlock(const void* element, int32_t kind);

    // Recomputes every list's figures when the counter is 0 and then waits 30 calls; the
    // calls in between only count down.
    static void RefreshSizes();
    static void RecomputeSizes();

    static ozmRegistryList& List(int32_t kind);
    static int32_t Count(int32_t kind) { return List(kind).count; }

    static int32_t refreshCounter;
};

namespace ozmRegistryDetail {

template <class T> void DestroyBlock(void* first)
{
    delete[] static_cast<T*>(first);
}

template <class T> void Measure(void* first, int32_t* ram, int32_t* vram)
{
    T* object = static_cast<T*>(first);
    if constexpr (requires { object->GetAnimationDataSize(); }) {
        *ram = object->GetAnimationDataSize();
    } else if constexpr (requires {
                             object->GetSystemMemorySize();
                             object->GetVideoMemorySize();
                         }) {
        *ram = object->GetSystemMemorySize();
        *vram = object->GetVideoMemorySize();
    }
}

} // namespace ozmRegistryDetail

// A block of n default-constructed elements, each marked as an array element, registered
// under T's kind with size n x sizeof(T). Null for n < 1 or when memory runs out.
template <class T> T* ozmNewArray(int n)
{
    if (n < 1)
        return nullptr;
    T* block = new (std::nothrow) T[static_cast<size_t>(n)];
    if (!block)
        return nullptr;
    for (int i = 0; i < n; ++i)
        block[i].arrayElement = 1;
    int32_t kind = ozmRegistry::KindOf<T>();
    ozmRegistry::Register(block, kind, static_cast<int32_t>(sizeof(T)) * n);
    if (ozmRegistryNode* node = ozmRegistry::FindBlock(block, kind)) {
        node->destroyBlock = &ozmRegistryDetail::DestroyBlock<T>;
        node->measure = &ozmRegistryDetail::Measure<T>;
    }
    return block;
}

// Destroys the block that holds element (any element of it), after unregistering it. An
// element that is in no registered block is deleted alone.
template <class T> void ozmDeleteArray(T* element)
{
    int32_t kind = ozmRegistry::KindOf<T>();
    ozmRegistryNode* node = ozmRegistry::FindBlock(element, kind);
    if (!node || !node->destroyBlock) {
        delete element;
        return;
    }
    void* first = node->object;
    auto destroy = node->destroyBlock;
    ozmRegistry::Unregister(first, kind);
    destroy(first);
}

// Destroys an object at the end of its last release: its whole block when it is an array
// element, else the object alone.
template <class T> void ozmDestroyObject(T* object)
{
    if (object->arrayElement)
        ozmDeleteArray(object);
    else
        delete object;
}

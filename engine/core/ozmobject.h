// The reference-counted base of shared engine objects.
//
// An object starts with one reference, held by whoever made it. AddRef(n) adds n references;
// Release(destroy) drops one. The base never frees anything: each concrete class overrides
// Release, drops the references it holds on its parts (forgetting a part whose count reached 0)
// and deletes itself when its own count reaches 0 and destroy is true. Composite classes pass
// AddRef(n) on to their parts, so a part is held as many times as its owner.
//
// Concrete destructors call OZM_CHECK_REFS() first: destroying an object that still has
// references is reported as engine error 5, and destruction goes on.
//
// Engine objects are allocated one by one; nothing makes arrays of them. The arrayElement byte
// is kept for the allocation registry's bookkeeping and is never set by this code.
#pragma once

#include <cstdint>

class ozmObject {
public:
    ozmObject() = default;
    virtual ~ozmObject() = default;
    ozmObject(const ozmObject&) = delete;
    ozmObject& operator=(const ozmObject&) = delete;

    // Adds n references and returns the new count.
    virtual int AddRef(int n);
    // Drops one reference and returns the new count; the base never frees.
    virtual int Release(bool destroy);

    int32_t refCount = 1;
    uint8_t checkOnDelete = 1; // report error 5 when destroyed with references left
    uint8_t arrayElement = 0;
    uint8_t registered = 0; // set by the device resource registry

protected:
    // Reports engine error 5 at the caller's position when references are left and the check
    // is on. Use OZM_CHECK_REFS() so the report names the concrete class's source.
    void CheckRefsOnDelete(const char* file, int line) const;
};

#define OZM_CHECK_REFS() CheckRefsOnDelete(__FILE__, __LINE__)

// AddRef(1) through the virtual slot, then the object itself.
template <class T> T* ozmShare(T* object)
{
    if (object)
        object->AddRef(1);
    return object;
}

// Drops the reference held in part; a part whose count reached 0 is forgotten (null).
template <class T> void ozmReleasePart(T*& part, bool destroy)
{
    if (part && part->Release(destroy) == 0)
        part = nullptr;
}

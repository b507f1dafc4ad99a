// The program's built-in resources: named blobs compiled into the program.
//
// File opens fall back to these when a name is not on disk (the reader looks for type
// "TEXTURE", then "BITMAP"). The table starts with what is compiled in below and grows by
// ozmRegisterResource, which code that embeds a blob calls once at start. Names are matched
// without regard to letter case. Blobs are not copied: they must outlive the program's use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct ozmResource {
    std::string type;
    std::string name;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Adds a blob, or replaces the one of the same type and name.
void ozmRegisterResource(const char* type, const char* name, const void* data, size_t size);

// The blob of that type and name, or null. The record stays valid until the next registration.
const ozmResource* ozmFindResource(const char* type, const char* name);

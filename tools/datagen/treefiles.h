// Writing files into the generated tree: folders made on the way, every failure said once.
// Both asset halves (pages and 3D sets) write through these.
#pragma once

#include "engine/load/ozmloadrecords.h"
#include "tools/datagen/canvas.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace datagen {

// root + "/" + relative, the parent folders made. Each returns false with a reason in *error.
bool WriteTreeBytes(const std::string& root, std::string_view relative, const void* data, size_t size,
                    std::string* error);
bool WriteTreeText(const std::string& root, std::string_view relative, std::string_view text,
                   std::string* error);
// A TGA of 32 bits (alpha kept) or 24 bits, rows stored bottom-up.
bool WriteTreeTga(const std::string& root, std::string_view relative, const Canvas& picture, bool alpha,
                  std::string* error);
// A 24-bit BMP, bottom-up.
bool WriteTreeBmp(const std::string& root, std::string_view relative, const Canvas& picture,
                  std::string* error);
// An engine model in the text form.
bool WriteTreeModel(const std::string& root, std::string_view relative, const ozmModelDesc& model,
                    std::string* error);
// Makes root + "/" + relative and the folders above it.
bool MakeTreeFolder(const std::string& root, std::string_view relative, std::string* error);

// printf-style path from one of the data-path patterns with a single %s or %d.
std::string FormatPath(const char* pattern, std::string_view text);
std::string FormatPath(const char* pattern, std::string_view text, int number);
std::string FormatPath(const char* pattern, int number);

} // namespace datagen

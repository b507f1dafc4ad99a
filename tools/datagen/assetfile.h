// Writing one generated file into the tree: the folders on its path are made first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// Writes root + "/" + relative; false with a reason in error when a folder or the file cannot be
// written or the bytes are empty (a writer that refused its picture).
bool WriteAssetFile(const std::string& root, const std::string& relative, const std::vector<uint8_t>& bytes,
                    std::string* error);

}  // namespace datagen

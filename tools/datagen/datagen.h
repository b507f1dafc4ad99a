// The demo data generator: writes the whole data tree the program reads into a folder.
//
// Every asset family has a file of its own; WriteDataTree runs them all. The output is the same
// bytes on every run: nothing depends on the clock, the locale or the order of a directory listing.
#pragma once

#include <string>

namespace datagen {

// Writes the tree under root (created when missing). On failure returns false with a reason.
bool WriteDataTree(const std::string& root, std::string* error = nullptr);

} // namespace datagen

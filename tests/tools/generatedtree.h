// One generated data tree shared by the tests of a run (generation takes a few seconds).
#pragma once

#include <string>

namespace zmtest {

// The folder the demo tree was written into, made on the first call; a failed generation
// fails the calling test with the generator's reason and returns an empty string.
const std::string& GeneratedTree();

} // namespace zmtest

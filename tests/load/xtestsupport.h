// Helpers of the .X reader tests: the real files of the Debian test-model package.
#pragma once

#include "engine/load/ozmxmodel.h"

#include <string>
#include <vector>

namespace xtest {

// Folder of the package's .X files (the package is part of the test set-up).
inline const char* kModelFolder = "/usr/share/assimp/models/X/";

// The file's bytes; empty when it is missing.
std::vector<uint8_t> ReadModelFile(const std::string& name);
bool HaveModelFiles();

// Sum over every mesh of the model.
size_t CountVertices(const ozmXModel& model);
size_t CountFaces(const ozmXModel& model);

}  // namespace xtest

// Skips the test when the package is not installed on this machine.
#define XTEST_NEED_MODEL_FILES()                                                        \
    do {                                                                                \
        if (!xtest::HaveModelFiles())                                                   \
            GTEST_SKIP() << "assimp-testmodels is not installed (scripts/install-deps.sh)"; \
    } while (0)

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

// A model that uses everything the readers keep: nested and several top-level frames, a frame
// without a transform, faces of 3 to 5 indices, normals, texture coordinates, inline and
// referenced materials (one named by digits), textures, skin weights and an animation set with
// matrix and other keys at fractional times.
ozmXModel MakeTestModel();

// Sum over every mesh of the model.
size_t CountVertices(const ozmXModel& model);
size_t CountFaces(const ozmXModel& model);

} // namespace xtest

// Skips the test when the package is not installed on this machine.
#define XTEST_NEED_MODEL_FILES()                                                                             \
    do {                                                                                                     \
        if (!xtest::HaveModelFiles())                                                                        \
            GTEST_SKIP() << "assimp-testmodels is not installed (scripts/install-deps.sh)";                  \
    } while (0)

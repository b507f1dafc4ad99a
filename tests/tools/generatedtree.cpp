#include "tools/generatedtree.h"

#include "testsupport/testsupport.h"
#include "tools/datagen/datagen.h"

#include <gtest/gtest.h>

#include <memory>

namespace zmtest {

const std::string& GeneratedTree()
{
    static std::unique_ptr<TempDir> dir;
    static std::string root;
    static std::string failure;
    if (!dir) {
        dir = std::make_unique<TempDir>();
        std::string error;
        if (datagen::WriteDataTree(dir->Path().string(), &error))
            root = dir->Path().string();
        else
            failure = error.empty() ? "generation failed" : error;
    }
    if (root.empty())
        ADD_FAILURE() << "the demo tree was not generated: " << failure;
    return root;
}

}  // namespace zmtest

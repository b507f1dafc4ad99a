#include "tools/generatedtree.h"

#include "testsupport/testsupport.h"
#include "tools/datagen/datagen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

namespace zmtest {

const std::string& GeneratedTree()
{
    static std::unique_ptr<TempDir> dir;
    static std::string root;
    static std::string failure;
    if (!dir) {
        dir = std::make_unique<TempDir>();
        // Under ctest the tree was generated once for the whole run (ZM_DEMO_TREE): the program
        // works on a copy of its own, so what one program changes in it no other sees. Run by
        // hand, the program generates its own.
        const char* shared = std::getenv("ZM_DEMO_TREE");
        std::error_code ec;
        if (shared && *shared && std::filesystem::is_directory(shared, ec)) {
            std::filesystem::copy(shared, dir->Path(), std::filesystem::copy_options::recursive, ec);
            if (!ec)
                root = dir->Path().string();
            else
                failure = "copying " + std::string(shared) + ": " + ec.message();
        } else {
            std::string error;
            if (datagen::WriteDataTree(dir->Path().string(), &error))
                root = dir->Path().string();
            else
                failure = error.empty() ? "generation failed" : error;
        }
    }
    if (root.empty())
        ADD_FAILURE() << "the demo tree was not generated: " << failure;
    return root;
}

} // namespace zmtest

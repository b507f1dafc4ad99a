#include "tools/datagen/datagen.h"

#include "tools/datagen/backgrounds.h"
#include "tools/datagen/buttons.h"
#include "tools/datagen/icons.h"
#include "tools/datagen/layouts.h"

#include <filesystem>
#include <system_error>

namespace datagen {

bool WriteDataTree(const std::string& root, std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    if (ec) {
        if (error)
            *error = "cannot create " + root + ": " + ec.message();
        return false;
    }
    // Asset families are added here, one call each.
    return WriteLayouts(root, error) && WriteBackgrounds(root, error) && WriteButtons(root, error) &&
           WriteIcons(root, error);
}

}  // namespace datagen

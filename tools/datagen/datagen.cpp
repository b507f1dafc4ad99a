/*
 * Runs every asset family's writer in a fixed sequence under one root, and creates the root folder
 * first.
 */
#include "tools/datagen/datagen.h"

#include "tools/datagen/backgrounds.h"
#include "tools/datagen/buttons.h"
#include "tools/datagen/icons.h"
#include "tools/datagen/layouts.h"
#include "tools/datagen/scene3d/catalogues.h"
#include "tools/datagen/scene3d/fire.h"
#include "tools/datagen/scene3d/humanoid.h"
#include "tools/datagen/scene3d/locations.h"
#include "tools/datagen/scene3d/song.h"
#include "tools/datagen/treefiles.h"

namespace datagen {

// The && chain stops at the first writer that returns false, so every later family is skipped. The
// families before it have already written their files.
bool WriteDataTree(const std::string& root, std::string* error)
{
    // Asset families are added here, one call each.
    return MakeTreeFolder(root, "", error) && WriteLayouts(root, error) && WriteBackgrounds(root, error) &&
           WriteButtons(root, error) && WriteIcons(root, error) && WriteTuningFiles(root, error) &&
           WriteCatalogues(root, error) && WriteSong(root, error) && WriteActors(root, error) &&
           WriteLocations(root, error) && WriteFire(root, error);
}

} // namespace datagen

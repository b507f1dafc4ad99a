/*
 * Draws one layout bitmap for each entry of the screen table, outlining every region in its key
 * colour on black, and writes each one under the layout folder.
 */
#include "tools/datagen/layouts.h"

#include "app/files/datapaths.h"
#include "tools/datagen/treefiles.h"

namespace datagen {

Canvas DrawLayout(const Screen& screen)
{
    Canvas canvas(kLayoutWidth, kLayoutHeight, {0, 0, 0, 255});
    for (const Region& region : screen.regions)
        canvas.Frame(region.box, KeyColourOf(region.key).bytes);
    return canvas;
}

bool WriteLayouts(const std::string& root, std::string* error)
{
    for (const Screen& screen : Screens()) {
        const std::string path = std::string(datapaths::kLayoutFolder) + std::string(screen.layout) + ".bmp";
        // The first write that fails returns false at once, so screens that come later are not
        // written.
        if (!WriteTreeBmp(root, path, DrawLayout(screen), error))
            return false;
    }
    return true;
}

} // namespace datagen

/*
 * Builds the demo module's three catalogue texts from the demo scene table and writes them, along
 * with the two tuning files. Each actor line lists a cast group's one or two items with their
 * labels, an optional hash tag, and an attach tag made from the first item's name, ending with "
 * .". The locations text puts every scene's key and label on one line.
 */
#include "tools/datagen/scene3d/catalogues.h"

#include "app/files/datapaths.h"
#include "tools/datagen/cast.h"
#include "tools/datagen/treefiles.h"

namespace datagen {

namespace {

std::string CataloguePath(const char* name)
{
    return std::string(datapaths::kModulesFolder) + "/" + datapaths::kDemoModule + "/" + name;
}

void AppendItem(std::string& text, const CastItem& item)
{
    text += std::string(item.name) + " &" + std::string(item.label);
}

} // namespace

std::string ActorsCatalogueText()
{
    std::string text = "Actors\n";
    for (const DemoScene& scene : kDemoScenes)
        for (const CastGroup& group : scene.cast) {
            AppendItem(text, group.first);
            // For a group of A (label a) and B (label b) with hash h, the line reads "A &a B &b #h
            // $_i_attach_A .".
            if (group.ItemCount() > 1) {
                text += ' ';
                AppendItem(text, group.second);
            }
            if (!group.hash.empty())
                text += " #" + std::string(group.hash);
            text += " $_i_attach_" + std::string(group.first.name) + " .\n";
        }
    return text;
}

std::string PropsCatalogueText()
{
    return "Props\n";
}

std::string LocationsCatalogueText()
{
    std::string text = "Locations";
    for (const DemoScene& scene : kDemoScenes)
        text += " " + std::string(scene.key) + " &" + std::string(scene.label);
    return text + " .\n";
}

bool WriteCatalogues(const std::string& root, std::string* error)
{
    // The && chain stops at the first failing write, so the files after it are not written.
    return WriteTreeText(root, CataloguePath(datapaths::kActorsCatalogue), ActorsCatalogueText(), error) &&
           WriteTreeText(root, CataloguePath(datapaths::kPropsCatalogue), PropsCatalogueText(), error) &&
           WriteTreeText(root, CataloguePath(datapaths::kLocationsCatalogue), LocationsCatalogueText(),
                         error);
}

bool WriteTuningFiles(const std::string& root, std::string* error)
{
    return WriteTreeText(root, datapaths::kAnimStepsFile, "1\n", error) &&
           WriteTreeText(root, datapaths::kMusicSyncFile, "0\n", error);
}

} // namespace datagen

// The module catalogues (actors, props, locations) and the two tuning files.
#pragma once

#include <string>

namespace datagen {

// modules/korvane/actors.txt, props.txt and locations.txt from the demo cast table.
bool WriteCatalogues(const std::string& root, std::string* error);
// The catalogue texts themselves.
std::string ActorsCatalogueText();
std::string PropsCatalogueText();
std::string LocationsCatalogueText();

// AnimsSteps.txt ("1") and MusicSync.txt ("0").
bool WriteTuningFiles(const std::string& root, std::string* error);

} // namespace datagen

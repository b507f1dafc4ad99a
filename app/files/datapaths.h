// Every path of the data tree the program reads, relative to the current directory.
//
// The program and the demo data generator (tools/datagen) both take their names from here, so the
// generated tree cannot drift from what the program looks for. Patterns with %s or %d are printf
// formats; folders end without a slash unless noted.
#pragma once

namespace datapaths {

// Tuning files, one integer each.
inline constexpr const char* kAnimStepsFile = "AnimsSteps.txt";
inline constexpr const char* kMusicSyncFile = "MusicSync.txt";

// Songs by number: "sounds/music%02d" + one of the extensions, tried in this order.
inline constexpr const char* kSongPattern = "sounds/music%02d";
inline constexpr const char* kSongExtensions[] = {".wav", ".mp3", ".snd"};
inline constexpr int kDemoSongIndex = 3; // "music04"

// Catalogues: modules/<module>/<kind>.txt.
inline constexpr const char* kModulesFolder = "modules";
inline constexpr const char* kDemoModule = "korvane";
inline constexpr const char* kActorsCatalogue = "actors.txt";
inline constexpr const char* kPropsCatalogue = "props.txt";
inline constexpr const char* kLocationsCatalogue = "locations.txt";

// Models.
inline constexpr const char* kLocationModelPattern = "locations/%s/geom.ozm";
inline constexpr const char* kActorModelPattern = "actors/%s/geom_main.ozm";
inline constexpr const char* kModelFolder = "art/ozm";

// Textures and pictures.
inline constexpr const char* kTextureFolder = "art/textures";
inline constexpr const char* kActorTextureSetPattern = "art/textures/actors/%s/set%d";
inline constexpr const char* kLayoutFolder = "art/layout/";            // + layout + ".bmp"
inline constexpr const char* kButtonsFolder = "art/textures/buttons/"; // + name + "/<state>.bmp|tga"
inline constexpr const char* kSelectButton = "select";                 // preview frames, .tga only
inline constexpr const char* kMenusFolder = "art/textures/menus/";     // page backgrounds
inline constexpr const char* kIconsFolder = "icons/misc/";             // under the texture folder
inline constexpr const char* kDigitStrip = "misc/nums.bmp";            // under the texture folder
inline constexpr const char* kSmallFireList = "art/textures/small_fire/fire.ifl";
inline constexpr const char* kBigFireList = "art/textures/big_fire/fire.ifl";
inline constexpr const char* kSmallFireTexture = "small_fire.tga";    // stage-0 name of small fire
inline constexpr const char* kBigFireTexture = "new_floor_fire2.tga"; // stage-0 name of big fire
inline constexpr const char* kDemoMovie = "art/movies/demo.mpg";

} // namespace datapaths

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
inline constexpr const char* kCatalogueExtension = ".txt";
inline constexpr const char* kDemoModule = "korvane";
inline constexpr const char* kActorsCatalogue = "actors.txt";
inline constexpr const char* kPropsCatalogue = "props.txt";
inline constexpr const char* kLocationsCatalogue = "locations.txt";

// Models.
inline constexpr const char* kLocationModelPattern = "locations/%s/geom.ozm";
inline constexpr const char* kActorModelPattern = "actors/%s/geom_main.ozm";
inline constexpr const char* kActorModelFile = "geom_main.ozm"; // the file of that pattern
inline constexpr const char* kModelFolder = "art/ozm";

// Textures and pictures.
inline constexpr const char* kTextureFolder = "art/textures";
inline constexpr const char* kActorTextureSetPattern = "art/textures/actors/%s/set%d";
inline constexpr const char* kLayoutFolder = "art/layout/";            // + layout + ".bmp"
inline constexpr const char* kBitmapExtension = ".bmp";                // layouts and pictures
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

// Page backgrounds: under the texture folder, or from the data tree's top where they name the
// texture folder themselves.
inline constexpr const char* kMainMenuBackground = "menus/w_MainMenu.bmp";
inline constexpr const char* kPlayVideoBackground = "menus/PlayVideo.bmp";
inline constexpr const char* kLoadVideoBackground = "menus/LoadVideo.bmp";
inline constexpr const char* kSaveVideoBackground = "menus/savevideo.bmp";
inline constexpr const char* kEditVideoBackground = "menus/d_EditVideo_F1-F4.bmp";
inline constexpr const char* kScreenOptionsBackground = "art/textures/menus/screenoptions.bmp";
inline constexpr const char* kRemakeVideoBackground = "menus/w_remakeVideo.bmp";
inline constexpr const char* kFireBackground = "art/textures/menus/w_fireBackground.bmp";
inline constexpr const char* kFireNoOptionsBackground = "art/textures/menus/w_fireBackground_nooptions.bmp";
inline constexpr const char* kSetUpBackground = "menus/w_setUpBackground.bmp";
inline constexpr const char* kCastingBackground = "menus/s_casting.bmp";
inline constexpr const char* kCastingNoOptionsBackground = "menus/CharacterSelectionA.bmp";
// The casting location screen's, by scene.
inline constexpr const char* kCastingLocationBackgrounds[] = {
    "menus/w_castingBBall.bmp", "menus/w_castingGrafWall.bmp", "menus/w_castingSCorner.bmp",
    "menus/w_castingWHouse.bmp"};
inline constexpr const char* kCharacterSelectionBackground = "menus/d_CharacterSelection.bmp";
// Also the casting location and performer screens' when they have nothing to offer.
inline constexpr const char* kCharacterSelectionNoOptionsBackground =
    "menus/d_CharacterSelection_nooptions.bmp";
inline constexpr const char* kPerformerWardrobeBackground = "menus/w_korvanetBackground.bmp";
inline constexpr const char* kExportVideoBackground = "menus/ExportVideo.bmp";
inline constexpr const char* kDancerWardrobeBackground = "menus/s_dancerwardrobe.bmp";
inline constexpr const char* kDancerWardrobeNoOptionBackground = "menus/s_dancerwardrobe_nooption.bmp";
inline constexpr const char* kLightingSelectionBackground = "menus/LightingSelection.bmp";
inline constexpr const char* kPropsSelectionBackground = "menus/PropsSelection.bmp";
inline constexpr const char* kSetOptionsPenthouseBackground = "menus/s_setoptions.bmp";
inline constexpr const char* kSetOptionsTubesBackground = "menus/s_setoptions_colors.bmp";
inline constexpr const char* kSetOptionsCarsBackground = "menus/s_setoptions_desert.bmp";

// Interface pictures under the texture folder.
inline constexpr const char* kMakerLogo = "tarnwell.bmp"; // in the icons folder
// The hub's scene tabs: per scene, the selected icon and the plain one.
inline constexpr const char* kHubTabIcons[4][2] = {
    {"icons/misc/w_basketball.bmp", "icons/misc/w_basketballg.bmp"},
    {"icons/misc/w_street.bmp", "icons/misc/w_streetg.bmp"},
    {"icons/misc/w_streetcorner.bmp", "icons/misc/w_streetcornerg.bmp"},
    {"icons/misc/w_warehouse.bmp", "icons/misc/w_warehouseg.bmp"},
};
inline constexpr const char* kTimePattern = "icons/misc/time_pattern.bmp"; // the time bar's track
inline constexpr const char* kTimeScrub = "icons/misc/time_scrub.bmp";     // and its thumb
inline constexpr const char* kZoomSliderPattern = "icons/misc/pattern_slider_down.bmp";
inline constexpr const char* kZoomSliderCursor = "icons/misc/cursor_slider2.bmp";
inline constexpr const char* kVideoExportedBadge = "icons/misc/y_videoexported.bmp"; // a finished export
inline constexpr const char* kSaveSlotBadgePattern = "buttons/y_save%d/2.bmp";       // by slot number
inline constexpr const char* kEscapeHint = "icons/misc/y_pressESC.bmp";
inline constexpr const char* kSavedNotice = "icons/misc/y_saved.bmp";
inline constexpr const char* kNoOptionsNotice = "icons/misc/y_nooptions.bmp";
// Name endings of the pictures that come in colour and in black and white.
inline constexpr const char* kColourPictureEnding = "_Color";
inline constexpr const char* kBlackAndWhitePictureEnding = "_BW";

} // namespace datapaths

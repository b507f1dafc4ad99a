/*
 * Describes a fixed set of user-interface screens as data. Each Screen holds a layout name, a list
 * of regions and a list of notes. A region pairs a colour key and an index with its use, a box and
 * two texts; KeyColourOf turns a key into its colour bytes, fractions and name. The builders in
 * the unnamed namespace each return one screen, Screens() calls them all once into a static table,
 * and FindScreen looks a layout up in it. FoldersOf splits a button's name at '|' into one or more
 * names.
 */
#include "tools/datagen/screens.h"

#include <array>

namespace datagen {

const KeyColour& KeyColourOf(Key key)
{
    // Indexed by the key's enumerator value, so entry N belongs to the Key whose value is N and
    // the order here must follow the enum; the fractions follow the bytes, 128 standing as 0.5 and
    // 192 as 0.75.
    static const std::array<KeyColour, 10> kColours{{
        {{255, 255, 255, 255}, 1.0f, 1.0f, 1.0f, "white"},
        {{128, 128, 128, 255}, 0.5f, 0.5f, 0.5f, "grey"},
        {{192, 192, 192, 255}, 0.75f, 0.75f, 0.75f, "light grey"},
        {{255, 255, 0, 255}, 1.0f, 1.0f, 0.0f, "yellow"},
        {{255, 255, 128, 255}, 1.0f, 1.0f, 0.5f, "light yellow"},
        {{128, 255, 255, 255}, 0.5f, 1.0f, 1.0f, "cyan"},
        {{255, 0, 255, 255}, 1.0f, 0.0f, 1.0f, "magenta"},
        {{255, 0, 0, 255}, 1.0f, 0.0f, 0.0f, "red"},
        {{0, 255, 0, 255}, 0.0f, 1.0f, 0.0f, "green"},
        {{0, 0, 255, 255}, 0.0f, 0.0f, 1.0f, "blue"},
    }};
    // The key's value must be below 10, the size of the table.
    return kColours[static_cast<size_t>(key)];
}

std::vector<std::string> FoldersOf(const Region& region)
{
    std::vector<std::string> out;
    // Only buttons yield names; every other use gives an empty list even when its name text is
    // set.
    if (region.use != Use::Button)
        return out;
    std::string_view rest = region.name;
    // Each pass takes the text up to the next bar: "y_save1|y_empty" gives "y_save1" then
    // "y_empty", an empty name gives nothing, "|a" gives "" and "a", and "a|" gives only "a"
    // because nothing follows the bar.
    while (!rest.empty()) {
        const size_t bar = rest.find('|');
        out.emplace_back(rest.substr(0, bar));
        // With no bar left, substr(0, npos) above took the whole rest, and clearing rest ends the
        // loop.
        rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
    }
    return out;
}

namespace {

using K = Key;
using U = Use;

// Back sits bottom left and accept/next bottom right wherever a page has room, so the pages
// that share one background (the no-options pictures) find them in the same place.
constexpr Box kBack{24, 548, 160, 40};
// kBack spans x 24 to 184 and kForward x 616 to 776, both at y 548 to 588.
constexpr Box kForward{616, 548, 160, 40};

// Entry k of these four arrays serves row k, that is slot k + 1, on the load and save pages; each
// save name splits at its bar into two names.
constexpr std::array<std::string_view, 7> kSaveSlots{"y_save1|y_empty", "y_save2|y_empty", "y_save3|y_empty",
                                                     "y_save4|y_empty", "y_save5|y_empty", "y_save6|y_empty",
                                                     "y_save7|y_empty"};
constexpr std::array<std::string_view, 7> kLoadSlots{"y_loadsaved1", "y_loadsaved2", "y_loadsaved3",
                                                     "y_loadsaved4", "y_loadsaved5", "y_loadsaved6",
                                                     "y_loadsaved7"};
constexpr std::array<std::string_view, 7> kSlotLabels{"Slot 1: empty", "Slot 2: empty", "Slot 3: empty",
                                                      "Slot 4: empty", "Slot 5: empty", "Slot 6: empty",
                                                      "Slot 7: empty"};
constexpr std::array<std::string_view, 7> kSlotNumbers{"1", "2", "3", "4", "5", "6", "7"};

// The timeline's bar and first readout under a main view, with the two placeholders the
// timeline's own play and stop would take (yellow 0 and 1).
void AddTimeline(Screen& s)
{
    // The slider then takes yellow 2 and the digits yellow 3 to 10, so the timeline's yellow
    // indices run 0 to 10 without a gap.
    s.regions.push_back({K::Yellow, 0, U::Placeholder, {2, 380, 3, 3}, "", ""});
    s.regions.push_back({K::Yellow, 1, U::Placeholder, {6, 380, 3, 3}, "", ""});
    s.regions.push_back({K::Yellow, 2, U::Slider, {12, 380, 628, 20}, "icons/misc/time_pattern.bmp", "Time"});
    // Eight digit boxes 14 apart on the same row: k = 7 is yellow 10, starting at x 750 and ending
    // at 762.
    for (int k = 0; k < 8; ++k)
        s.regions.push_back({K::Yellow, 3 + k, U::Digit, {652 + 14 * k, 380, 12, 36}, "misc/nums.bmp", ""});
}

// Five camera previews in a row along the bottom, each with room for its logo below.
void AddPreviews(Screen& s)
{
    // White 0 is left for each screen's main view, so the previews take white 1 to 5.
    static constexpr std::array<std::string_view, 5> kLabels{"Camera 1", "Camera 2", "Camera 3", "Camera 4",
                                                             "Camera 5"};
    // x = 12 + 116k: the fifth preview starts at 476 and ends at 580; all five span y 470 to 548.
    for (int k = 0; k < 5; ++k)
        s.regions.push_back({K::White, 1 + k, U::View, {12 + 116 * k, 470, 104, 78}, "", kLabels[k]});
}

// Four grey buttons stacked 72 apart at x 280, indices 0 to 3 from the top, with the heading and
// the Esc hint as notes.
Screen MainMenu()
{
    return {"MainMenu",
            {{K::Grey, 0, U::Button, {280, 200, 240, 56}, "y_playvideo", "Play video"},
             {K::Grey, 1, U::Button, {280, 272, 240, 56}, "y_remakevideo", "Remake video"},
             {K::Grey, 2, U::Button, {280, 344, 240, 56}, "y_loadversion", "Load video"},
             {K::Grey, 3, U::Button, {280, 416, 240, 56}, "y_screenoptions", "Screen options"}},
            {{300, 140, 16, "Make a music video"}, {24, 566, 12, "Esc quits"}}};
}

Screen LoadSavedVideo()
{
    Screen s{"loadsavedvideo", {}, {{160, 52, 12, "Saved videos"}}};
    for (int k = 0; k < 7; ++k) {
        // y = 68 + 56k: the last row, k = 6, starts at 404 and ends at 448, clear of the default
        // button at 472.
        const int y = 68 + 56 * k;
        s.regions.push_back({K::Grey, k, U::Button, {160, y, 320, 44}, kLoadSlots[k], kSlotLabels[k]});
        // Each row uses index k twice, once grey for the slot and once yellow for the button
        // beside it.
        s.regions.push_back({K::Yellow, k, U::Button, {496, y, 160, 44}, "y_smallexport", ""});
        // The slot's number is drawn as a note just left of the slot, 14 below its top.
        s.notes.push_back({128, y + 14, 16, kSlotNumbers[k]});
    }
    // Because the slots used grey 0 to 6, the default button and back carry on at grey 7 and 8.
    s.regions.push_back({K::Grey, 7, U::Button, {160, 472, 320, 40}, "y_loaddefault", "Default video"});
    s.regions.push_back({K::Grey, 8, U::Button, kBack, "y_back", "Back"});
    return s;
}

// Builds the same seven rows as LoadSavedVideo, with a narrower yellow clear button beside each
// slot.
Screen SaveVideo()
{
    Screen s{"savevideo", {}, {{160, 52, 12, "Click a slot to save your video there"}}};
    for (int k = 0; k < 7; ++k) {
        const int y = 68 + 56 * k;
        // Each slot name holds two names split at the bar, so FoldersOf returns two entries for
        // every slot button.
        s.regions.push_back({K::Grey, k, U::Button, {160, y, 320, 44}, kSaveSlots[k], kSlotLabels[k]});
        s.regions.push_back({K::Yellow, k, U::Button, {496, y, 120, 44}, "y_clear", ""});
        s.notes.push_back({128, y + 14, 16, kSlotNumbers[k]});
    }
    // Export and play sit side by side at x 160 and 376 as grey 7 and 8, leaving back and main
    // menu grey 9 and 10 in the shared corners.
    s.regions.push_back({K::Grey, 7, U::Button, {160, 472, 200, 40}, "y_exportmyvideo", "Export my video"});
    s.regions.push_back({K::Grey, 8, U::Button, {376, 472, 200, 40}, "y_playmyvideo", "Play my video"});
    s.regions.push_back({K::Grey, 9, U::Button, kBack, "y_back", "Back"});
    s.regions.push_back({K::Grey, 10, U::Button, kForward, "y_backtomainmenu", "Main menu"});
    // Red 0 is a picture box beside the first slot row.
    s.regions.push_back({K::Red, 0, U::Picture, {632, 68, 144, 56}, "icons/misc/y_saved.bmp", ""});
    return s;
}

// Three size buttons 192 apart are grey 0 to 2, and the mode toggle is yellow 0 with two names
// split at the bar, so back and next follow as grey 3 and 4.
Screen ScreenOptions()
{
    return {"screenoptions",
            {{K::Grey, 0, U::Button, {136, 200, 144, 48}, "y_small", "Small"},
             {K::Grey, 1, U::Button, {328, 200, 144, 48}, "y_medium", "Medium"},
             {K::Grey, 2, U::Button, {520, 200, 144, 48}, "y_large", "Large"},
             {K::Yellow,
              0,
              U::Button,
              {300, 320, 200, 48},
              "y_fullscreenmode|y_windowmode",
              "Full screen / window"},
             {K::Grey, 3, U::Button, kBack, "y_back", "Back"},
             {K::Grey, 4, U::Button, kForward, "y_next", "Next"}},
            {{136, 176, 14, "Window size"}, {300, 296, 14, "Display mode"}}};
}

Screen RemakeHub()
{
    Screen s{"w_remakeVideoButtons", {}, {{24, 52, 12, "Choose a scene, then its characters and fire"}}};
    static constexpr std::array<std::string_view, 4> kTabs{"y_scene1", "y_scene2", "y_scene3", "y_scene4"};
    static constexpr std::array<std::string_view, 4> kTabLabels{"Scene 1", "Scene 2", "Scene 3", "Scene 4"};
    static constexpr std::array<std::string_view, 4> kIcons{
        "icons/misc/w_basketball.bmp", "icons/misc/w_street.bmp", "icons/misc/w_streetcorner.bmp",
        "icons/misc/w_warehouse.bmp"};
    // Tab k and its icon share index k; each icon starts 40 right of its tab, so the 96-wide icon
    // centres under the 176-wide tab (24 + 88 = 64 + 48 = 112).
    for (int k = 0; k < 4; ++k) {
        s.regions.push_back({K::Grey, k, U::Button, {24 + 188 * k, 72, 176, 40}, kTabs[k], kTabLabels[k]});
        s.regions.push_back({K::LightYellow, k, U::Picture, {64 + 188 * k, 124, 96, 72}, kIcons[k], ""});
    }
    // White 0 is the preview, and the grey buttons continue at 4 after the four tabs.
    s.regions.push_back({K::White, 0, U::View, {24, 220, 400, 300}, "", "Scene preview"});
    s.regions.push_back({K::Grey, 4, U::Button, {456, 240, 320, 56}, "w_charactersTitle", "Characters"});
    s.regions.push_back({K::Grey, 5, U::Button, {456, 316, 320, 56}, "w_fireTitle", "Fire"});
    // Grey 6 and 7 are 4-by-4 boxes at x 792, so back and next take grey 8 and 9.
    s.regions.push_back({K::Grey, 6, U::Placeholder, {792, 400, 4, 4}, "", ""});
    s.regions.push_back({K::Grey, 7, U::Placeholder, {792, 410, 4, 4}, "", ""});
    s.regions.push_back({K::Grey, 8, U::Button, kBack, "y_back", "Back"});
    s.regions.push_back({K::Grey, 9, U::Button, kForward, "y_next", "Next"});
    return s;
}

// Grey indices run 0 to 3 for the scene tabs, 4 for a placeholder, 5 to 9 for the transport and 10
// and 11 for back and save; magenta, cyan, yellow and white each number from 0 on their own.
Screen EditVideo()
{
    Screen s{"dl_EditVideo", {}, {{452, 350, 12, "F1-F4 switch scenes"}}};
    static constexpr std::array<std::string_view, 4> kScenes{"y_scene1", "y_scene2", "y_scene3", "y_scene4"};
    static constexpr std::array<std::string_view, 4> kSceneLabels{"F1", "F2", "F3", "F4"};
    // Tabs at x = 344 + 112k along the top; the fourth starts at 680 and ends at 784.
    for (int k = 0; k < 4; ++k)
        s.regions.push_back(
            {K::Grey, k, U::Button, {344 + 112 * k, 8, 104, 32}, kScenes[k], kSceneLabels[k]});
    s.regions.push_back({K::White, 0, U::View, {12, 52, 424, 318}, "", "Main view"});
    s.regions.push_back({K::Magenta, 0, U::Button, {452, 52, 160, 36}, "ctrlpos", "Move"});
    s.regions.push_back({K::Magenta, 1, U::Button, {620, 52, 160, 36}, "ctrlrot", "Rotate"});
    s.regions.push_back({K::Magenta, 2, U::Button, {452, 96, 160, 36}, "ctrlscl", "Zoom"});
    s.regions.push_back({K::Magenta, 3, U::Button, {620, 96, 160, 36}, "ctrlreset", "Reset"});
    // The four arrows form a cross around x 616, y 212: up and down share x 596, and left and
    // right share y 192.
    s.regions.push_back({K::Magenta, 4, U::Button, {596, 148, 40, 40}, "up", "^"});
    s.regions.push_back({K::Magenta, 5, U::Button, {552, 192, 40, 40}, "left", "<"});
    s.regions.push_back({K::Magenta, 6, U::Button, {640, 192, 40, 40}, "right", ">"});
    s.regions.push_back({K::Magenta, 7, U::Button, {596, 236, 40, 40}, "down", "v"});
    s.regions.push_back({K::Cyan, 0, U::Button, {452, 300, 160, 36}, "y_eraseall", "Erase all"});
    // The timeline row at y 380 lies just below the main view, which ends at y 370.
    AddTimeline(s);
    // Grey 4 is a 3-by-3 box at the left end of the transport row, so the transport buttons start
    // at grey 5.
    s.regions.push_back({K::Grey, 4, U::Placeholder, {2, 424, 3, 3}, "", ""});
    static constexpr std::array<std::string_view, 5> kTransport{"y_rewind", "y_play", "y_rec", "y_stop",
                                                                "y_fastforward"};
    static constexpr std::array<std::string_view, 5> kTransportLabels{"Rewind", "Play", "Record", "Stop",
                                                                      "Forward"};
    // x = 12 + 104k for grey 5 to 9; the fifth starts at 428 and ends at 524.
    for (int k = 0; k < 5; ++k)
        s.regions.push_back(
            {K::Grey, 5 + k, U::Button, {12 + 104 * k, 424, 96, 36}, kTransport[k], kTransportLabels[k]});
    // The previews at y 470 take white 1 to 5 after the main view's white 0.
    AddPreviews(s);
    // Back and save use their own 92-wide boxes at x 596 and 696 instead of kBack and kForward.
    s.regions.push_back({K::Grey, 10, U::Button, {596, 552, 92, 40}, "y_back", "Back"});
    s.regions.push_back({K::Grey, 11, U::Button, {696, 552, 92, 40}, "y_save", "Save"});
    return s;
}

// Grey 0 to 3 start 108 apart along y 490 under the video, followed by the wider full-screen
// button at grey 4. Cyan 0 is a picture box with no file name, and cyan 1 is export.
Screen PlayVideo()
{
    return {"playvideo",
            {{K::Yellow, 0, U::Picture, {440, 8, 336, 32}, "icons/misc/y_pressESC.bmp", ""},
             {K::White, 0, U::View, {40, 56, 560, 420}, "", "Video"},
             {K::Cyan, 0, U::Picture, {616, 56, 160, 40}, "", ""},
             {K::Cyan, 1, U::Button, {616, 112, 160, 40}, "y_smallexport", "Export"},
             {K::Grey, 0, U::Button, {40, 490, 96, 40}, "y_rewind", "Rewind"},
             {K::Grey, 1, U::Button, {148, 490, 96, 40}, "y_stop", "Stop"},
             {K::Grey, 2, U::Button, {256, 490, 96, 40}, "y_play", "Play"},
             {K::Grey, 3, U::Button, {364, 490, 96, 40}, "y_fastforward", "Forward"},
             {K::Grey, 4, U::Button, {472, 490, 128, 40}, "y_fullscreen", "Full screen"},
             {K::Grey, 5, U::Button, kBack, "y_back", "Back"}},
            {}};
}

// Uses the same main-view box and timeline row as EditVideo, so those places coincide on both
// pages; the grey indices run 0 to 7 across the page.
Screen ExportVideo()
{
    Screen s{"ExportVideo", {}, {{452, 52, 12, "Format"}, {452, 220, 12, "Exports at most 30 seconds"}}};
    // The export trims the view to 4:3 inside this region, so it carries no label to peek out.
    s.regions.push_back({K::White, 0, U::View, {12, 52, 424, 318}, "", ""});
    s.regions.push_back({K::Grey, 0, U::Button, {452, 72, 156, 40}, "y_mpeg4", "MPEG-4"});
    s.regions.push_back({K::Grey, 1, U::Button, {620, 72, 156, 40}, "y_3gp", "3GP"});
    // Red 0 is a wide picture box under the format buttons, above the note at y 220.
    s.regions.push_back({K::Red, 0, U::Picture, {452, 140, 324, 60}, "icons/misc/y_videoexported.bmp", ""});
    AddTimeline(s);
    s.regions.push_back({K::Grey, 2, U::Button, {12, 424, 140, 40}, "y_startpoint", "Start point"});
    s.regions.push_back({K::Grey, 3, U::Button, {170, 424, 140, 40}, "y_myvideos", "My videos"});
    s.regions.push_back({K::Grey, 4, U::Button, {328, 424, 140, 40}, "y_export", "Export"});
    s.regions.push_back({K::Grey, 5, U::Button, {500, 424, 140, 40}, "y_endpoint", "End point"});
    AddPreviews(s);
    // Grey 6 is a 4-by-4 box at x 792, so back comes last as grey 7.
    s.regions.push_back({K::Grey, 6, U::Placeholder, {792, 470, 4, 4}, "", ""});
    s.regions.push_back({K::Grey, 7, U::Button, {596, 552, 92, 40}, "y_back", "Back"});
    return s;
}

// The character choice: a column of cast slots (red) and the characters of the current slot
// (blue); the graffiti wall's layout mirrors the others'. The page fills only the slots of the
// scene's cast members with a choice and the characters of the current one: the background
// leaves all these places bare.
Screen Casting(std::string_view layout, bool slotsOnRight)
{
    // With slots on the left, the slot column spans x 24 to 224 and the character columns start at
    // 296 and 536; with slots on the right, it spans 576 to 776 and the characters start at 24 and
    // 264.
    const int slotX = slotsOnRight ? 576 : 24;
    const int choiceX = slotsOnRight ? 24 : 296;
    Screen s{
        layout, {}, {{slotX, 52, 12, "Cast slots"}, {choiceX, 52, 12, "Characters for the chosen slot"}}};
    // Six red slots 56 apart (r = 5 at y 352); the six blue choices then fill two columns by c % 2
    // and three rows by c / 2, so c = 5 sits at choiceX + 240, y 184. Both have empty names and
    // labels.
    for (int r = 0; r < 6; ++r)
        s.regions.push_back({K::Red, r, U::Button, {slotX, 72 + 56 * r, 200, 44}, "", ""});
    // Character and slot buttons show the same pictures: give both the same shape.
    for (int c = 0; c < 6; ++c)
        s.regions.push_back(
            {K::Blue, c, U::Button, {choiceX + 240 * (c % 2), 72 + 56 * (c / 2), 200, 44}, "", ""});
    // Red and blue number their own regions, so back and accept are grey 0 and 1.
    s.regions.push_back({K::Grey, 0, U::Button, kBack, "y_back", "Back"});
    s.regions.push_back({K::Grey, 1, U::Button, kForward, "y_accept", "Accept"});
    return s;
}

// Red 0 is a tall picture column and blue 0 the strength slider, whose note sits 16 above it at y
// 460.
Screen FireButtons()
{
    return {"w_fireButtons",
            {{K::Red, 0, U::Picture, {320, 72, 160, 380}, "icons/misc/time_scrub.bmp", "Flame"},
             {K::Blue, 0, U::Slider, {200, 476, 400, 36}, "icons/misc/time_pattern.bmp", ""},
             {K::Grey, 0, U::Button, kBack, "y_back", "Back"},
             {K::Grey, 1, U::Button, kForward, "y_accept", "Accept"}},
            {{200, 460, 12, "Fire strength"}}};
}

// The strip's arrows show only while there is more to page to, and the props strip offers only
// as many options as the scene has: the background leaves their places bare.
Screen LightingSelection()
{
    // Cyan 0 and 1 are the left and right arrows of the strip at y 140, and cyan 2 and 3 those of
    // the strip at y 196; each pair spans x 452 to 776.
    return {"LightingSelection",
            {{K::White, 0, U::View, {24, 72, 400, 300}, "", "Scene preview"},
             {K::Grey, 0, U::Button, {452, 80, 156, 44}, "y_lighting1", "Lighting 1"},
             {K::Grey, 1, U::Button, {620, 80, 156, 44}, "y_lighting2", "Lighting 2"},
             {K::Cyan, 0, U::Button, {452, 140, 40, 40}, "y_left", ""},
             {K::Cyan, 1, U::Button, {736, 140, 40, 40}, "y_right", ""},
             {K::Cyan, 2, U::Button, {452, 196, 40, 40}, "y_left", ""},
             {K::Cyan, 3, U::Button, {736, 196, 40, 40}, "y_right", ""},
             {K::Grey, 2, U::Button, kBack, "y_back", "Back"},
             {K::Grey, 3, U::Button, kForward, "y_accept", "Accept"}},
            {}};
}

// Grey 0 is the one named button in its row, with grey 1 to 3 as placeholders 188 apart. Green 0
// to 3 form the second row, the cyan arrows pair as left and right twice, and red 0 is a wide
// picture below. Back and accept take grey 4 and 5.
Screen PropsSelection()
{
    return {"PropsSelection",
            {{K::Grey, 0, U::Button, {24, 72, 176, 40}, "y_car", ""},
             {K::Grey, 1, U::Placeholder, {212, 72, 176, 40}, "", ""},
             {K::Grey, 2, U::Placeholder, {400, 72, 176, 40}, "", ""},
             {K::Grey, 3, U::Placeholder, {588, 72, 176, 40}, "", ""},
             {K::Green, 0, U::Button, {24, 136, 176, 40}, "y_bronze", ""},
             {K::Green, 1, U::Button, {212, 136, 176, 40}, "y_flames", ""},
             {K::Green, 2, U::Button, {400, 136, 176, 40}, "y_blue", ""},
             {K::Green, 3, U::Button, {588, 136, 176, 40}, "y_silver", ""},
             {K::Cyan, 0, U::Button, {24, 200, 40, 40}, "y_left", ""},
             {K::Cyan, 1, U::Button, {76, 200, 40, 40}, "y_right", ""},
             {K::Cyan, 2, U::Button, {128, 200, 40, 40}, "y_left", ""},
             {K::Cyan, 3, U::Button, {180, 200, 40, 40}, "y_right", ""},
             {K::Red, 0, U::Picture, {200, 280, 400, 120}, "icons/misc/y_nooptions.bmp", ""},
             {K::Grey, 4, U::Button, kBack, "y_back", "Back"},
             {K::Grey, 5, U::Button, kForward, "y_accept", "Accept"}},
            {}};
}

// Three screens share this layout with three, four and six options: the background leaves the
// option places bare, so a screen with fewer options shows no empty buttons.
Screen SetOptions()
{
    // The names per option run 3, 3, 3, 2, 1, 1, in step with options 1 to 3 serving all three
    // screens, option 4 two of them and options 5 and 6 one.
    static constexpr std::array<std::string_view, 6> kOptions{"s_1car|s_penthouse1|s_tube1",
                                                              "s_2car|s_penthouse2|s_tube2",
                                                              "s_3car|s_penthouse3|s_tube3",
                                                              "s_4car|s_penthouse4",
                                                              "s_penthouse5",
                                                              "s_penthouse6"};
    Screen s{"sl_setoptions", {}, {{100, 96, 12, "Choose how the set looks"}}};
    // Two rows of three, column k % 3 and row k / 3: k = 4 sits at x 308, y 220.
    for (int k = 0; k < 6; ++k)
        s.regions.push_back(
            {K::Grey, k, U::Button, {100 + 208 * (k % 3), 120 + 100 * (k / 3), 192, 64}, kOptions[k], ""});
    s.regions.push_back({K::Grey, 6, U::Button, kBack, "y_back", "Back"});
    s.regions.push_back({K::Grey, 7, U::Button, kForward, "y_accept", "Accept"});
    return s;
}

// Four buttons 188 apart at y 160 with empty names are grey 0 to 3, then back and accept are 4 and
// 5.
Screen CastingOptions()
{
    static constexpr std::array<std::string_view, 4> kLabels{"Option 1", "Option 2", "Option 3", "Option 4"};
    Screen s{"sl_casting", {}, {{24, 136, 12, "Who dances in this scene"}}};
    for (int k = 0; k < 4; ++k)
        s.regions.push_back({K::Grey, k, U::Button, {24 + 188 * k, 160, 176, 56}, "", kLabels[k]});
    s.regions.push_back({K::Grey, 4, U::Button, kBack, "y_back", "Back"});
    s.regions.push_back({K::Grey, 5, U::Button, kForward, "y_accept", "Accept"});
    return s;
}

Screen CharacterSelection()
{
    // Row r's portrait lies in light-yellow region 3, 1, 2, 0 for rows 1 to 4.
    static constexpr std::array<std::string_view, 4> kPortraits{"Row 4", "Row 2", "Row 3", "Row 1"};
    Screen s{
        "dl_CharacterSelection", {}, {{200, 52, 12, "Dancers: one row a slot"}, {200, 340, 12, "Portraits"}}};
    // A 4-by-4 grid with index k in column k % 4 and row k / 4: k = 13 sits at x 348, y 264.
    for (int k = 0; k < 16; ++k)
        s.regions.push_back(
            {K::Grey, k, U::Button, {200 + 148 * (k % 4), 72 + 64 * (k / 4), 136, 48}, "", "Choice"});
    // The portraits use the same 148 step as the grid columns, starting at y 360 below the note at
    // 340.
    for (int k = 0; k < 4; ++k)
        s.regions.push_back({K::LightYellow, k, U::Picture, {200 + 148 * k, 360, 96, 96}, "", kPortraits[k]});
    s.regions.push_back({K::Grey, 16, U::Button, kBack, "y_back", "Back"});
    s.regions.push_back({K::Grey, 17, U::Button, kForward, "y_accept", "Accept"});
    return s;
}

// Light-yellow 0 is the location picture, beside the two colour buttons at grey 0 and 1.
Screen SetUpButtons()
{
    return {"w_setUpButtons",
            {{K::LightYellow, 0, U::Picture, {24, 72, 400, 300}, "", "Location picture"},
             {K::Grey, 0, U::Button, {456, 200, 148, 44}, "w_color", "Colour"},
             {K::Grey, 1, U::Button, {620, 200, 148, 44}, "w_blackAndWhite", "Black & white"},
             {K::Grey, 2, U::Button, kBack, "y_back", "Back"},
             {K::Grey, 3, U::Button, kForward, "y_accept", "Accept"}},
            {}};
}

// The look and glasses buttons fill grey 0 to 4 in two rows, and the colour pair takes grey 5 and
// 6 under its own note.
Screen PerformerWardrobe()
{
    return {"w_korvanetOptionsButtons",
            {{K::LightYellow, 0, U::Picture, {24, 72, 300, 400}, "", "Look"},
             {K::Grey, 0, U::Button, {344, 96, 136, 44}, "w_KV1", "Look 1"},
             {K::Grey, 1, U::Button, {492, 96, 136, 44}, "w_KV_aviatorGlasses", "Aviators"},
             {K::Grey, 2, U::Button, {640, 96, 136, 44}, "w_KV_smokeGlasses", "Smoke glasses"},
             {K::Grey, 3, U::Button, {344, 152, 136, 44}, "w_KV2", "Look 2"},
             {K::Grey, 4, U::Button, {492, 152, 136, 44}, "w_KV_noGlasses", "No glasses"},
             {K::Grey, 5, U::Button, {344, 240, 136, 44}, "w_color", "Colour"},
             {K::Grey, 6, U::Button, {492, 240, 136, 44}, "w_blackAndWhite", "Black & white"},
             {K::Grey, 7, U::Button, kBack, "y_back", "Back"},
             {K::Grey, 8, U::Button, kForward, "y_accept", "Accept"}},
            {{344, 76, 12, "Look and glasses"}, {344, 220, 12, "Colour"}}};
}

Screen DancerWardrobe()
{
    Screen s{"s_dancerwardrobe", {}, {{40, 72, 12, "One row a dancer: choose a look"}}};
    // A 4-by-3 grid: k = 11 sits at column 3, row 2, x 592, y 256.
    for (int k = 0; k < 12; ++k)
        s.regions.push_back(
            {K::Grey, k, U::Button, {40 + 184 * (k % 4), 96 + 80 * (k / 4), 168, 56}, "", "Look"});
    s.regions.push_back({K::Grey, 12, U::Button, kBack, "y_back", "Back"});
    s.regions.push_back({K::Grey, 13, U::Button, kForward, "y_accept", "Accept"});
    return s;
}

} // namespace

const std::vector<Screen>& Screens()
{
    // Each builder runs once, on the first call, and the table lives to the end of the program, so
    // the references and pointers handed out stay valid; the two Casting entries differ in layout
    // name and in which side the slots take.
    static const std::vector<Screen> kScreens{
        MainMenu(),
        PlayVideo(),
        ScreenOptions(),
        LoadSavedVideo(),
        EditVideo(),
        SaveVideo(),
        RemakeHub(),
        PropsSelection(),
        LightingSelection(),
        ExportVideo(),
        CharacterSelection(),
        SetOptions(),
        CastingOptions(),
        Casting("w_casting_Buttons_BBall_SCorner_WHouse", false),
        Casting("w_casting_Buttons_GraffWall", true),
        PerformerWardrobe(),
        FireButtons(),
        SetUpButtons(),
        DancerWardrobe(),
    };
    return kScreens;
}

// A linear search over Screens() with an exact, case-sensitive match ("MainMenu" but "playvideo").
// The first screen with the name wins, and an unknown name gives nullptr.
const Screen* FindScreen(std::string_view layout)
{
    for (const Screen& s : Screens())
        if (s.layout == layout)
            return &s;
    return nullptr;
}

} // namespace datagen

/*
 * Paints and writes the menu background bitmaps of the generated tree. Each spec names the bitmap
 * file, the screen layout whose regions it paints, a title and an optional message. A background
 * is a vertical gradient with the title over it, then the layout's regions, each drawn or left
 * bare by LookOf, then the layout's notes. A non-empty message marks a page with no options: only
 * the region named y_back is drawn, and the message is centred instead of the notes.
 * WriteBackgrounds draws and writes the specs in list order and stops at the first failure.
 */
#include "tools/datagen/backgrounds.h"

#include "app/files/datapaths.h"
#include "tools/datagen/cast.h"
#include "tools/datagen/lettering.h"
#include "tools/datagen/screens.h"
#include "tools/datagen/theme.h"
#include "tools/datagen/treefiles.h"

namespace datagen {

// Built once on the first call and kept for the run. Several files share a layout: the casting
// backgrounds of scenes 0, 2 and 3 all use one button layout, and the two wardrobe files differ
// only by their message.
const std::vector<BackgroundSpec>& Backgrounds()
{
    // Reads kDemoScenes[0] to [3] when the list is built, so that table needs at least four
    // entries by then.
    auto characters = [](size_t scene) { return "Characters: " + std::string(kDemoScenes[scene].label); };
    static const std::vector<BackgroundSpec> kBackgrounds{
        {"w_MainMenu.bmp", "MainMenu", "ZelvoMaker", ""},
        {"PlayVideo.bmp", "playvideo", "Play video", ""},
        {"screenoptions.bmp", "screenoptions", "Screen options", ""},
        {"LoadVideo.bmp", "loadsavedvideo", "Load a saved video", ""},
        {"d_EditVideo_F1-F4.bmp", "dl_EditVideo", "Edit video", ""},
        {"savevideo.bmp", "savevideo", "Save your video", ""},
        {"w_remakeVideo.bmp", "w_remakeVideoButtons", "Remake the video", ""},
        {"PropsSelection.bmp", "PropsSelection", "Props", ""},
        {"LightingSelection.bmp", "LightingSelection", "Lighting", ""},
        {"ExportVideo.bmp", "ExportVideo", "Export video", ""},
        {"d_CharacterSelection.bmp", "dl_CharacterSelection", "Dancers", ""},
        {"d_CharacterSelection_nooptions.bmp", "w_casting_Buttons_BBall_SCorner_WHouse", "Characters",
         "No characters to choose in this scene"},
        {"s_dancerwardrobe.bmp", "s_dancerwardrobe", "Dancer wardrobe", ""},
        {"s_dancerwardrobe_nooption.bmp", "s_dancerwardrobe", "Dancer wardrobe", "No dancer looks to choose"},
        {"s_setoptions.bmp", "sl_setoptions", "Penthouse set", ""},
        {"s_setoptions_colors.bmp", "sl_setoptions", "Tube colours", ""},
        {"s_setoptions_desert.bmp", "sl_setoptions", "Cars", ""},
        {"s_casting.bmp", "sl_casting", "Casting", ""},
        {"CharacterSelectionA.bmp", "sl_casting", "Casting", "No casting options in this scene"},
        {"w_castingBBall.bmp", "w_casting_Buttons_BBall_SCorner_WHouse", characters(0), ""},
        {"w_castingGrafWall.bmp", "w_casting_Buttons_GraffWall", characters(1), ""},
        {"w_castingSCorner.bmp", "w_casting_Buttons_BBall_SCorner_WHouse", characters(2), ""},
        {"w_castingWHouse.bmp", "w_casting_Buttons_BBall_SCorner_WHouse", characters(3), ""},
        {"w_korvanetBackground.bmp", "w_korvanetOptionsButtons", "Performer wardrobe", ""},
        {"w_fireBackground.bmp", "w_fireButtons", "Fire", ""},
        {"w_fireBackground_nooptions.bmp", "w_fireButtons", "Fire", "This scene has no fire"},
        {"w_setUpBackground.bmp", "w_setUpButtons", "Set-up", ""},
    };
    return kBackgrounds;
}

namespace {

// The main menu gets its name large and centred with a short accent line under it. Every other
// page gets a 46-pixel band with a 2-pixel accent rule beneath it and its title at size 24.
void DrawTitle(Canvas& canvas, const BackgroundSpec& spec, Lettering& text)
{
    if (spec.layout == "MainMenu") {
        // The first page carries the program's name large, centred above its buttons.
        text.DrawCentred(canvas, {0, 60, kLayoutWidth, 60}, spec.title, 48, theme::kTitle, true);
        canvas.FillBox({300, 128, 200, 2}, theme::kAccent);
        return;
    }
    canvas.FillBox({0, 0, kLayoutWidth, 46}, theme::kTitleBand);
    canvas.FillBox({0, 46, kLayoutWidth, 2}, theme::kAccent);
    // The export prints its progress line at the top left of the screen: its title goes right.
    const int x = spec.layout == "ExportVideo" ? kLayoutWidth - 24 - text.Width(spec.title, 24) : 24;
    text.Draw(canvas, x, 14, spec.title, 24, theme::kTitle);
}

// How the background shows a region: a panel in its fill and edge colours, or nothing.
struct RegionLook {
    // False makes DrawRegion paint nothing, so the gradient shows through.
    bool shown;
    Rgba fill;
    Rgba edge;
};

// Views, digits and sliders are always drawn. Pictures and buttons are drawn only when they carry
// a label. Placeholders are never drawn.
RegionLook LookOf(const Region& region)
{
    const bool labelled = !region.label.empty();
    switch (region.use) {
    case Use::View:
        return {true, theme::kViewFill, theme::kViewEdge};
    case Use::Digit:
    case Use::Slider:
        return {true, theme::kGrooveFill, theme::kPanelEdge};
    case Use::Picture:
        return {labelled, theme::kPictureFill, theme::kPictureEdge};
    case Use::Button:
        return {labelled, theme::kPanelFill, theme::kPanelEdge};
    case Use::Placeholder:
        break;
    }
    // Reached for Placeholder and for any use the switch does not name.
    return {false, {}, {}};
}

void DrawRegion(Canvas& canvas, const Region& region, Lettering& text)
{
    const RegionLook look = LookOf(region);
    if (!look.shown)
        return;
    const Box& b = region.box;
    canvas.FillBox(b, look.fill);
    canvas.Frame(b, look.edge);
    // Views carry their label at size 14 when at least 200 wide, otherwise 10. Other labels are
    // centred at the size FitSize gives for the box's width less 10, half its height and 18.
    const std::string label(region.label);
    if (label.empty())
        return;
    // A view's label sits in its corner: the 3D picture covers the rest.
    if (region.use == Use::View)
        text.Draw(canvas, b.x + 8, b.y + 8, label, b.w >= 200 ? 14 : 10, theme::kViewText);
    else
        text.DrawCentred(canvas, b, label, text.FitSize(label, b.w - 10, b.h / 2, 18), theme::kLabel);
}

// The only region drawn on a page whose spec has a message.
bool KeptOnNoOptions(const Region& region)
{
    return region.name == "y_back";
}

} // namespace

Canvas DrawBackground(const BackgroundSpec& spec)
{
    // Gradient first, then the title over it, then the regions over both; the later layers cover
    // the earlier ones.
    Canvas canvas(kLayoutWidth, kLayoutHeight);
    canvas.VerticalGradient({0, 0, kLayoutWidth, kLayoutHeight}, theme::kBackTop, theme::kBackBottom);
    Lettering& text = Lettering::Get();
    DrawTitle(canvas, spec, text);
    const Screen* screen = FindScreen(spec.layout);
    // A layout name with no screen still yields a background: the gradient and the title only.
    if (!screen)
        return canvas;
    const bool noOptions = !spec.message.empty();
    for (const Region& region : screen->regions)
        if (!noOptions || KeptOnNoOptions(region))
            DrawRegion(canvas, region, text);
    if (noOptions) {
        text.DrawCentred(canvas, {0, 250, kLayoutWidth, 60}, std::string(spec.message), 24, theme::kTitle,
                         true);
        return canvas;
    }
    // Notes appear only on pages without a message.
    for (const Note& note : screen->notes)
        text.Draw(canvas, note.x, note.y, std::string(note.text), note.size, theme::kNote);
    return canvas;
}

bool WriteBackgrounds(const std::string& root, std::string* error)
{
    // Each file goes under the menus folder. The first failing write returns false at once, and
    // the files written before it stay on disk.
    for (const BackgroundSpec& spec : Backgrounds())
        if (!WriteTreeBmp(root, std::string(datapaths::kMenusFolder) + std::string(spec.file),
                          DrawBackground(spec), error))
            return false;
    return true;
}

} // namespace datagen

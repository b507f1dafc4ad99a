/*
 * Builds the list of button folders with their captions or arrow marks, sizes each button picture
 * from the screen region that uses its folder, paints three states per folder and writes them as
 * BMPs, then writes four transparent select frames as 32-bit TGAs. MakeButtonFolders runs once and
 * ButtonFolders caches the result. WriteButtons walks that list, and for every folder and state
 * DrawButton asks ButtonPictureBox for the size and LookOf for the theme colours, then draws
 * either lettering or a mark. The first failed write returns false with its error, and the folders
 * after it are not written.
 */
#include "tools/datagen/buttons.h"

#include "app/files/datapaths.h"
#include "tools/datagen/cast.h"
#include "tools/datagen/lettering.h"
#include "tools/datagen/screens.h"
#include "tools/datagen/theme.h"
#include "tools/datagen/treefiles.h"

#include <algorithm>
#include <array>

namespace datagen {

namespace {

// Fixed captions come first, then numbered families generated in loops. An entry with an empty
// caption carries a mark instead, and a Blank entry is painted with no content.
std::vector<ButtonSpec> MakeButtonFolders()
{
    using M = ButtonMark;
    std::vector<ButtonSpec> out{
        {"y_playvideo", "Play video"},
        {"y_remakevideo", "Remake video"},
        {"y_loadversion", "Load video"},
        {"y_screenoptions", "Screen options"},
        {"y_smallexport", "Export"},
        {"y_loaddefault", "Default video"},
        {"y_back", "Back"},
        {"y_empty", "Empty slot"},
        {"y_clear", "Clear"},
        {"y_exportmyvideo", "Export my video"},
        {"y_playmyvideo", "Play my video"},
        {"y_backtomainmenu", "Main menu"},
        {"y_small", "Small"},
        {"y_medium", "Medium"},
        {"y_large", "Large"},
        {"y_next", "Next"},
        {"y_fullscreenmode", "Full screen"},
        {"y_windowmode", "Window"},
        {"w_charactersTitle", "Characters"},
        {"w_fireTitle", "Fire"},
        {"y_left", "", M::Left},
        {"y_right", "", M::Right},
        {"y_eraseall", "Erase all"},
        {"y_rewind", "Rewind"},
        {"y_play", "Play"},
        {"y_rec", "Record"},
        {"y_stop", "Stop"},
        {"y_fastforward", "Forward"},
        {"y_save", "Save"},
        {"y_fullscreen", "Full screen"},
        {"y_mpeg4", "MPEG-4"},
        {"y_3gp", "3GP"},
        {"y_startpoint", "Start point"},
        {"y_endpoint", "End point"},
        {"y_export", "Export"},
        {"y_myvideos", "My videos"},
        {"y_accept", "Accept"},
        // The program prints the mode buttons' captions itself.
        {"ctrlpos", "", M::Blank},
        {"ctrlrot", "", M::Blank},
        {"ctrlscl", "", M::Blank},
        {"ctrlreset", "", M::Blank},
        {"up", "", M::Up},
        {"left", "", M::Left},
        {"right", "", M::Right},
        {"down", "", M::Down},
        // Pages that are never entered.
        {"play", "Play"},
        {"stop", "Stop"},
        {"y_lighting1", "Lighting 1"},
        {"y_lighting2", "Lighting 2"},
        {"y_car", "Car"},
        {"y_bronze", "Bronze"},
        {"y_flames", "Flames"},
        {"y_blue", "Blue"},
        {"y_silver", "Silver"},
        {"s_dremmick", "Dremmick"},
        {"s_dancer1a", "Dancer 1"},
        {"s_dancer2a", "Dancer 2"},
        {"s_dancer3a", "Dancer 3"},
        {"w_color", "Colour"},
        {"w_blackAndWhite", "Black & white"},
        {"w_KV1", "Look 1"},
        {"w_KV2", "Look 2"},
        {"w_KV_noGlasses", "No glasses"},
        {"w_KV_smokeGlasses", "Smoke glasses"},
        {"w_KV_aviatorGlasses", "Aviators"},
    };
    // Seven load slots and seven save slots share their captions: for k = 3, both y_loadsaved3 and
    // y_save3 read "Video 3".
    for (int k = 1; k <= 7; ++k) {
        out.push_back({"y_loadsaved" + std::to_string(k), "Video " + std::to_string(k)});
        out.push_back({"y_save" + std::to_string(k), "Video " + std::to_string(k)});
    }
    // One scene button per demo scene, numbered from 1 and prefixed with a function-key label. The
    // first scene, labelled Court, becomes y_scene1 with the caption "F1 Court".
    for (size_t k = 0; k < kDemoScenes.size(); ++k)
        out.push_back({"y_scene" + std::to_string(k + 1),
                       "F" + std::to_string(k + 1) + " " + std::string(kDemoScenes[k].label)});
    // Only k == 1 takes the singular, giving "1 car" and then "2 cars" up to "4 cars". The folders
    // run from s_1car to s_4car.
    for (int k = 1; k <= 4; ++k)
        out.push_back({"s_" + std::to_string(k) + "car", std::to_string(k) + (k == 1 ? " car" : " cars")});
    for (int k = 1; k <= 6; ++k)
        out.push_back({"s_penthouse" + std::to_string(k), "Penthouse " + std::to_string(k)});
    for (int k = 1; k <= 3; ++k)
        out.push_back({"s_tube" + std::to_string(k), "Tubes " + std::to_string(k)});
    // Adds one folder per item of every cast group with two items, named after the cast item so
    // the button and the cast entry share a name. With the current table each scene adds four,
    // sixteen in all; the single-item groups add none.
    for (const DemoScene& scene : kDemoScenes)
        for (const CastGroup& group : scene.cast) {
            if (group.ItemCount() < 2)
                continue;
            out.push_back({std::string(group.first.name), std::string(group.first.label)});
            out.push_back({std::string(group.second.name), std::string(group.second.label)});
        }
    return out;
}

// State 0 maps to the normal look and 1 to hover. Every other value, 2 included, maps to the
// pressed look.
const theme::ButtonLook& LookOf(int state)
{
    return state == 0 ? theme::kNormal : state == 1 ? theme::kHover : theme::kPressed;
}

// Draws a triangle centred in the box with r at 28% of the shorter side. The tip is r from the
// centre and the base is 0.7 r on the opposite side. A 40 x 20 box gives r = 5.6. Caption and
// Blank add nothing here.
void DrawMark(Canvas& canvas, ButtonMark mark, const Box& b, Rgba colour)
{
    const float cx = b.x + b.w / 2.0f;
    const float cy = b.y + b.h / 2.0f;
    const float r = std::min(b.w, b.h) * 0.28f;
    switch (mark) {
    case ButtonMark::Up:
        canvas.FillTriangle(cx, cy - r, cx + r, cy + r * 0.7f, cx - r, cy + r * 0.7f, colour);
        break;
    case ButtonMark::Down:
        canvas.FillTriangle(cx - r, cy - r * 0.7f, cx + r, cy - r * 0.7f, cx, cy + r, colour);
        break;
    case ButtonMark::Left:
        canvas.FillTriangle(cx - r, cy, cx + r * 0.7f, cy - r, cx + r * 0.7f, cy + r, colour);
        break;
    case ButtonMark::Right:
        canvas.FillTriangle(cx - r * 0.7f, cy - r, cx + r, cy, cx - r * 0.7f, cy + r, colour);
        break;
    case ButtonMark::Caption:
    case ButtonMark::Blank:
        break;
    }
}

} // namespace

// Built on the first call and kept as a function-local static. Every later call returns the same
// vector.
const std::vector<ButtonSpec>& ButtonFolders()
{
    static const std::vector<ButtonSpec> kFolders = MakeButtonFolders();
    return kFolders;
}

// Screens and their regions are searched in order, and the first region whose folders include this
// one gives the size: the region's width and height less one, placed at the origin.
Box ButtonPictureBox(const std::string& folder)
{
    for (const Screen& screen : Screens())
        for (const Region& region : screen.regions)
            for (const std::string& name : FoldersOf(region))
                if (name == folder)
                    return {0, 0, region.box.w - 1, region.box.h - 1};
    // Character buttons are placed by the page, in the character choice's regions.
    const Screen* casting = FindScreen("w_casting_Buttons_BBall_SCorner_WHouse");
    for (const Region& region : casting->regions)
        if (region.key == Key::Blue)
            return {0, 0, region.box.w - 1, region.box.h - 1};
    // Reached only when no region names the folder and the casting screen has no Blue-keyed
    // region.
    return {0, 0, 159, 39};
}

// The picture takes the region's size. The gradient and frame come from the state's look. The
// content box is inset by the edge width plus 2 and then moved right and down by the look's shift.
Canvas DrawButton(const ButtonSpec& spec, int state)
{
    const Box box = ButtonPictureBox(spec.folder);
    const theme::ButtonLook& look = LookOf(state);
    Canvas canvas(box.w, box.h);
    canvas.VerticalGradient(box, look.top, look.bottom);
    canvas.Frame(box, look.edge, look.edgeWidth);
    Box inner = box.Inset(look.edgeWidth + 2);
    inner.x += look.shift;
    inner.y += look.shift;
    if (spec.mark == ButtonMark::Caption) {
        Lettering& text = Lettering::Get();
        // The height limit is 55% of the inner height in integer arithmetic: an inner height of 30
        // allows 30 * 55 / 100 = 16. The width limit leaves 4 pixels spare.
        const int size = text.FitSize(spec.caption, inner.w - 4, inner.h * 55 / 100, 20);
        text.DrawCentred(canvas, inner, spec.caption, size, look.caption, state != 2);
    } else {
        DrawMark(canvas, spec.mark, inner, look.caption);
    }
    return canvas;
}

// The state indexes the edge table directly. The 64 x 48 canvas starts fully transparent and only
// a 2-pixel frame is coloured, so its inside stays at alpha 0.
Canvas DrawSelectFrame(int state)
{
    static constexpr std::array<Rgba, 4> kEdges{{
        {170, 180, 200, 255}, // normal
        {156, 224, 255, 255}, // hover
        {255, 190, 70, 255},  // pressed
        {110, 235, 130, 255}, // selected
    }};
    Canvas canvas(64, 48, {0, 0, 0, 0});
    canvas.Frame({0, 0, 64, 48}, kEdges[static_cast<size_t>(state)], 2);
    return canvas;
}

bool WriteButtons(const std::string& root, std::string* error)
{
    // Paths join kButtonsFolder directly to the folder name; no separator is added between them
    // here.
    const std::string buttons = datapaths::kButtonsFolder;
    // Three pictures per folder, named after their state: 0.bmp, 1.bmp and 2.bmp.
    for (const ButtonSpec& spec : ButtonFolders())
        for (int state = 0; state < 3; ++state)
            if (!WriteTreeBmp(root, buttons + spec.folder + "/" + std::to_string(state) + ".bmp",
                              DrawButton(spec, state), error))
                return false;
    // The select frames go out as TGA with alpha (the true argument) so their transparent inside
    // is kept. The BMP pictures above are written at 24 bits.
    for (int state = 0; state < 4; ++state)
        if (!WriteTreeTga(root, buttons + datapaths::kSelectButton + "/" + std::to_string(state) + ".tga",
                          DrawSelectFrame(state), true, error))
            return false;
    return true;
}

} // namespace datagen

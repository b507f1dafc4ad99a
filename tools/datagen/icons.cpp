/*
 * Defines every icon picture as a path paired with a function that draws it, and writes them all
 * as BMPs under the texture folder. Icons starts with fixed entries (slider tracks and thumbs, the
 * logo, notices and the digit strip), then appends scene icons, look portraits and character
 * portraits built from the cast table. A draw function runs only when WriteIcons calls it, one
 * picture at a time, and the first failed write stops the run. DrawScene and DrawFigure scale
 * their shapes to whatever box they are given.
 */
#include "tools/datagen/icons.h"

#include "app/files/datapaths.h"
#include "tools/datagen/cast.h"
#include "tools/datagen/lettering.h"
#include "tools/datagen/theme.h"
#include "tools/datagen/treefiles.h"

#include <array>

namespace datagen {

namespace {

// Each scene's own colour in its icons (court orange, graffiti magenta, street blue, warehouse
// brown), the order of the scene table.
constexpr std::array<Rgba, 4> kSceneColours{{
    {214, 112, 38, 255},
    {196, 60, 170, 255},
    {60, 120, 200, 255},
    {150, 104, 60, 255},
}};

// A solid plate in the fill colour with a 2-pixel frame in the title colour; the text is centred
// over the whole plate.
Canvas Notice(int w, int h, const std::string& text, Rgba fill, Rgba ink)
{
    Canvas canvas(w, h, fill);
    canvas.Frame({0, 0, w, h}, theme::kTitle, 2);
    Lettering::Get().DrawCentred(canvas, {0, 0, w, h}, text, 0, ink, false);
    return canvas;
}

// A 256 x 16 groove with a one-pixel edge and a 2-pixel line in the given colour across rows 7 and
// 8. Ticks go every 16 pixels from x = 16 to x = 240, fifteen in all.
Canvas Track(Rgba line)
{
    Canvas canvas(256, 16, theme::kGrooveFill);
    canvas.Frame({0, 0, 256, 16}, theme::kPanelEdge);
    canvas.FillBox({2, 7, 252, 2}, line);
    for (int x = 16; x < 256; x += 16)
        canvas.FillBox({x, 3, 1, 10}, theme::kPanelEdge);
    return canvas;
}

// A 32 x 32 knob: a light gradient, a 3-pixel frame and a 2 x 18 centre bar, both in the edge
// colour.
Canvas Thumb(Rgba edge)
{
    Canvas canvas(32, 32, {0, 0, 0, 255});
    canvas.VerticalGradient({0, 0, 32, 32}, {244, 246, 252, 255}, {180, 190, 210, 255});
    canvas.Frame({0, 0, 32, 32}, edge, 3);
    canvas.FillBox({15, 7, 2, 18}, edge);
    return canvas;
}

// A 64 x 64 plate with a large letter in the upper 40 rows and a small word in a 16-row band below
// it.
Canvas Logo()
{
    Canvas canvas(64, 64, {20, 70, 90, 255});
    canvas.Frame({0, 0, 64, 64}, theme::kAccent, 2);
    Lettering& text = Lettering::Get();
    text.DrawCentred(canvas, {0, 4, 64, 40}, "T", 36, theme::kTitle, true);
    text.DrawCentred(canvas, {0, 44, 64, 16}, "tarnwell", 9, theme::kTitle, false);
    return canvas;
}

// A small picture of a location: its colour and a shape that says what it is.
void DrawScene(Canvas& canvas, const Box& b, size_t scene)
{
    // scene indexes kSceneColours, so it must be between 0 and 3. The sky fades from 45% to 20% of
    // the scene colour, and the bottom third is ground at 80%. In a 72-row box the ground starts
    // at row 48 and fills 24 rows.
    const Rgba colour = kSceneColours[scene];
    canvas.VerticalGradient(b, Scaled(colour, 0.45f), Scaled(colour, 0.2f));
    const int ground = b.y + b.h * 2 / 3;
    canvas.FillBox({b.x, ground, b.w, b.Bottom() - ground + 1}, Scaled(colour, 0.8f));
    // Shapes are laid out on a 96-unit-wide grid scaled by u. A 96-wide icon uses the numbers as
    // pixels, while a 256-wide one multiplies them by about 2.67. The box helper truncates each
    // scaled value.
    const float u = b.w / 96.0f;
    auto box = [&](float x, float y, float w, float h) {
        return Box{b.x + static_cast<int>(x * u), b.y + static_cast<int>(y * u), static_cast<int>(w * u),
                   static_cast<int>(h * u)};
    };
    switch (scene) {
    case 0: // court: backboard and hoop
        canvas.FillBox(box(58, 8, 26, 18), {235, 235, 235, 255});
        canvas.FillBox(box(70, 26, 2, 22), {200, 200, 200, 255});
        canvas.FillDisc(b.x + 66 * u, b.y + 28 * u, 6 * u, {230, 60, 40, 255});
        canvas.FillDisc(b.x + 66 * u, b.y + 28 * u, 4 * u, Scaled(colour, 0.45f));
        canvas.FillDisc(b.x + 24 * u, b.y + 44 * u, 7 * u, {240, 130, 40, 255});
        break;
    case 1: // graffiti wall: paint on bricks
        canvas.FillBox(box(6, 8, 84, 38), {120, 110, 110, 255});
        canvas.FillDisc(b.x + 24 * u, b.y + 26 * u, 11 * u, {240, 60, 200, 255});
        canvas.FillDisc(b.x + 50 * u, b.y + 22 * u, 9 * u, {90, 230, 90, 255});
        canvas.FillDisc(b.x + 72 * u, b.y + 30 * u, 10 * u, {250, 220, 60, 255});
        break;
    case 2: // street corner: two buildings with lit windows
        canvas.FillBox(box(10, 6, 30, 42), {40, 50, 80, 255});
        canvas.FillBox(box(52, 14, 34, 34), {50, 60, 96, 255});
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                canvas.FillBox(box(14 + 9.0f * col, 10 + 12.0f * row, 5, 6), {250, 220, 120, 255});
                canvas.FillBox(box(57 + 10.0f * col, 18 + 10.0f * row, 5, 5), {250, 220, 120, 255});
            }
        break;
    default: // warehouse: stacked crates
        for (const Box& crate :
             {box(12, 28, 22, 20), box(36, 28, 22, 20), box(24, 8, 22, 20), box(64, 20, 24, 28)}) {
            canvas.FillBox(crate, {196, 150, 90, 255});
            // The crate frame is 2 * u wide, which gives 2 at 96 pixels and 5 at 256. The floor of
            // 1 keeps a frame on icons narrower than 48, where 2 * u would truncate to 0.
            canvas.Frame(crate, {110, 76, 40, 255}, std::max(1, static_cast<int>(2 * u)));
        }
        break;
    }
}

// The label band and text are drawn before the unselected treatment, so greyscale and the 35%
// darkening cover them too. The frame is drawn last and is not greyed: white and 2 pixels wide
// when selected, the panel edge colour and 1 pixel otherwise.
Canvas SceneIcon(size_t scene, bool selected, int w, int h, bool label)
{
    Canvas canvas(w, h);
    DrawScene(canvas, {0, 0, w, h}, scene);
    if (label) {
        // The band is the bottom 18 rows, darkened by blending black at 55%.
        canvas.BlendBox({0, h - 18, w, 18}, {0, 0, 0, 255}, 0.55f);
        Lettering::Get().DrawCentred(canvas, {0, h - 18, w, 18}, std::string(kDemoScenes[scene].label), 11,
                                     theme::kTitle, false);
    }
    if (!selected) {
        canvas.Greyscale({0, 0, w, h});
        canvas.BlendBox({0, 0, w, h}, {0, 0, 0, 255}, 0.35f);
    }
    canvas.Frame({0, 0, w, h}, selected ? Rgba{255, 255, 255, 255} : theme::kPanelEdge, selected ? 2 : 1);
    return canvas;
}

enum class Glasses { None, Aviator, Smoke };

// A standing figure from the chest up, in a shirt colour, with or without glasses.
void DrawFigure(Canvas& canvas, const Box& b, Rgba shirt, Glasses glasses)
{
    // Proportions come from the box: the head radius is 18% of the width and the head centre is
    // 34% of the height down. A triangle from the bottom corners up to just below the head, plus a
    // box under it, form the body; the head disc is drawn over their tops. For a 96 x 78 box, r is
    // 17.28 and the head centre is at y 26.52.
    const float cx = b.x + b.w / 2.0f;
    const float r = b.w * 0.18f;
    const float headY = b.y + b.h * 0.34f;
    canvas.FillTriangle(cx - b.w * 0.36f, static_cast<float>(b.Bottom() + 1), cx, headY + r * 1.2f,
                        cx + b.w * 0.36f, static_cast<float>(b.Bottom() + 1), shirt);
    canvas.FillBox({static_cast<int>(cx - b.w * 0.3f), static_cast<int>(headY + r * 2.0f),
                    static_cast<int>(b.w * 0.6f), b.Bottom() - static_cast<int>(headY + r * 2.0f) + 1},
                   shirt);
    canvas.FillDisc(cx, headY, r, {226, 184, 150, 255});
    const float eyeY = headY - r * 0.1f;
    if (glasses == Glasses::Aviator) {
        canvas.FillDisc(cx - r * 0.45f, eyeY, r * 0.38f, {210, 170, 60, 255});
        canvas.FillDisc(cx + r * 0.45f, eyeY, r * 0.38f, {210, 170, 60, 255});
        canvas.FillDisc(cx - r * 0.45f, eyeY, r * 0.3f, {120, 90, 40, 255});
        canvas.FillDisc(cx + r * 0.45f, eyeY, r * 0.3f, {120, 90, 40, 255});
    } else if (glasses == Glasses::Smoke) {
        canvas.FillBox({static_cast<int>(cx - r * 0.95f), static_cast<int>(eyeY - r * 0.25f),
                        static_cast<int>(r * 1.9f), static_cast<int>(r * 0.5f) + 1},
                       {30, 30, 36, 255});
    } else {
        // Adding 0.5 keeps the plain eyes at least half a pixel in radius on small figures.
        canvas.FillDisc(cx - r * 0.4f, eyeY, r * 0.1f + 0.5f, {40, 30, 30, 255});
        canvas.FillDisc(cx + r * 0.4f, eyeY, r * 0.1f + 0.5f, {40, 30, 30, 255});
    }
}

// The figure gets the area above an 18-row caption strip. The label is drawn before the optional
// greyscale, so the black-and-white form greys it too. The frame goes on last and keeps its
// colour.
Canvas Portrait(int w, int h, Rgba shirt, Glasses glasses, const std::string& label, bool blackAndWhite)
{
    Canvas canvas(w, h);
    canvas.VerticalGradient({0, 0, w, h}, {48, 58, 84, 255}, {20, 24, 36, 255});
    DrawFigure(canvas, {0, 0, w, h - 18}, shirt, glasses);
    canvas.FillBox({0, h - 18, w, 18}, {12, 14, 22, 255});
    Lettering::Get().DrawCentred(canvas, {0, h - 18, w, 18}, label, 11, theme::kTitle, false);
    if (blackAndWhite)
        canvas.Greyscale({0, 0, w, h});
    canvas.Frame({0, 0, w, h}, theme::kPanelEdge);
    return canvas;
}

void AddSceneIcons(std::vector<IconSpec>& out)
{
    // Hub tab icons: selected form, then the plain form with a "g" (scene 2's is w_street).
    static constexpr std::array<const char*, 4> kTabs{"w_basketball", "w_street", "w_streetcorner",
                                                      "w_warehouse"};
    static constexpr std::array<const char*, 4> kSetUp{"setUpbasketball", "setUpGraffitiWall",
                                                       "setUpstreetcorner", "setUpwarehouse"};
    const std::string icons = datapaths::kIconsFolder;
    for (size_t s = 0; s < 4; ++s) {
        // Each lambda captures s by value, so every entry draws its own scene when called later.
        // Tab icons are 96 x 72: the selected form in colour, and the "g" form greyed and
        // darkened.
        out.push_back({icons + kTabs[s] + ".bmp", [s] { return SceneIcon(s, true, 96, 72, true); }});
        out.push_back({icons + kTabs[s] + "g.bmp", [s] { return SceneIcon(s, false, 96, 72, true); }});
    }
    for (size_t s = 0; s < 4; ++s) {
        out.push_back({icons + kSetUp[s] + "_Color.bmp", [s] { return SceneIcon(s, true, 256, 192, true); }});
        // This 256 x 192 picture greys the selected colour picture afterwards. Unlike the tab's
        // plain form it is not darkened, and its white frame stays white.
        out.push_back({icons + kSetUp[s] + "_BW.bmp", [s] {
                           Canvas c = SceneIcon(s, true, 256, 192, true);
                           c.Greyscale({0, 0, 256, 192});
                           return c;
                       }});
    }
}

// Twelve entries: two looks, times three glasses kinds, times colour and black-and-white, each a
// 150 x 200 portrait. The file name joins the parts, so look 2 with smoke glasses in black and
// white is KV2_smokeGlasses_BW.bmp.
void AddLooks(std::vector<IconSpec>& out)
{
    struct Kind {
        const char* name;
        Glasses glasses;
        const char* label;
    };
    static constexpr std::array<Kind, 3> kGlasses{{{"noGlasses", Glasses::None, "no glasses"},
                                                   {"aviatorGlasses", Glasses::Aviator, "aviators"},
                                                   {"smokeGlasses", Glasses::Smoke, "smoke glasses"}}};
    const std::string icons = datapaths::kIconsFolder;
    for (int look = 1; look <= 2; ++look)
        for (const Kind& kind : kGlasses)
            for (bool bw : {false, true}) {
                const std::string file =
                    icons + "KV" + std::to_string(look) + "_" + kind.name + (bw ? "_BW" : "") + ".bmp";
                const Rgba shirt = look == 1 ? Rgba{200, 50, 50, 255} : Rgba{50, 110, 210, 255};
                const std::string label = "Look " + std::to_string(look) + ", " + kind.label;
                // The lambda copies shirt, kind, label and bw, because the loop variables are gone
                // by the time the picture is drawn.
                out.push_back({file, [=] { return Portrait(150, 200, shirt, kind.glasses, label, bw); }});
            }
}

void AddPortraits(std::vector<IconSpec>& out)
{
    // One portrait per item of every group with a choice: the character selection shows the
    // chosen item's portrait.
    static constexpr std::array<Rgba, 4> kShirts{
        {{200, 50, 50, 255}, {50, 110, 210, 255}, {60, 170, 90, 255}, {220, 170, 40, 255}}};
    const std::string icons = datapaths::kIconsFolder;
    for (const DemoScene& scene : kDemoScenes)
        for (size_t g = 0; g < scene.cast.size(); ++g) {
            const CastGroup& group = scene.cast[g];
            if (group.ItemCount() < 2)
                continue;
            for (int item = 0; item < 2; ++item) {
                const CastItem& it = item == 0 ? group.first : group.second;
                // Shirts cycle by group and item. Group 0 takes colours 0 and 1 and group 1 takes
                // colours 2 and 3. A third choice group would wrap back to 0 and 1.
                const Rgba shirt = kShirts[(g * 2 + static_cast<size_t>(item)) % kShirts.size()];
                // Only the second item of a group whose hash is "korvane" gets aviators; every
                // other portrait shows plain eyes.
                const Glasses glasses =
                    item == 1 && group.hash == "korvane" ? Glasses::Aviator : Glasses::None;
                const std::string label(it.label);
                // The file is named after the cast item, the same name the character button
                // folders use.
                out.push_back({icons + std::string(it.name) + ".bmp",
                               [=] { return Portrait(96, 96, shirt, glasses, label, false); }});
            }
        }
}

} // namespace

// Eleven cells, each kDigitCellWidth wide: the digits 0 to 9 and then a colon, white on opaque
// black.
Canvas DrawDigitStrip()
{
    static constexpr char kGlyphs[] = "0123456789:";
    Canvas canvas(11 * kDigitCellWidth, kDigitCellHeight, {0, 0, 0, 255});
    Lettering& text = Lettering::Get();
    // The window is the middle half of each cell's width and the middle three quarters of its
    // height. A colon gets a fixed 6 x 20 box inside the window. Each digit gets the window less 1
    // pixel at each side and 8 pixels at the top and bottom.
    for (int g = 0; g < 11; ++g) {
        // u (g + 0.25) / 11 .. (g + 0.75) / 11 and v 0.125 .. 0.875 are what a readout shows.
        const Box window{g * kDigitCellWidth + kDigitCellWidth / 4, kDigitCellHeight / 8, kDigitCellWidth / 2,
                         kDigitCellHeight * 3 / 4};
        // The window is stretched to the readout's tall digit regions: a glyph of about two
        // thirds of the window's height keeps its shape there.
        const Box glyph = kGlyphs[g] == ':' ? Box{window.x + 5, window.y + 14, 6, 20}
                                            : Box{window.x + 1, window.y + 8, window.w - 2, window.h - 16};
        text.DrawGlyphInBox(canvas, kGlyphs[g], glyph, {255, 255, 255, 255});
    }
    return canvas;
}

// Builds the list fresh on each call. The entries hold draw functions rather than canvases, so
// nothing is painted until a caller invokes draw.
std::vector<IconSpec> Icons()
{
    const std::string icons = datapaths::kIconsFolder;
    std::vector<IconSpec> out{
        {icons + "time_pattern.bmp", [] { return Track(theme::kAccent); }},
        {icons + "time_scrub.bmp", [] { return Thumb(theme::kAccent); }},
        {icons + "pattern_slider_down.bmp",
         [] {
             return Track({200, 160, 60, 255});
         }},
        {icons + "cursor_slider2.bmp",
         [] {
             return Thumb({200, 160, 60, 255});
         }},
        {icons + "tarnwell.bmp", Logo},
        {icons + "y_pressESC.bmp",
         [] {
             return Notice(336, 32, "Press Esc to leave full screen", {14, 18, 30, 255}, theme::kTitle);
         }},
        {icons + "y_saved.bmp",
         [] {
             return Notice(144, 56, "Saved", {40, 130, 70, 255}, theme::kTitle);
         }},
        {icons + "y_videoexported.bmp",
         [] {
             return Notice(324, 60, "Video exported", {40, 130, 70, 255}, theme::kTitle);
         }},
        {icons + "y_nooptions.bmp",
         [] {
             return Notice(400, 120, "No options", {32, 40, 60, 255}, theme::kTitle);
         }},
        {datapaths::kDigitStrip, DrawDigitStrip},
    };
    AddSceneIcons(out);
    AddLooks(out);
    AddPortraits(out);
    return out;
}

// Every icon path, the digit strip's included, is joined to the texture folder plus a slash.
// Pictures are drawn and written one at a time, and the first failure returns false.
bool WriteIcons(const std::string& root, std::string* error)
{
    const std::string textures = std::string(datapaths::kTextureFolder) + "/";
    for (const IconSpec& icon : Icons())
        if (!WriteTreeBmp(root, textures + icon.file, icon.draw(), error))
            return false;
    return true;
}

} // namespace datagen

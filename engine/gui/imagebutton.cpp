/*
 * Builds and runs a four-state image button over ImageWidget. Create loads the state pictures from
 * a folder, and CreateRecoloured makes all four from one picture by swapping its key colours per
 * state. Update runs once per frame: it reads the engine's mouse, sets the click, armed and hover
 * latches, and queues the one state widget that fits, plus the caption box and text while the
 * mouse is over the button. Release frees the widgets and clears the latches.
 */
#include "engine/gui/imagebutton.h"

#include "engine/gui/ozmfont.h"
#include "engine/gui/ozmscene.h"
#include "engine/gui/ozmscreenqueue.h"
#include "engine/render/material/ozmtexturemanager.h"
#include "engine/render/texture/ozmtexture.h"
#include "engine/shell/ozmengine.h"

#include <cstdio>
#include <memory>

namespace {

// Texture-load failures are reported by the manager only while this is on.
void SetReports(bool on)
{
    if (ozmTextureManager* manager = ozmGetTextureManager())
        manager->reportFailures = on;
}

std::string StatePath(const char* folder, int state, const char* ext)
{
    // snprintf truncates at 1023 characters; a null folder gives "/1.bmp"-style paths, and folder
    // "ui/ok" with state 1 and "bmp" gives "ui/ok/1.bmp".
    char path[1024];
    std::snprintf(path, sizeof path, "%s/%d.%s", folder ? folder : "", state, ext);
    return path;
}

// Colours compared as the bytes they came from.
bool SameBytes(const ozmColor& a, const ozmColor& b)
{
    // Rounds to the nearest byte, so 0.5 becomes 127.5 + 0.5 = 128, and two floats from the same
    // byte always compare equal.
    auto byte = [](float f) { return static_cast<int>(f * 255.0f + 0.5f); };
    return byte(a.r) == byte(b.r) && byte(a.g) == byte(b.g) && byte(a.b) == byte(b.b) &&
           byte(a.a) == byte(b.a);
}

} // namespace

void ImageButton::ResetState()
{
    // valid and shownState are left alone; callers set valid themselves.
    clicked = armed = hovered = stickyPressed = selected = mouseOver = 0;
}

bool ImageButton::Create(const char* folder, int x, int y, int width, int height, int layerIndex)
{
    // Right and bottom are inclusive: x 10 with width 32 spans 10..41.
    const ozmWidgetRect rect{x, x + width - 1, y, y + height - 1};
    layer = layerIndex;
    for (int s = 0; s < 3; ++s) {
        // The .bmp try runs silently, so a folder of .tga pictures logs nothing; the .tga try
        // reports, so a state missing in both forms is logged.
        SetReports(false);
        if (!states[s].LoadAt(StatePath(folder, s, "bmp").c_str(), rect, layer, false, false, false)) {
            SetReports(true);
            if (!states[s].LoadAt(StatePath(folder, s, "tga").c_str(), rect, layer, false, false, false))
                return false;
        }
        // 11 puts the state pictures under the caption, which SetCaption gives 12.
        states[s].SetPriority(11);
    }
    // Reports stay off for both tries, so a folder without a selected picture logs nothing.
    SetReports(false);
    // The selected state is the pressed picture unless the folder has a picture of its own.
    if (!states[3].LoadAt(StatePath(folder, 2, "bmp").c_str(), rect, layer, false, false, false) &&
        !states[3].LoadAt(StatePath(folder, 3, "tga").c_str(), rect, layer, false, false, false)) {
        // Neither exists: the selected state shows the normal picture.
        states[3].SetTexture(states[0].GetTexture(), true);
        // SetTexture does not place the sprite, so the rectangle is set here.
        states[3].SetRect(rect, layer, false, false, false);
    }
    states[3].SetPriority(11);
    ResetState();
    // An early false return leaves valid unchanged and keeps any states already loaded.
    valid = 1;
    SetReports(true);
    return true;
}

bool ImageButton::CreateRecoloured(const char* file, const ozmButtonColours& table, int x, int y, int width,
                                   int height, int layerIndex)
{
    // Without an image loader nothing can be read.
    const ozmImageFileLoader load = ozmGetImageReaders().loadImageFile;
    if (!load || !file)
        return false;
    std::unique_ptr<ozmImage> picture(load(file, false));
    // Needs a level 0 at least 6 by 6 pixels, enough to hold the key pixel at (2, 2).
    if (!picture || picture->levelCount < 1 || picture->width[0] < 6 || picture->height[0] < 6)
        return false;
    ozmColor k1, k2, k3;
    picture->GetPixel(0, 0, k1);
    picture->GetPixel(2, 2, k2);
    bool haveK3 = false;
    // The third key is the first pixel, column by column, that differs from both keys; a
    // two-colour picture finds none.
    for (int px = 0; px < picture->width[0] && !haveK3; ++px)
        for (int py = 0; py < picture->height[0] && !haveK3; ++py) {
            ozmColor c;
            picture->GetPixel(px, py, c);
            if (!SameBytes(c, k1) && !SameBytes(c, k2)) {
                k3 = c;
                haveK3 = true;
            }
        }

    // Shared by every button, so each generated texture gets its own name: "_button_0",
    // "_button_1" and so on.
    static int running = 0;
    const ozmWidgetRect rect{x, x + width - 1, y, y + height - 1};
    layer = layerIndex;
    for (int s = 0; s < 4; ++s) {
        // Each state is recoloured on its own copy, so the original's keys stay intact for the
        // next state; a failed copy returns false with the earlier states already built.
        ozmImage* copy = picture->Clone();
        if (!copy)
            return false;
        copy->ReplaceColor(k1, table.colours[0][s]);
        copy->ReplaceColor(k2, table.colours[1][s]);
        if (haveK3) // a picture of two colours has no third key
            copy->ReplaceColor(k3, table.colours[2][s]);
        // Each clone is handed to a fresh texture that is then named, registered with the manager
        // under that name and put into the state widget.
        ozmTextureBase* texture = ozmTexture::Make();
        char textureName[64];
        std::snprintf(textureName, sizeof textureName, "_button_%d", running++);
        texture->SetName(textureName);
        texture->AssignImage(copy, 0, 0, -1);
        texture->Recreate(-1, false);
        if (ozmTextureManager* manager = ozmGetTextureManager())
            manager->Register(texture, textureName, 0, false);
        states[s].SetRect(rect, layer, false, false, false);
        // The widget takes its own reference, so the creator's one from Make is dropped next.
        states[s].SetTexture(texture, true);
        texture->Release(true);
    }
    ResetState();
    valid = 1;
    return true;
}

void ImageButton::SetCaption(const char* text)
{
    // Cleared first, so a null text leaves the button with no caption.
    captionText.clear();
    hasCaption = false;
    if (!text)
        return;
    captionText = text;
    hasCaption = true;
    // Measured in the current scene's font, which prints it; without a scene the box is as
    // narrow as the padding.
    const ozmScene* scene = ozmScene::Current();
    // Size 12 matches the size the caption is printed at in Update.
    const int w = scene ? scene->font.TextWidth(captionText.c_str(), 12) : 0;
    const int backWidth = gRenderEngine ? gRenderEngine->backBufferWidth : 0;
    const int backHeight = gRenderEngine ? gRenderEngine->backBufferHeight : 0;
    const ImageWidget& s0 = states[0];
    ozmWidgetRect box;
    // The box grows toward the screen centre. With an 800-wide back buffer, a button at left 500
    // is in the right half, so the box ends at the button's right edge and extends w + 4 to the
    // left.
    if (s0.left >= backWidth / 2) {
        box.left = s0.right - w - 4;
        box.right = s0.right;
    } else {
        box.left = s0.left;
        box.right = s0.left + w + 4;
    }
    // In the lower half the 16-pixel box sits inside the button, 8 to 24 pixels above its bottom;
    // in the upper half it hangs 8 to 24 pixels below it.
    if (s0.top >= backHeight / 2) {
        box.top = s0.bottom - 24;
        box.bottom = s0.bottom - 8;
    } else {
        box.top = s0.bottom + 8;
        box.bottom = s0.bottom + 24;
    }
    // Marked on top (bucket 6) with priority 12, so it draws above the state pictures.
    caption.SetRect(box, layer, false, false, true);
    caption.SetBrightness(0.8f);
    caption.SetPriority(12);
}

void ImageButton::Show(int state, bool draw)
{
    // With draw false nothing is queued and shownState keeps the -1 that Update set.
    if (!draw)
        return;
    shownState = state;
    // Queued, not drawn at once.
    states[state].Update(false);
}

bool ImageButton::Update(bool draw)
{
    // An invalid button keeps its latches untouched.
    if (!valid)
        return true;
    for (ImageWidget& w : states)
        w.SetBrightness(1.0f);
    // The click lasts for exactly one update.
    clicked = 0;
    mouseOver = 0;
    shownState = -1;
    // Without an engine the mouse keeps its default state.
    ozmMouseState mouse;
    if (gRenderEngine)
        mouse = gRenderEngine->input.mouse;
    int ox, oy;
    // The mouse is in back-buffer pixels; subtracting the layer origin puts it in the widget's
    // coordinates.
    ozmLayerOrigin(states[0].layer, ox, oy);
    if (states[0].valid && states[0].HitTest(mouse.x - ox, mouse.y - oy)) {
        mouseOver = 1;
        // A press arms the button and a release over it clicks it; both may have happened since
        // the last update (a tap), and a release may end an earlier press just before a new one.
        const bool press = mouse.leftPressed != 0;
        // A tap within one update has press and release both set, so it clicks, and armed then
        // falls to 0 because the button is not held. Pressing in one update and releasing in a
        // later one arms the button and then clicks it.
        if (mouse.leftReleased && (armed || press))
            clicked = 1; // one release, one click
        armed = mouse.leftHeld && (armed || press) ? 1 : 0;
        hovered = mouse.leftHeld || press ? 1 : 0;
        // Held shows the pressed picture; otherwise a click or selection shows 3, and plain
        // hovering shows 1.
        if (mouse.leftHeld)
            Show(2, draw);
        else
            Show(clicked || selected ? 3 : 1, draw);
    } else {
        // Leaving the button disarms it, so a release outside it never clicks later.
        hovered = 0;
        armed = 0;
        // stickyPressed wins over selected, and selected wins over normal.
        Show(stickyPressed ? 2 : selected ? 3 : 0, draw);
    }
    if (mouseOver && hasCaption) {
        // Queues the caption's untextured box at brightness 0.8, then a black outline and the text
        // over it.
        caption.Update(false);
        int cx, cy;
        ozmLayerOrigin(caption.layer, cx, cy);
        const int l = cx + caption.left, t = cy + caption.top;
        const int r = cx + caption.right, b = cy + caption.bottom;
        ozmQueueOutline(l, t, r, b, 0.0f, 0.0f, 0.0f, 1.0f);
        // Texts are placed relative to the viewport that prints them.
        int vx, vy;
        // The text goes in viewport-relative coordinates, while the outline stays in back-buffer
        // coordinates.
        ozmCurrentViewportOrigin(vx, vy);
        ozmQueueText(
            ozmText2D(l + 2 - vx, t + 2 - vy, captionText.c_str(), 0.0f, 0.0f, 0.0f, 1.0f, 12, 12, 0));
    }
    return true;
}

// name is kept; everything else returns to the state before Create.
void ImageButton::Release()
{
    for (ImageWidget& w : states)
        w.Release();
    caption.Release();
    captionText.clear();
    hasCaption = false;
    ResetState();
    valid = 0;
}

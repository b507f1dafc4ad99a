/*
 * Reads a layout bitmap where each screen region is drawn as a one-pixel rectangle outline in a
 * colour on black. Trace finds each outline, scales it from the reference size to the target size
 * and files it under its colour, in scan order. Lookups take a colour, matched in 1/100 steps per
 * channel, and an index n into that colour's rectangles. The remaining functions turn a found
 * rectangle into a viewport, an image, a button or a slider, shifted by an offset.
 */
#include "engine/gui/layouttable.h"

#include "engine/gui/imagebutton.h"
#include "engine/gui/imagewidget.h"
#include "engine/gui/sliderwidget.h"
#include "engine/load/ozmbmpreader.h"
#include "engine/shell/ozmengine.h"

#include <cmath>
#include <memory>

const ozmLayoutRect* ozmLayoutEntry::RectAt(int n) const
{
    // Out of range gives null rather than throwing.
    if (n < 0 || n >= static_cast<int>(rects.size()))
        return nullptr;
    return &rects[static_cast<size_t>(n)];
}

bool ozmLayoutChannelsMatch(float a, float b)
{
    // volatile keeps each product a rounded float, never a wider intermediate.
    volatile float pa = a * 100.0f;
    volatile float pb = b * 100.0f;
    return std::trunc(pa) == std::trunc(pb);
}

const ozmLayoutEntry* LayoutTable::FindEntry(float r, float g, float b, float) const
{
    // Alpha is ignored; the first matching entry wins.
    for (const ozmLayoutEntry& e : entries)
        if (ozmLayoutChannelsMatch(e.colour.r, r) && ozmLayoutChannelsMatch(e.colour.g, g) &&
            ozmLayoutChannelsMatch(e.colour.b, b))
            return &e;
    return nullptr;
}

const ozmLayoutRect* LayoutTable::GetRect(const ozmLayoutColour& colour, int n) const
{
    const ozmLayoutEntry* e = FindEntry(colour);
    return e ? e->RectAt(n) : nullptr;
}

ozmLayoutEntry& LayoutTable::EntryFor(const ozmLayoutColour& colour)
{
    // The entry lives in the table's own vector, so removing const is allowed here.
    if (const ozmLayoutEntry* e = FindEntry(colour))
        return const_cast<ozmLayoutEntry&>(*e);
    // push_back may move the entries, so pointers from earlier lookups must not be kept across it.
    entries.push_back(ozmLayoutEntry{{}, {colour.r, colour.g, colour.b, 1.0f}});
    return entries.back();
}

bool LayoutTable::Load(const char* name, int referenceWidth, int referenceHeight)
{
    // Cleared first, so a failed read leaves an empty table.
    Clear();
    const std::string path = layoutFolder + (name ? name : "");
    ozmBmpReader reader;
    std::unique_ptr<ozmImage> picture(reader.Load(path.c_str()));
    if (!picture)
        return false;
    // Without an engine there is no back buffer: the bitmap's own pixels are the screen's.
    int targetWidth = referenceWidth > 0 ? referenceWidth : picture->width[0];
    int targetHeight = referenceHeight > 0 ? referenceHeight : picture->height[0];
    // A back buffer with a positive size overrides both the reference size and the bitmap's own
    // size.
    if (gRenderEngine && gRenderEngine->backBufferWidth > 0 && gRenderEngine->backBufferHeight > 0) {
        targetWidth = gRenderEngine->backBufferWidth;
        targetHeight = gRenderEngine->backBufferHeight;
    }
    // The reference sizes are passed on as given; Trace replaces values of 0 or less with the
    // bitmap's own size.
    return Trace(*picture, referenceWidth, referenceHeight, targetWidth, targetHeight);
}

namespace {

struct Key {
    // Raw channel values as the engine pixel reader returns them; alpha is not kept.
    uint32_t r, g, b;
    bool operator==(const Key&) const = default;
};

class Pixels {
public:
    explicit Pixels(ozmImage& image) : image_(image) {}
    int Width() const { return image_.width[0]; }
    int Height() const { return image_.height[0]; }
    Key At(int x, int y) const
    {
        uint32_t a, r, g, b;
        ozmReadEnginePixel(Address(x, y), image_.bitsPerPixel, a, r, g, b);
        return {r, g, b};
    }
    bool Is(int x, int y, const Key& k) const
    {
        // Bounds-checked, so every edge walk stops at the image border.
        return x >= 0 && y >= 0 && x < Width() && y < Height() && At(x, y) == k;
    }
    // Blackening marks a pixel as used, so the scan never starts an outline on it again.
    void Blacken(int x, int y) { ozmWriteEnginePixel(Address(x, y), image_.bitsPerPixel, 255, 0, 0, 0); }

private:
    uint8_t* Address(int x, int y) const
    {
        // Level 0 only; bytes per pixel come from bitsPerPixel / 8, so 16-bit pixels are 2 bytes.
        return image_.pixels + static_cast<size_t>(y) * image_.pitch[0] +
               static_cast<size_t>(x) * static_cast<size_t>(image_.bitsPerPixel / 8);
    }
    ozmImage& image_;
};

} // namespace

bool LayoutTable::Trace(ozmImage& picture, int referenceWidth, int referenceHeight, int targetWidth,
                        int targetHeight)
{
    Clear();
    // Only uncompressed 16, 24 or 32-bit pixels with at least one level are read.
    if (!picture.pixels || picture.raw || picture.levelCount < 1 ||
        (picture.bitsPerPixel != 16 && picture.bitsPerPixel != 24 && picture.bitsPerPixel != 32))
        return false;
    Pixels px(picture);
    if (referenceWidth <= 0)
        referenceWidth = px.Width();
    if (referenceHeight <= 0)
        referenceHeight = px.Height();
    // A reference width of 800 and a target of 1600 give sx = 2.
    const float sx = static_cast<float>(targetWidth) / static_cast<float>(referenceWidth);
    const float sy = static_cast<float>(targetHeight) / static_cast<float>(referenceHeight);

    const Key black{0, 0, 0};
    // Rows run top to bottom. Every outline found earlier is blackened, so the first coloured
    // pixel met is always the top-left corner of a new outline.
    for (int y = 0; y < px.Height(); ++y) {
        for (int x = 0; x < px.Width(); ++x) {
            const Key k = px.At(x, y);
            if (k == black)
                continue;
            int w = 0;
            // The top edge runs right for as long as the colour continues.
            while (px.Is(x + w, y, k)) {
                px.Blacken(x + w, y);
                ++w;
            }
            const int right = x + w - 1;
            int h = 1;
            // The right edge runs down from the top-right corner.
            while (px.Is(right, y + h, k)) {
                px.Blacken(right, y + h);
                ++h;
            }
            // An early false return keeps the rectangles traced so far and leaves the picture
            // partly blackened.
            if (h == 1)
                return false; // a line, not an outline
            const int bottom = y + h - 1;
            // The bottom edge must be unbroken back to the left column.
            for (int bx = right - 1; bx >= x; --bx) {
                if (!px.Is(bx, bottom, k))
                    return false;
                px.Blacken(bx, bottom);
            }
            // The left edge must be unbroken back up to just below the top-left corner.
            for (int ly = bottom - 1; ly >= y + 1; --ly) {
                if (!px.Is(x, ly, k))
                    return false;
                px.Blacken(x, ly);
            }
            ozmLayoutRect rect;
            // Scaled as origin and size: x 10 and w 20 with sx 2 give left 20 and right 20 + 40 -
            // 1 = 59.
            rect.left = static_cast<int>(static_cast<float>(x) * sx);
            rect.right = rect.left + static_cast<int>(static_cast<float>(w) * sx) - 1;
            rect.top = static_cast<int>(static_cast<float>(y) * sy);
            rect.bottom = rect.top + static_cast<int>(static_cast<float>(h) * sy) - 1;
            // The colour is stored as the raw channel values divided by 255, with alpha 1.
            const ozmLayoutColour colour{k.r / 255.0f, k.g / 255.0f, k.b / 255.0f, 1.0f};
            EntryFor(colour).rects.push_back(rect);
        }
    }
    return true;
}

bool LayoutTable::BuildViewport(ozmViewport& out, int camera, const ozmLayoutColour& colour, int n,
                                int offsetX, int offsetY) const
{
    const ozmLayoutRect* r = GetRect(colour, n);
    if (!r)
        return false;
    // Starts from a default viewport, so the fields not set here keep their default values.
    out = ozmViewport{};
    out.x = r->left + offsetX;
    out.y = r->top + offsetY;
    // The rectangle is inclusive, so left 20 and right 59 give a width of 40.
    out.width = r->right - r->left + 1;
    out.height = r->bottom - r->top + 1;
    out.camera = camera;
    out.clearColour = 0;
    out.enabled = 1;
    out.order = 10;
    return true;
}

bool LayoutTable::SetupLayer(int viewportIndex, int camera, const ozmLayoutColour& colour, int n, int offsetX,
                             int offsetY) const
{
    ozmViewport viewport;
    if (!BuildViewport(viewport, camera, colour, n, offsetX, offsetY))
        return false;
    // Without an engine the viewport is built but not applied, and the call still returns true.
    if (gRenderEngine)
        gRenderEngine->viewportSet.SetViewport(viewportIndex, viewport, true);
    return true;
}

bool LayoutTable::GetRectXYWH(int& x, int& y, int& width, int& height, const ozmLayoutColour& colour, int n,
                              int offsetX, int offsetY) const
{
    const ozmLayoutRect* r = GetRect(colour, n);
    if (!r)
        return false;
    x = r->left + offsetX;
    y = r->top + offsetY;
    width = r->right - r->left + 1;
    height = r->bottom - r->top + 1;
    return true;
}

void LayoutTable::CreateImage(ImageWidget& widget, const char* file, const ozmLayoutColour& colour, int n,
                              int margin, int offsetX, int offsetY) const
{
    const ozmLayoutRect* r = GetRect(colour, n);
    if (!r)
        return;
    const std::string path = imageFolder + (file ? file : "");
    // The rectangle is inset by margin on every side and placed in layer 0. Rectangle 20..59 with
    // margin 2 gives x 22 and width 59 - 20 - 4 = 35. A failed load is not reported back.
    widget.Load(path.c_str(), r->left + margin + offsetX, r->top + margin + offsetY,
                r->right - r->left - 2 * margin, r->bottom - r->top - 2 * margin, 0, false, false, false);
}

void LayoutTable::CreateButton(ImageButton& button, const char* name, const ozmLayoutColour& colour, int n,
                               int margin, int offsetX, int offsetY) const
{
    const ozmLayoutRect* r = GetRect(colour, n);
    if (!r)
        return;
    const std::string path = buttonFolder + (name ? name : "");
    // The same inset as CreateImage; the button's folder is buttonFolder followed by name.
    button.Create(path.c_str(), r->left + margin + offsetX, r->top + margin + offsetY,
                  r->right - r->left - 2 * margin, r->bottom - r->top - 2 * margin, 0);
}

namespace {

bool MakeSlider(const ozmLayoutRect* r, SliderWidget& slider, const ozmLayoutSliderParams& p, int offsetX,
                int offsetY, bool thin)
{
    if (!r)
        return false;
    // Both slider kinds take the same arguments, so one call through a member pointer serves both.
    auto create = thin ? &SliderWidget::CreateThin : &SliderWidget::Create;
    // The slider gets edges, not a size, each moved by the offset.
    return (slider.*create)(r->left + offsetX, r->right + offsetX, r->top + offsetY, r->bottom + offsetY,
                            p.layer, p.trackPicture, p.thumbPicture, p.caption, p.fraction, p.minimum,
                            p.maximum, p.hasStepButtons);
}

} // namespace

bool LayoutTable::CreateSlider(SliderWidget& slider, const ozmLayoutSliderParams& p,
                               const ozmLayoutColour& colour, int n, int offsetX, int offsetY) const
{
    // A colour or index with no rectangle gives null, and MakeSlider then returns false.
    return MakeSlider(GetRect(colour, n), slider, p, offsetX, offsetY, false);
}

bool LayoutTable::CreateThinSlider(SliderWidget& slider, const ozmLayoutSliderParams& p,
                                   const ozmLayoutColour& colour, int n, int offsetX, int offsetY) const
{
    return MakeSlider(GetRect(colour, n), slider, p, offsetX, offsetY, true);
}

/*
 * Turns a picture marked with row and cell markers into a table of texture rectangles, then prints
 * strings as textured quads cut from it. CreateDefault fetches the compiled-in picture, decodes
 * it, shares or creates the named device texture, sets the default order and cuts the glyphs.
 * SetGlyphOrder must run before BuildGlyphs, because the glyph table is sized from the order
 * string and glyphIndex_ maps each character to a position in it. PrintString fills the next
 * vertex page with six vertices per glyph and passes full batches to DrawPending. A static default
 * font is made on first request and rebuilt after it is released.
 */
#include "engine/gui/ozmfont.h"

#include "engine/gui/ozmscreenqueue.h"

#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmresource.h"
#include "engine/gui/ozmglyphorder.h"
#include "engine/load/ozmtgareader.h"
#include "engine/render/material/ozmtexturemanager.h"
#include "engine/render/texture/ozmtexture.h"

#include <cmath>
#include <cstring>

extern const uint8_t kOzmDefaultFontPicture[];
extern const size_t kOzmDefaultFontPictureSize;

const uint8_t* ozmDefaultFontPicture(size_t* size)
{
    // The blob is compiled in (drawn by tools/fontgen); registering it lets the texture
    // loaders find it by name like any other built-in picture.
    static const bool registered = [] {
        // The lambda runs only once, on the first call, so the resource is registered a single
        // time however often the picture is asked for.
        ozmRegisterResource("TEXTURE", ozmFont::kDefaultName, kOzmDefaultFontPicture,
                            kOzmDefaultFontPictureSize);
        return true;
    }();
    (void)registered;
    // The data and size come from the registry lookup on every call; when it finds nothing, the
    // caller gets null and the size is left untouched.
    const ozmResource* resource = ozmFindResource("TEXTURE", ozmFont::kDefaultName);
    if (!resource)
        return nullptr;
    if (size)
        *size = resource->size;
    return resource->data;
}

bool ozmFont::CreateDefault()
{
    // Release first, so a second call starts from nothing and drops the texture reference taken by
    // the previous one.
    Release();
    if (!gEngine)
        return false;
    size_t size = 0;
    const uint8_t* data = ozmDefaultFontPicture(&size);
    if (!data)
        return false;
    // When decoding fails, the font stays released with no glyphs, which EnsureDefaultPrintFont
    // treats as failure.
    ozmImage* picture = ozmTgaReader::Decode(data, size);
    if (!picture)
        return false;
    // A 24-bit picture has no alpha of its own: glyphs are as opaque as they are bright.
    if (!picture->hasAlpha)
        picture->AlphaFromMaxChannel();
    // From here the font owns the picture; the texture below gets a clone, so the font keeps its
    // own copy for cutting glyphs.
    SetPicture(picture);

    // One device texture for every font that prints with the built-in picture.
    constexpr uint32_t kManagerFlags = 0x40;
    ozmTextureManager* manager = ozmGetTextureManager();
    // If another font already made the texture under this name, it only takes one more reference;
    // otherwise it creates the texture, names it and registers it so later fonts find it.
    texture_ = manager ? manager->FindByName(kDefaultName) : nullptr;
    if (texture_) {
        texture_->AddRef(1);
    } else {
        texture_ = ozmTexture::Make();
        texture_->SetName(kDefaultName);
        texture_->AssignImage(picture->Clone(), 0, 0, -1);
        if (manager)
            manager->Register(texture_, kDefaultName, kManagerFlags, false);
    }
    // The order has to be in place before BuildGlyphs, which sizes the glyph table from it.
    SetGlyphOrder(nullptr);
    return BuildGlyphs(kDefaultSize);
}

void ozmFont::SetPicture(ozmImage* picture)
{
    picture_.reset(picture);
}

void ozmFont::SetGlyphOrder(const char* order)
{
    order_ = order ? order : kOzmDefaultGlyphOrder;
    glyphIndex_.fill(-1);
    // A C string cannot contain character 0, so slot 0 holds the glyph count; FindGlyph refuses 0
    // before reading it.
    glyphIndex_[0] = static_cast<int>(order_.size());
    // Walking backwards leaves each character mapped to its first position: with the order "aba",
    // 'a' ends up at 0.
    for (size_t i = order_.size(); i-- > 0;)
        glyphIndex_[static_cast<unsigned char>(order_[i])] = static_cast<int>(i);
}

namespace {

struct Rgb {
    uint32_t r, g, b;
};

Rgb PixelAt(const ozmImage& image, int x, int y)
{
    // Reads mip level 0 through the row pitch. Callers keep x and y inside the picture, and the
    // alpha channel is dropped.
    const int bytes = image.bitsPerPixel / 8;
    const uint8_t* p =
        image.pixels + static_cast<size_t>(y) * image.pitch[0] + static_cast<size_t>(x) * bytes;
    uint32_t a, r, g, b;
    ozmReadEnginePixel(p, image.bitsPerPixel, a, r, g, b);
    return {r, g, b};
}

bool IsRed(const Rgb& c)
{
    // Only exact channel values count, so a near-red or blended pixel is neither a marker nor
    // black.
    return c.r == 255 && c.g == 0 && c.b == 0;
}
bool IsGreen(const Rgb& c)
{
    return c.r == 0 && c.g == 255 && c.b == 0;
}
bool IsBlack(const Rgb& c)
{
    return c.r == 0 && c.g == 0 && c.b == 0;
}

} // namespace

bool ozmFont::BuildGlyphs(int fontSize)
{
    fontSize_ = fontSize;
    // Every character of the order gets an entry even if no cell is found for it; such entries
    // stay zero-sized and print nothing.
    glyphs_.assign(order_.size(), ozmGlyph{});
    for (size_t i = 0; i < order_.size(); ++i)
        glyphs_[i].character = static_cast<unsigned char>(order_[i]);

    const ozmImage* picture = picture_.get();
    const bool readable =
        picture && picture->pixels && !picture->raw && picture->levelCount > 0 &&
        (picture->bitsPerPixel == 16 || picture->bitsPerPixel == 24 || picture->bitsPerPixel == 32);
    // On failure the table is emptied, so GlyphCount is 0. fontSize_ has already been stored by
    // then.
    if (!readable || fontSize <= 0) {
        glyphs_.clear();
        return false;
    }
    const int w = picture->width[0];
    const int h = picture->height[0];

    std::vector<int> reds, greens;
    // Column 0 alone holds the markers: red rows are the tops of text rows and green rows their
    // bottom lines.
    for (int y = 0; y < h; ++y) {
        const Rgb c = PixelAt(*picture, 0, y);
        if (IsRed(c))
            reds.push_back(y);
        else if (IsGreen(c))
            greens.push_back(y);
    }
    // Every text row needs its top marker: a picture with fewer top than bottom markers would
    // leave the last rows without one.
    if (reds.empty() || greens.empty() || reds.size() < greens.size()) {
        glyphs_.clear();
        return false;
    }

    // The k-th green marker is paired with the k-th red marker. Cells run from p to just before
    // each green pixel of the separator row, starting at column 1 to skip the marker column. Cells
    // beyond the order's length are ignored.
    size_t next = 0;
    int top = 0;
    for (size_t k = 0; k < greens.size() && next < glyphs_.size(); ++k) {
        const int g = greens[k];
        const int separatorRow = g - 1;
        int p = 1;
        for (int s = 1; s < w && separatorRow >= 0 && next < glyphs_.size(); ++s) {
            if (!IsGreen(PixelAt(*picture, s, separatorRow)))
                continue;
            int minX = 1000, maxX = 0, minY = 1000, maxY = 0;
            bool ink = false;
            for (int y = top; y < g; ++y)
                for (int x = p; x < s; ++x) {
                    if (IsBlack(PixelAt(*picture, x, y)))
                        continue;
                    ink = true;
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
            ozmGlyph& glyph = glyphs_[next++];
            if (ink) {
                // Example with w = 256: ink in columns 6..9 gives uLeft 6/256 and uRight 11/256,
                // so width is about (11 - 6) + 1 = 6 pixels. Height follows the same rule, and
                // yOffset is the ink's distance below the row's red marker.
                glyph.uLeft = static_cast<float>(minX) / w;
                glyph.uRight = static_cast<float>(maxX + 2) / w;
                glyph.vTop = static_cast<float>(minY) / h;
                glyph.vBottom = static_cast<float>(maxY + 2) / h;
                glyph.width = (glyph.uRight - glyph.uLeft) * w + 1.0f;
                glyph.height = (glyph.vBottom - glyph.vTop) * h + 1.0f;
                glyph.yOffset = static_cast<float>(minY - reds[k]);
            }
            // An empty cell keeps a glyph of zero size.
            p = s + 1;
        }
        // The next text row's ink search starts just below this row's bottom marker.
        top = g + 1;
    }

    // The pages are made only when cutting succeeds, so printing needs a successful BuildGlyphs.
    pages_.assign(kPages, std::vector<ozmFontVertex>(kPageVertices));
    currentPage_ = 0;
    // If a device exists but the shared texture has no device texture yet, it is recreated here.
    if (texture_ && ozmGetTextureEnvironment().device && !texture_->HasDeviceTexture())
        texture_->Recreate(-1, false);
    return true;
}

const ozmGlyph* ozmFont::FindGlyph(unsigned char c) const
{
    if (c == 0 || glyphs_.empty())
        return nullptr;
    // The range check turns away -1 (no cell) and any index past a glyph table shorter than the
    // order.
    const int index = glyphIndex_[c];
    if (index < 0 || index >= static_cast<int>(glyphs_.size()))
        return nullptr;
    return &glyphs_[static_cast<size_t>(index)];
}

int ozmFont::EffectiveSize(int size) const
{
    // Example with fontSize_ 18: size 1 gives 18, sizes up to 9 (including 0 and negatives) give
    // 9, and 10 stays 10.
    if (size == 1)
        return fontSize_;
    if (size <= fontSize_ / 2)
        return fontSize_ / 2;
    return size;
}

int ozmFont::GetTextWidth(const char* text, int size) const
{
    if (glyphs_.empty() || !text)
        return 0;
    const int s = EffectiveSize(size);
    const float k = static_cast<float>(s) / static_cast<float>(fontSize_);
    int width = 0;
    for (const char* c = text; *c; ++c) {
        if (*c == ' ') {
            // A space adds half the size in whole pixels, and a glyph adds trunc(k x width) + 1,
            // matching PrintString's pen. Example: size 9 on an 18 font gives k = 0.5, so a
            // 6-pixel glyph adds 4.
            width += s / 2;
            continue;
        }
        if (const ozmGlyph* glyph = FindGlyph(static_cast<unsigned char>(*c)))
            width += static_cast<int>(k * glyph->width) + 1;
    }
    return width;
}

bool ozmFont::PrintString(int x, int y, const char* text, int r, int g, int b, int a, int size, int flags)
{
    if (glyphs_.empty() || !text)
        return false;
    // Each call moves to the next of the four pages in turn before writing.
    currentPage_ = (currentPage_ + 1) % kPages;
    // The check fails only when the pages were never made or have been released.
    if (static_cast<size_t>(currentPage_) >= pages_.size())
        return false;
    ozmFontVertex* page = pages_[static_cast<size_t>(currentPage_)].data();

    const int s = EffectiveSize(size);
    const float k = static_cast<float>(s) / static_cast<float>(fontSize_);
    // The top vertices move right by a third of the size in whole pixels, for example 6 at size
    // 18.
    const float slant = (flags & OZM_FONT_SLANT) ? static_cast<float>(s / 3) : 0.0f;
    // Each channel is clamped to 0..255 and packed as alpha, red, green, blue.
    auto channel = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    const uint32_t colour = channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);

    int originX, originY;
    // The origin of the current viewport is added, so x and y are relative to the viewport.
    ozmCurrentViewportOrigin(originX, originY);
    float penX = static_cast<float>(x + originX);
    const float penY = static_cast<float>(y + originY);
    int count = 0;
    for (const char* c = text; *c; ++c) {
        if (*c == ' ') {
            penX += static_cast<float>(s / 2);
            continue;
        }
        const ozmGlyph* glyph = FindGlyph(static_cast<unsigned char>(*c));
        if (!glyph)
            continue;
        const float left = penX;
        const float right = penX + k * glyph->width;
        const float top = penY + k * glyph->yOffset;
        const float bottom = top + k * glyph->height;
        // Two triangles per glyph, (bottom-left, top-left, bottom-right) and (top-right,
        // bottom-right, top-left), at depth 0.5 with rhw 1.
        const ozmFontVertex quad[6] = {
            {left, bottom, 0.5f, 1.0f, colour, glyph->uLeft, glyph->vBottom},
            {left + slant, top, 0.5f, 1.0f, colour, glyph->uLeft, glyph->vTop},
            {right, bottom, 0.5f, 1.0f, colour, glyph->uRight, glyph->vBottom},
            {right + slant, top, 0.5f, 1.0f, colour, glyph->uRight, glyph->vTop},
            {right, bottom, 0.5f, 1.0f, colour, glyph->uRight, glyph->vBottom},
            {left + slant, top, 0.5f, 1.0f, colour, glyph->uLeft, glyph->vTop},
        };
        std::memcpy(page + count, quad, sizeof quad);
        count += 6;
        penX += std::trunc(k * glyph->width) + 1.0f;
        // count grows in steps of 6 and 762 = 127 x 6, so the flush happens at exactly 768
        // vertices, the page size, and the page never overflows.
        if (count > kBatchLimit) {
            DrawPending(count);
            count = 0;
        }
    }
    DrawPending(count);
    if (flags & OZM_FONT_BOLD)
        PrintString(x + 1, y + 1, text, r, g, b, a, s, 0);
    return true;
}

bool ozmFont::Print(int x, int y, const char* text, int r, int g, int b, int a, int size, int lineHeight,
                    int flags)
{
    // Example: a lineHeight of 20 moves the text down 15 pixels.
    return PrintString(x, y + static_cast<int>(0.75f * static_cast<float>(lineHeight)), text, r, g, b, a,
                       size, flags);
}

void ozmFont::DrawPending(int count)
{
    if (count <= 0)
        return;
    ++batchesDrawn_;
    const ozmFontVertex* vertices = pages_[static_cast<size_t>(currentPage_)].data();
    // An installed drawer takes the batch in place of the screen-vertex path; either way
    // batchesDrawn_ counts it.
    if (drawer_)
        drawer_->DrawFontBatch(*this, vertices, count);
    else
        ozmDrawScreenVertices(texture_, vertices, count, ozmScreenPrimitive::TriangleList);
}

void ozmFont::Release()
{
    // fontSize_, the drawer and the batch count are kept; the font must be cut again before it
    // prints.
    pages_.clear();
    order_.clear();
    glyphs_.clear();
    glyphIndex_.fill(-1);
    picture_.reset();
    if (texture_) {
        texture_->Release(true);
        texture_ = nullptr;
    }
    currentPage_ = 0;
}

namespace {

ozmFont gDefaultPrintFont;
bool gDefaultPrintFontPending = true;

} // namespace

ozmFont* EnsureDefaultPrintFont()
{
    if (gDefaultPrintFontPending) {
        // The flag is cleared before the attempt, so a failed creation is not retried until
        // ozmReleaseDefaultPrintFont sets it again.
        gDefaultPrintFontPending = false;
        gDefaultPrintFont.CreateDefault();
    }
    return gDefaultPrintFont.GlyphCount() > 0 ? &gDefaultPrintFont : nullptr;
}

void ozmReleaseDefaultPrintFont()
{
    gDefaultPrintFont.Release();
    // The next EnsureDefaultPrintFont call builds the font again.
    gDefaultPrintFontPending = true;
}

/*
 * Loads the built-in font picture once, stores each texel's ink, and lets the engine's font cut
 * the glyphs and lay out strings. Draw asks PrintString to print at the origin. The vertices
 * arrive through DrawFontBatch into quads_, and FillQuad fills each glyph's rectangle into the
 * canvas. FillQuad averages nine bilinear Coverage samples per pixel. The 'H' glyph's offset and
 * height fix where capitals start and how tall they are, so Draw and DrawCentred place text by its
 * capitals.
 */
#include "tools/datagen/lettering.h"

#include "engine/load/ozmtgareader.h"

#include <algorithm>
#include <cmath>

namespace datagen {

Lettering& Lettering::Get()
{
    static Lettering instance;
    return instance;
}

// Each early return below leaves ready_ false, so Draw and DrawGlyphInBox then draw nothing.
Lettering::Lettering()
{
    size_t size = 0;
    const uint8_t* data = ozmDefaultFontPicture(&size);
    ozmImage* picture = data ? ozmTgaReader::Decode(data, size) : nullptr;
    if (!picture)
        return;
    pictureWidth_ = picture->width[0];
    pictureHeight_ = picture->height[0];
    ink_.resize(static_cast<size_t>(pictureWidth_) * static_cast<size_t>(pictureHeight_));
    for (int y = 0; y < pictureHeight_; ++y)
        for (int x = 0; x < pictureWidth_; ++x) {
            uint32_t a, r, g, b;
            // Rows are pitch bytes apart and each pixel takes four bytes.
            ozmReadEnginePixel(picture->pixels + static_cast<size_t>(y) * picture->pitch[0] + x * 4u, 32, a,
                               r, g, b);
            // Ink is the brightest colour channel scaled to 0..1, with alpha ignored: a white
            // texel gives 1 and a black one gives 0.
            ink_[static_cast<size_t>(y) * pictureWidth_ + x] =
                static_cast<float>(std::max({r, g, b})) / 255.0f;
        }
    font_.SetPicture(picture);
    font_.SetGlyphOrder(nullptr);
    if (!font_.BuildGlyphs(ozmFont::kDefaultSize))
        return;
    // The drawer is set after the glyphs are built, so PrintString's vertex batches reach
    // DrawFontBatch.
    font_.SetDrawer(this);
    const ozmGlyph* h = font_.FindGlyph('H');
    if (!h)
        return;
    // Kept at the cut size; Draw and CapHeight scale these by EffectiveSize over kDefaultSize.
    capTop_ = h->yOffset;
    capHeight_ = h->height - 2.0f; // the cut keeps one spare row below the ink
    ready_ = true;
}

int Lettering::Width(const std::string& text, int size) const
{
    return font_.GetTextWidth(text.c_str(), size);
}

int Lettering::CapHeight(int size) const
{
    // For example, if the effective size is twice the default and capHeight_ is 10, the result is
    // 20.
    const float k = static_cast<float>(font_.EffectiveSize(size)) / static_cast<float>(ozmFont::kDefaultSize);
    return static_cast<int>(std::lround(capHeight_ * k));
}

int Lettering::FitSize(const std::string& text, int width, int capHeight, int maxSize) const
{
    int size = maxSize;
    // Steps down one size at a time. Size 9 is the floor, so 9 is returned even when the text
    // still overflows at that size.
    while (size > 9 && (Width(text, size) > width || CapHeight(size) > capHeight))
        --size;
    return size;
}

void Lettering::DrawFontBatch(const ozmFont&, const ozmFontVertex* vertices, int count)
{
    // Appends, so all batches of one PrintString call collect here; Draw clears the list before
    // each print.
    quads_.insert(quads_.end(), vertices, vertices + count);
}

float Lettering::Coverage(float u, float v) const
{
    // Bilinear between the four texels around (u, v).
    const float fx = u * static_cast<float>(pictureWidth_) - 0.5f;
    // Subtracting half a texel puts texel centres on whole numbers. In a 256-wide picture, u =
    // 3.5/256 gives fx = 3 and tx = 0, which samples texel 3 alone.
    const float fy = v * static_cast<float>(pictureHeight_) - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    // Texels outside the picture count as no ink, so glyphs at its edge fade to zero instead of
    // reading out of range.
    auto at = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= pictureWidth_ || y >= pictureHeight_)
            return 0.0f;
        return ink_[static_cast<size_t>(y) * pictureWidth_ + x];
    };
    const float top = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
    const float bottom = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
    return top * (1 - ty) + bottom * ty;
}

void Lettering::FillQuad(Canvas& canvas, float left, float top, float right, float bottom, float u0, float v0,
                         float u1, float v1, Rgba colour) const
{
    // An empty or inverted quad draws nothing; this also keeps the divisions by width and height
    // below nonzero.
    if (right <= left || bottom <= top)
        return;
    constexpr int kSamples = 3;
    // Covers every pixel the quad touches, even partly.
    for (int y = static_cast<int>(std::floor(top)); y < static_cast<int>(std::ceil(bottom)); ++y)
        for (int x = static_cast<int>(std::floor(left)); x < static_cast<int>(std::ceil(right)); ++x) {
            float sum = 0.0f;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float px = static_cast<float>(x) + (sx + 0.5f) / kSamples;
                    const float py = static_cast<float>(y) + (sy + 0.5f) / kSamples;
                    // Samples outside the quad add nothing, but the divisor stays nine, so edge
                    // pixels get partial coverage.
                    if (px < left || px >= right || py < top || py >= bottom)
                        continue;
                    sum += Coverage(u0 + (px - left) / (right - left) * (u1 - u0),
                                    v0 + (py - top) / (bottom - top) * (v1 - v0));
                }
            canvas.Blend(x, y, colour, sum / (kSamples * kSamples));
        }
}

void Lettering::Draw(Canvas& canvas, int x, int y, const std::string& text, int size, Rgba colour)
{
    if (!ready_)
        return;
    quads_.clear();
    // Printed at the origin in white; only positions and texture coordinates are used, and the
    // colour is applied in FillQuad.
    font_.PrintString(0, 0, text.c_str(), 255, 255, 255, 255, size, 0);
    const float k = static_cast<float>(font_.EffectiveSize(size)) / static_cast<float>(ozmFont::kDefaultSize);
    const float dx = static_cast<float>(x);
    // Raises the text by the scaled cap offset, so the top of 'H' lands on y.
    const float dy = static_cast<float>(y) - capTop_ * k;
    // PrintString gives six vertices a glyph: the second is the top-left, the third the bottom-right.
    for (size_t q = 0; q + 5 < quads_.size(); q += 6) {
        const ozmFontVertex& tl = quads_[q + 1];
        const ozmFontVertex& br = quads_[q + 2];
        FillQuad(canvas, tl.x + dx, tl.y + dy, br.x + dx, br.y + dy, tl.u, tl.v, br.u, br.v, colour);
    }
}

void Lettering::DrawCentred(Canvas& canvas, const Box& box, const std::string& text, int size, Rgba colour,
                            bool shadow)
{
    // Size 0 or less fits the text to the box width less 6 and 60% of its height, at most size 40.
    // For a 100 x 50 box that means width 94 and capitals up to 30 high.
    if (size <= 0)
        size = FitSize(text, box.w - 6, box.h * 6 / 10, 40);
    // Text wider than the box gives x left of box.x.
    const int x = box.x + (box.w - Width(text, size)) / 2;
    const int y = box.y + (box.h - CapHeight(size)) / 2;
    // The shadow is drawn first so the text covers it.
    if (shadow)
        Draw(canvas, x + 1, y + 1, text, size, {0, 0, 0, 200});
    Draw(canvas, x, y, text, size, colour);
}

void Lettering::DrawGlyphInBox(Canvas& canvas, char c, const Box& box, Rgba colour)
{
    // A character without a glyph, or an unready font, draws nothing.
    const ozmGlyph* g = font_.FindGlyph(static_cast<unsigned char>(c));
    if (!ready_ || !g)
        return;
    // The cut keeps one spare texel right of and below the ink; stretch the ink alone.
    const float u1 = g->uRight - 1.0f / static_cast<float>(pictureWidth_);
    const float v1 = g->vBottom - 1.0f / static_cast<float>(pictureHeight_);
    FillQuad(canvas, static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.x + box.w),
             static_cast<float>(box.y + box.h), g->uLeft, g->vTop, u1, v1, colour);
}

} // namespace datagen

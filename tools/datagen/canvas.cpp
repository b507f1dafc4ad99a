/*
 * Implements the generator's canvas on an engine image. Every pixel access goes through At and
 * Put, which bounds-check and convert between Rgba and the engine's 32-bit pixel layout, and every
 * shape is built from those two plus Blend. Boxes, frames and gradients set pixels outright, while
 * triangles and discs count 4 x 4 sub-samples per pixel and blend by that coverage to smooth their
 * edges. The colour helpers round and clamp each channel to 0..255. Finished pictures leave
 * through the project's BMP and TGA writers, and an empty byte vector marks a refusal.
 */
#include "tools/datagen/canvas.h"

#include "engine/load/ozmbmpwriter.h"
#include "engine/load/ozmtgawriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace datagen {

namespace {

// Rounds to the nearest integer, then clamps: 255.6 becomes 255 and -0.4 becomes 0.
uint8_t Channel(float v)
{
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

} // namespace

// Interpolates each channel linearly, alpha included. t = 0 gives a and t = 1 gives b; halfway
// between 0 and 255 is 127.5, which rounds to 128.
Rgba Mix(Rgba a, Rgba b, float t)
{
    return {Channel(a.r + (b.r - a.r) * t), Channel(a.g + (b.g - a.g) * t), Channel(a.b + (b.b - a.b) * t),
            Channel(a.a + (b.a - a.a) * t)};
}

// Scales only the colour channels, clamped at 255. Alpha is kept, so darkening never adds
// transparency.
Rgba Scaled(Rgba c, float k)
{
    return {Channel(c.r * k), Channel(c.g * k), Channel(c.b * k), c.a};
}

// Unpacks by shifts, and each cast keeps the low byte: 0x80FF2010 gives r 255, g 32, b 16, a 128.
Rgba FromArgb(uint32_t argb)
{
    return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
            static_cast<uint8_t>(argb >> 24)};
}

uint32_t ToArgb(Rgba c)
{
    return static_cast<uint32_t>(c.a) << 24 | static_cast<uint32_t>(c.r) << 16 |
           static_cast<uint32_t>(c.g) << 8 | c.b;
}

// Creates a 32-bit image of the given size, then sets every pixel to fill through Fill.
Canvas::Canvas(int width, int height, Rgba fill) : image_(std::make_unique<ozmImage>())
{
    image_->Create(width, height, 32, 1.0f, false);
    Fill(fill);
}

// Allocates a fresh image of the same size and copies width * 4 bytes per row, each row at its own
// pitch. The two canvases then hold separate pixels.
Canvas::Canvas(const Canvas& other) : Canvas(other.Width(), other.Height())
{
    for (int y = 0; y < Height(); ++y)
        std::memcpy(image_->pixels + static_cast<size_t>(y) * image_->pitch[0],
                    other.image_->pixels + static_cast<size_t>(y) * other.image_->pitch[0],
                    static_cast<size_t>(Width()) * 4);
}

// Copy-constructs a temporary and move-assigns it, which replaces the owned image. The self check
// skips the copy when a canvas is assigned to itself.
Canvas& Canvas::operator=(const Canvas& other)
{
    if (this != &other)
        *this = Canvas(other);
    return *this;
}

uint32_t Canvas::Argb(int x, int y) const
{
    return ToArgb(At(x, y));
}

void Canvas::PutArgb(int x, int y, uint32_t argb)
{
    Put(x, y, FromArgb(argb));
}

// Outside the canvas this returns a default Rgba, which is opaque black (alpha 255).
Rgba Canvas::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return {};
    uint32_t a, r, g, b;
    ozmReadEnginePixel(image_->pixels + static_cast<size_t>(y) * image_->pitch[0] +
                           static_cast<size_t>(x) * 4,
                       32, a, r, g, b);
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
            static_cast<uint8_t>(a)};
}

void Canvas::Put(int x, int y, Rgba c)
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return;
    ozmWriteEnginePixel(image_->pixels + static_cast<size_t>(y) * image_->pitch[0] +
                            static_cast<size_t>(x) * 4,
                        32, c.a, c.r, c.g, c.b);
}

// The weight t is the coverage, capped at 1, times c's alpha: coverage 0.5 with alpha 128 gives t
// ≈ 0.25. Colour moves towards c as if c were opaque. Alpha moves towards 255 by the same t, so a
// pixel at alpha 0 ends at about 64.
void Canvas::Blend(int x, int y, Rgba c, float coverage)
{
    if (coverage <= 0.0f || x < 0 || y < 0 || x >= Width() || y >= Height())
        return;
    const float t = std::min(coverage, 1.0f) * (c.a / 255.0f);
    const Rgba under = At(x, y);
    Rgba out = Mix(under, {c.r, c.g, c.b, 255}, t);
    out.a = Channel(under.a + (255 - under.a) * t);
    Put(x, y, out);
}

void Canvas::Fill(Rgba c)
{
    FillBox({0, 0, Width(), Height()}, c);
}

void Canvas::FillBox(const Box& b, Rgba c)
{
    // Loops inclusively to Right and Bottom, and Put drops the pixels that fall outside. A box
    // with zero or negative size draws nothing.
    for (int y = b.y; y <= b.Bottom(); ++y)
        for (int x = b.x; x <= b.Right(); ++x)
            Put(x, y, c);
}

void Canvas::BlendBox(const Box& b, Rgba c, float coverage)
{
    for (int y = b.y; y <= b.Bottom(); ++y)
        for (int x = b.x; x <= b.Right(); ++x)
            Blend(x, y, c, coverage);
}

// Each ring is the box inset by one more pixel and is drawn as four one-pixel lines. Once an inset
// leaves no width or height, the remaining rings are skipped.
void Canvas::Frame(const Box& b, Rgba c, int thickness)
{
    for (int t = 0; t < thickness; ++t) {
        const Box r = b.Inset(t);
        if (r.w <= 0 || r.h <= 0)
            return;
        FillBox({r.x, r.y, r.w, 1}, c);
        FillBox({r.x, r.Bottom(), r.w, 1}, c);
        FillBox({r.x, r.y, 1, r.h}, c);
        FillBox({r.Right(), r.y, 1, r.h}, c);
    }
}

void Canvas::VerticalGradient(const Box& b, Rgba top, Rgba bottom)
{
    for (int y = b.y; y <= b.Bottom(); ++y) {
        // t runs from 0 on the top row to 1 on the bottom row; for h = 5 the rows get 0, 0.25,
        // 0.5, 0.75 and 1. A one-row box uses only the top colour.
        const float t = b.h > 1 ? static_cast<float>(y - b.y) / static_cast<float>(b.h - 1) : 0.0f;
        FillBox({b.x, y, b.w, 1}, Mix(top, bottom, t));
    }
}

void Canvas::FillTriangle(float x0, float y0, float x1, float y1, float x2, float y2, Rgba c)
{
    auto edge = [](float ax, float ay, float bx, float by, float px, float py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    // Twice the signed area. Zero means the corners are collinear, and returning here avoids
    // dividing by it. Dividing by the signed area below makes the inside weights non-negative for
    // either winding order.
    const float area = edge(x0, y0, x1, y1, x2, y2);
    if (area == 0.0f)
        return;
    // The scan covers the bounding box rounded outwards. Each pixel tests 16 samples at
    // quarter-pixel centres, so a pixel with 8 samples inside is blended at coverage 0.5.
    const int left = static_cast<int>(std::floor(std::min({x0, x1, x2})));
    const int right = static_cast<int>(std::ceil(std::max({x0, x1, x2})));
    const int top = static_cast<int>(std::floor(std::min({y0, y1, y2})));
    const int bottom = static_cast<int>(std::ceil(std::max({y0, y1, y2})));
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const float px = x + (sx + 0.5f) / 4.0f;
                    const float py = y + (sy + 0.5f) / 4.0f;
                    const float w0 = edge(x1, y1, x2, y2, px, py) / area;
                    const float w1 = edge(x2, y2, x0, y0, px, py) / area;
                    const float w2 = edge(x0, y0, x1, y1, px, py) / area;
                    if (w0 >= 0.0f && w1 >= 0.0f && w2 >= 0.0f)
                        ++inside;
                }
            Blend(x, y, c, inside / 16.0f);
        }
}

// Uses the same 4 x 4 sampling as the triangle. A sample counts when its squared distance from the
// centre is at most the squared radius.
void Canvas::FillDisc(float cx, float cy, float radius, Rgba c)
{
    const int left = static_cast<int>(std::floor(cx - radius));
    const int right = static_cast<int>(std::ceil(cx + radius));
    const int top = static_cast<int>(std::floor(cy - radius));
    const int bottom = static_cast<int>(std::ceil(cy + radius));
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const float dx = x + (sx + 0.5f) / 4.0f - cx;
                    const float dy = y + (sy + 0.5f) / 4.0f - cy;
                    if (dx * dx + dy * dy <= radius * radius)
                        ++inside;
                }
            Blend(x, y, c, inside / 16.0f);
        }
}

void Canvas::Greyscale(const Box& b)
{
    for (int y = b.y; y <= b.Bottom(); ++y)
        for (int x = b.x; x <= b.Right(); ++x) {
            const Rgba p = At(x, y);
            // The three weights sum to 1, so white stays 255; alpha is left as it was.
            const uint8_t v = Channel(0.299f * p.r + 0.587f * p.g + 0.114f * p.b);
            Put(x, y, {v, v, v, p.a});
        }
}

// Picks the source pixel by integer scaling, so pasting a 64-wide canvas into 32 pixels reads
// source columns 0, 2, 4 and so on. A target with zero width or height runs no iterations and
// never divides.
void Canvas::Paste(const Canvas& from, const Box& to)
{
    for (int y = 0; y < to.h; ++y)
        for (int x = 0; x < to.w; ++x)
            Put(to.x + x, to.y + y, from.At(x * from.Width() / to.w, y * from.Height() / to.h));
}

std::vector<uint8_t> Canvas::BmpBytes() const
{
    std::vector<uint8_t> out;
    // When the writer fails, any partial output is cleared so that the caller gets an empty
    // vector.
    if (!ozmWriteBmp(*image_, ozmBmpWriteOptions{}, out))
        out.clear();
    return out;
}

std::vector<uint8_t> Canvas::TgaBytes(bool alpha) const
{
    std::vector<uint8_t> out;
    // Writes 32 bits per pixel with alpha or 24 without; the other two options are passed as
    // false.
    if (!ozmWriteTga(*image_, {alpha ? 32 : 24, false, false}, out))
        out.clear();
    return out;
}

} // namespace datagen

// A 32-bit picture the generator paints on, and the few drawing operations its asset families
// share: filled and outlined rectangles, vertical gradients, triangles, blending with coverage.
//
// The canvas owns an engine image (rows top first, A8R8G8B8) so the project's BMP and TGA writers
// take it as it stands. Colours are plain 8-bit RGBA; everything is integer or fixed-step float
// arithmetic, so the same calls give the same bytes on every run.
#pragma once

#include "engine/render/texture/ozmimage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace datagen {

struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
};

// A rectangle by its top-left corner and size (in pixels).
struct Box {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int Right() const { return x + w - 1; }
    int Bottom() const { return y + h - 1; }
    Box Inset(int d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
};

class Canvas {
public:
    Canvas(int width, int height, Rgba fill = {0, 0, 0, 255});
    Canvas(const Canvas& other);
    Canvas& operator=(const Canvas& other);
    Canvas(Canvas&&) noexcept = default;
    Canvas& operator=(Canvas&&) noexcept = default;
    ~Canvas() = default;

    int Width() const { return image_->width[0]; }
    int Height() const { return image_->height[0]; }
    const ozmImage& Image() const { return *image_; }

    Rgba At(int x, int y) const;
    // Sets a pixel as it stands (alpha included); outside the canvas nothing happens.
    void Put(int x, int y, Rgba c);
    // The same pixel as one 0xAARRGGBB value (the sets' textures are painted in those).
    uint32_t Argb(int x, int y) const;
    void PutArgb(int x, int y, uint32_t argb);
    // Mixes c over the pixel by coverage (0..1) times c's alpha; the pixel's alpha grows alike.
    void Blend(int x, int y, Rgba c, float coverage);

    void Fill(Rgba c);
    void FillBox(const Box& b, Rgba c);
    void BlendBox(const Box& b, Rgba c, float coverage);
    // A frame `thickness` pixels wide along the inside of the box.
    void Frame(const Box& b, Rgba c, int thickness = 1);
    // Rows from top to bottom of the box fade from one colour to the other.
    void VerticalGradient(const Box& b, Rgba top, Rgba bottom);
    // A filled triangle, edges smoothed by 4 x 4 samples per pixel.
    void FillTriangle(float x0, float y0, float x1, float y1, float x2, float y2, Rgba c);
    // A filled disc, edges smoothed like the triangle.
    void FillDisc(float cx, float cy, float radius, Rgba c);
    // Every pixel of the box to its grey level (the "black and white" forms).
    void Greyscale(const Box& b);
    // Copies another canvas in at (x, y), scaled by nearest sampling to w x h.
    void Paste(const Canvas& from, const Box& to);

    // The picture as file bytes through the project's writers: BMP 24-bit bottom-up, TGA of 32
    // bits (alpha kept) or 24 bits, bottom-up (type 2). Empty when the writer refuses.
    std::vector<uint8_t> BmpBytes() const;
    std::vector<uint8_t> TgaBytes(bool alpha = true) const;

private:
    std::unique_ptr<ozmImage> image_;
};

// Colour helpers.
Rgba Mix(Rgba a, Rgba b, float t);
Rgba Scaled(Rgba c, float k);
Rgba FromArgb(uint32_t argb);
uint32_t ToArgb(Rgba c);

} // namespace datagen

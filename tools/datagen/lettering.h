// Lettering with the program's built-in print font, drawn into a canvas.
//
// The font picture is the one compiled into the interface layer; the glyphs are cut from it by
// the engine's own font (ozmFont::BuildGlyphs) and laid out by its own PrintString, whose quads
// a drawer of ours receives and fills on the CPU with 3 x 3 samples per pixel. So the demo data's
// captions are the glyphs, spacing and size rule the program prints with. One instance is built
// on first use; it is not meant for several threads at once.
#pragma once

#include "engine/gui/ozmfont.h"
#include "tools/datagen/canvas.h"

#include <string>
#include <vector>

namespace datagen {

class Lettering : private ozmFontDrawer {
public:
    // The shared instance; Ready() is false when the built-in picture could not be cut.
    static Lettering& Get();

    bool Ready() const { return ready_; }
    // Advance width of the text at a size, as the program measures it.
    int Width(const std::string& text, int size) const;
    // Height of a capital letter at a size (the box that centring uses).
    int CapHeight(int size) const;
    // The largest size up to maxSize whose text fits in width x capital height (at least 9).
    int FitSize(const std::string& text, int width, int capHeight, int maxSize) const;

    // Draws text with the top of its capitals at y.
    void Draw(Canvas& canvas, int x, int y, const std::string& text, int size, Rgba colour);
    // Draws text centred in the box at the given size, or at the largest size that fits when
    // size is 0; a drop shadow one pixel down-right when shadow is set.
    void DrawCentred(Canvas& canvas, const Box& box, const std::string& text, int size, Rgba colour,
                     bool shadow = false);
    // Stretches one glyph's ink to fill the box (the digit strip's cells).
    void DrawGlyphInBox(Canvas& canvas, char c, const Box& box, Rgba colour);

private:
    Lettering();
    void DrawFontBatch(const ozmFont& font, const ozmFontVertex* vertices, int count) override;
    float Coverage(float u, float v) const;
    void FillQuad(Canvas& canvas, float left, float top, float right, float bottom, float u0, float v0,
                  float u1, float v1, Rgba colour) const;

    ozmFont font_;
    bool ready_ = false;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    std::vector<float> ink_; // coverage of each font-picture pixel
    std::vector<ozmFontVertex> quads_;
    float capTop_ = 0.0f; // of 'H' at the cut size, below the text row's top
    float capHeight_ = 0.0f;
};

} // namespace datagen

// Bitmap font: prints text from a picture that holds every glyph, with marker pixels saying
// where each text row and each glyph cell lies.
//
// Picture format (black background): column 0 has a pure red pixel at the top of each text
// row and a pure green pixel on its bottom line; in the pixel row above a green marker, pure
// green pixels end the glyph cells of that text row. A glyph is the bounding box of the
// non-black pixels of its cell; cells are given to the characters of the glyph order in turn.
//
// The font owns its picture (CreateDefault reads the built-in one), one reference to the
// device texture made of it (shared through the texture manager by name), the glyph table,
// the order string and four vertex pages used in turn by successive prints. Printed glyphs
// become pre-transformed, coloured, textured quads (28-byte vertices) drawn in batches of at
// most 762 vertices with alpha blending on the graphics device of the textures' environment;
// a drawer set with SetDrawer takes the batches instead (tests, tools). Release frees
// everything; the font can be built again afterwards.
#pragma once

#include "engine/gui/ozmscreendraw.h"
#include "engine/render/texture/ozmimage.h"
#include "engine/render/texture/ozmtexturebase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ozmGlyph {
    float uLeft = 0.0f;
    float uRight = 0.0f;
    float vTop = 0.0f;
    float vBottom = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float yOffset = 0.0f;
    int character = 0;
};

using ozmFontVertex = ozmScreenVertex;

class ozmFont;

// Draws one batch of font vertices (a triangle list) with the font's picture; the engine
// installs one that uses the graphics device.
class ozmFontDrawer {
public:
    virtual ~ozmFontDrawer() = default;
    virtual void DrawFontBatch(const ozmFont& font, const ozmFontVertex* vertices, int count) = 0;
};

enum : int {
    OZM_FONT_BOLD = 1,
    OZM_FONT_SLANT = 2,
};

class ozmFont {
public:
    static constexpr int kPages = 4;
    static constexpr int kPageVertices = 768;
    static constexpr int kBatchLimit = 762;
    static constexpr int kDefaultSize = 18;
    static constexpr const char* kDefaultName = "_default_print_font_";

    ozmFont() = default;
    ~ozmFont() { Release(); }
    ozmFont(const ozmFont&) = delete;
    ozmFont& operator=(const ozmFont&) = delete;

    // The built-in picture with the default order, cut at size 18.
    bool CreateDefault();
    // Takes ownership of a font picture (32-bit); the glyphs are cut by BuildGlyphs.
    void SetPicture(ozmImage* picture);
    const ozmImage* GetPicture() const { return picture_.get(); }
    ozmTextureBase* GetTexture() const { return texture_; }

    // Null gives the default order.
    void SetGlyphOrder(const char* order);
    // Cuts the glyphs of the order string from the picture; false without a picture, without
    // markers, or with fewer top markers than bottom markers.
    bool BuildGlyphs(int fontSize);

    int GetTextWidth(const char* text, int size) const;
    int TextWidth(const char* text, int size) const { return GetTextWidth(text, size); }
    // (x, y) is relative to the viewport being drawn (the engine's current viewport).
    bool PrintString(int x, int y, const char* text, int r, int g, int b, int a, int size, int flags);
    // PrintString at y + trunc(0.75 x lineHeight).
    bool Print(int x, int y, const char* text, int r, int g, int b, int a, int size, int lineHeight,
               int flags);
    void Release();

    // The size rule of measuring and printing.
    int EffectiveSize(int size) const;

    void SetDrawer(ozmFontDrawer* drawer) { drawer_ = drawer; }

    int GetFontSize() const { return fontSize_; }
    const std::string& GetOrder() const { return order_; }
    int GlyphCount() const { return static_cast<int>(glyphs_.size()); }
    // The glyph of a character, or null.
    const ozmGlyph* FindGlyph(unsigned char c) const;
    int GlyphIndex(unsigned char c) const { return glyphIndex_[c]; }
    int CurrentPage() const { return currentPage_; }
    int BatchesDrawn() const { return batchesDrawn_; }

private:
    void DrawPending(int count);

    std::unique_ptr<ozmImage> picture_;
    ozmTextureBase* texture_ = nullptr;
    std::vector<std::vector<ozmFontVertex>> pages_;
    int currentPage_ = 0;
    int fontSize_ = 0;
    std::string order_;
    std::vector<ozmGlyph> glyphs_;
    std::array<int, 256> glyphIndex_{};
    ozmFontDrawer* drawer_ = nullptr;
    int batchesDrawn_ = 0;
};

// The engine's static font for statistics texts and captions: made with the default picture
// the first time it is needed (EnsureDefaultPrintFont); null when that fails.
ozmFont* EnsureDefaultPrintFont();
// Frees the static font's glyphs and texture and makes the next call create it again.
void ozmReleaseDefaultPrintFont();

// The built-in print font picture (24-bit TGA), registered as a built-in resource "TEXTURE"
// named ozmFont::kDefaultName the first time it is asked for.
const uint8_t* ozmDefaultFontPicture(size_t* size);

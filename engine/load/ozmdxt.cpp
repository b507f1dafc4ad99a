/*
 * Encodes and decodes 4 x 4 blocks of A8R8G8B8 words: DXT1 and DXT5 both ways, DXT3 decode only.
 * Colour halves share ColorPalette, which expands the two 5-6-5 end points and adds either two
 * thirds-mixes, or a half-mix and a transparent zero. Alpha halves share AlphaPalette's
 * eight-entry table. The colour encoder takes end points from PickEndPoints, orders them to choose
 * the mode and gives each pixel its nearest entry; the alpha encoder spans the block's lowest and
 * highest alpha. ozmEncodeDxt and ozmDecodeDxt walk a level one block row at a time, padding edge
 * blocks on the way in and clipping them on the way out.
 */
#include "engine/load/ozmdxt.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct Rgb {
    int r, g, b;
};

// The top bits repeat into the low bits, so 31 becomes 255 and 0 stays 0; red 16 becomes 128 | 4 =
// 132.
Rgb Expand565(uint32_t c)
{
    const int r = static_cast<int>((c >> 11) & 31);
    const int g = static_cast<int>((c >> 5) & 63);
    const int b = static_cast<int>(c & 31);
    return {r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2};
}

// Rounds to nearest and clamps: 255 gives (255 x 31 + 127) / 255 = 31, and 128 gives 4095 / 255 =
// 16.
uint32_t Pack565(int r, int g, int b)
{
    auto q = [](int v, int bits) {
        const int top = (1 << bits) - 1;
        return std::clamp((v * top + 127) / 255, 0, top);
    };
    return static_cast<uint32_t>(q(r, 5) << 11 | q(g, 6) << 5 | q(b, 5));
}

uint32_t Argb(int a, const Rgb& c)
{
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(c.r) << 16 |
           static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b);
}

// The four palette colours of a colour block; alpha 0 marks DXT1's transparent entry.
void ColorPalette(uint32_t c0, uint32_t c1, bool fourAlways, uint32_t palette[4])
{
    const Rgb a = Expand565(c0);
    const Rgb b = Expand565(c1);
    palette[0] = Argb(255, a);
    palette[1] = Argb(255, b);
    // fourAlways forces the four-colour mode whatever the order, as DXT3 and DXT5 colour halves
    // decode. Otherwise c0 <= c1 gives three colours and a zero word, which is black with alpha 0.
    if (c0 > c1 || fourAlways) {
        // Thirds per channel: end values 255 and 0 give 170 and 85.
        palette[2] = Argb(255, {(2 * a.r + b.r) / 3, (2 * a.g + b.g) / 3, (2 * a.b + b.b) / 3});
        palette[3] = Argb(255, {(a.r + 2 * b.r) / 3, (a.g + 2 * b.g) / 3, (a.b + 2 * b.b) / 3});
    } else {
        palette[2] = Argb(255, {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2});
        palette[3] = 0;
    }
}

void DecodeColorBlock(const uint8_t* in, bool fourAlways, uint32_t pixels[16])
{
    const uint32_t c0 = static_cast<uint32_t>(in[0] | in[1] << 8);
    const uint32_t c1 = static_cast<uint32_t>(in[2] | in[3] << 8);
    uint32_t palette[4];
    ColorPalette(c0, c1, fourAlways, palette);
    // Each row's four 2-bit indices share one byte, with the leftmost pixel in the lowest bits:
    // pixel 5 takes bits 2 and 3 of byte 5.
    for (int i = 0; i < 16; ++i)
        pixels[i] = palette[(in[4 + i / 4] >> (2 * (i % 4))) & 3];
}

void AlphaPalette(int a0, int a1, int palette[8])
{
    palette[0] = a0;
    palette[1] = a1;
    // a0 > a1 gives six steps in sevenths (255 and 0 give 218 next); otherwise it gives four steps
    // in fifths plus fixed 0 and 255.
    if (a0 > a1) {
        for (int i = 1; i <= 6; ++i)
            palette[1 + i] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i <= 4; ++i)
            palette[1 + i] = ((5 - i) * a0 + i * a1) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
}

int Channel(uint32_t p, int shift)
{
    return static_cast<int>((p >> shift) & 255);
}

// Squared RGB distance; alpha is not compared.
int Distance(uint32_t p, uint32_t q)
{
    const int dr = Channel(p, 16) - Channel(q, 16);
    const int dg = Channel(p, 8) - Channel(q, 8);
    const int db = Channel(p, 0) - Channel(q, 0);
    return dr * dr + dg * dg + db * db;
}

// End points along the main axis of the chosen pixels' colours.
void PickEndPoints(const uint32_t pixels[16], const bool use[16], uint32_t& c0, uint32_t& c1)
{
    float mean[3] = {};
    int n = 0;
    for (int i = 0; i < 16; ++i) {
        if (!use[i])
            continue;
        mean[0] += static_cast<float>(Channel(pixels[i], 16));
        mean[1] += static_cast<float>(Channel(pixels[i], 8));
        mean[2] += static_cast<float>(Channel(pixels[i], 0));
        ++n;
    }
    // When no pixel is chosen, as in an all-transparent DXT1 block, both end points are zero.
    if (n == 0) {
        c0 = c1 = 0;
        return;
    }
    for (float& m : mean)
        m /= static_cast<float>(n);
    // The upper triangle of the 3 x 3 covariance in the order rr, rg, rb, gg, gb, bb.
    float cov[6] = {};
    for (int i = 0; i < 16; ++i) {
        if (!use[i])
            continue;
        const float d[3] = {static_cast<float>(Channel(pixels[i], 16)) - mean[0],
                            static_cast<float>(Channel(pixels[i], 8)) - mean[1],
                            static_cast<float>(Channel(pixels[i], 0)) - mean[2]};
        cov[0] += d[0] * d[0];
        cov[1] += d[0] * d[1];
        cov[2] += d[0] * d[2];
        cov[3] += d[1] * d[1];
        cov[4] += d[1] * d[2];
        cov[5] += d[2] * d[2];
    }
    // Start from the covariance column of the widest channel: a start of (1, 1, 1) can be
    // exactly orthogonal to the main axis (red against blue, for one).
    const float diag[3] = {cov[0], cov[3], cov[5]};
    const int k = diag[0] >= diag[1] && diag[0] >= diag[2] ? 0 : (diag[1] >= diag[2] ? 1 : 2);
    const float columns[3][3] = {
        {cov[0], cov[1], cov[2]}, {cov[1], cov[3], cov[4]}, {cov[2], cov[4], cov[5]}};
    float axis[3] = {columns[k][0], columns[k][1], columns[k][2]};
    // In a block of one colour every variance is zero. The axis becomes (1, 1, 1), the iteration
    // stops at once, every projection is zero, and both end points come from the first chosen
    // pixel.
    if (diag[k] <= 0.0f)
        axis[0] = axis[1] = axis[2] = 1.0f;
    // Eight rounds of power iteration toward the dominant eigenvector. Each round is scaled by its
    // largest component so the values stay bounded; convergence is not tested.
    for (int iter = 0; iter < 8; ++iter) {
        const float x = cov[0] * axis[0] + cov[1] * axis[1] + cov[2] * axis[2];
        const float y = cov[1] * axis[0] + cov[3] * axis[1] + cov[4] * axis[2];
        const float z = cov[2] * axis[0] + cov[4] * axis[1] + cov[5] * axis[2];
        const float m = std::max({std::abs(x), std::abs(y), std::abs(z)});
        if (m <= 0.0f)
            break;
        axis[0] = x / m;
        axis[1] = y / m;
        axis[2] = z / m;
    }
    float lo = 0.0f, hi = 0.0f;
    int loIndex = -1, hiIndex = -1;
    for (int i = 0; i < 16; ++i) {
        if (!use[i])
            continue;
        const float t = (static_cast<float>(Channel(pixels[i], 16)) - mean[0]) * axis[0] +
                        (static_cast<float>(Channel(pixels[i], 8)) - mean[1]) * axis[1] +
                        (static_cast<float>(Channel(pixels[i], 0)) - mean[2]) * axis[2];
        // The first chosen pixel seeds both ends; ties keep the earlier pixel.
        if (loIndex < 0 || t < lo)
            lo = t, loIndex = i;
        if (hiIndex < 0 || t > hi)
            hi = t, hiIndex = i;
    }
    // c0 comes from the far end of the axis and c1 from the near end; which one packs to the
    // larger word is settled by the caller.
    c0 = Pack565(Channel(pixels[hiIndex], 16), Channel(pixels[hiIndex], 8), Channel(pixels[hiIndex], 0));
    c1 = Pack565(Channel(pixels[loIndex], 16), Channel(pixels[loIndex], 8), Channel(pixels[loIndex], 0));
}

void EncodeColorBlock(const uint32_t pixels[16], bool allowTransparent, uint8_t out[8])
{
    bool use[16];
    bool transparent = false;
    for (int i = 0; i < 16; ++i) {
        // Alpha decides only with allowTransparent (DXT1); in DXT5 colour halves every pixel takes
        // part.
        use[i] = !allowTransparent || (pixels[i] >> 24) >= 128;
        transparent |= !use[i];
    }
    uint32_t c0, c1;
    PickEndPoints(pixels, use, c0, c1);
    // Four-colour mode needs c0 > c1, the transparent mode c0 <= c1.
    if (transparent ? c0 > c1 : c0 < c1)
        std::swap(c0, c1);
    // DXT1 decodes c0 == c1 as the three-colour mode; DXT5 colour blocks always have four.
    uint32_t palette[4];
    ColorPalette(c0, c1, !allowTransparent, palette);
    // Limiting the search to three entries keeps opaque pixels off index 3, which in the
    // three-colour mode decodes as transparent black.
    const int entries = (transparent || (allowTransparent && c0 == c1)) ? 3 : 4;
    out[0] = static_cast<uint8_t>(c0);
    out[1] = static_cast<uint8_t>(c0 >> 8);
    out[2] = static_cast<uint8_t>(c1);
    out[3] = static_cast<uint8_t>(c1 >> 8);
    std::memset(out + 4, 0, 4);
    for (int i = 0; i < 16; ++i) {
        // Pixels left out keep index 3, the transparent entry.
        int best = 3;
        if (use[i]) {
            int bestDistance = -1;
            for (int k = 0; k < entries; ++k) {
                const int d = Distance(pixels[i], palette[k]);
                if (bestDistance < 0 || d < bestDistance)
                    bestDistance = d, best = k;
            }
        }
        // Indices are ORed in, which relies on the zeroed bytes above.
        out[4 + i / 4] = static_cast<uint8_t>(out[4 + i / 4] | best << (2 * (i % 4)));
    }
}

void DecodeAlphaBlock(const uint8_t* in, uint32_t pixels[16])
{
    int palette[8];
    AlphaPalette(in[0], in[1], palette);
    // Sixteen 3-bit indices packed little-endian into bytes 2 to 7.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(in[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) {
        const int a = palette[(bits >> (3 * i)) & 7];
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | static_cast<uint32_t>(a) << 24;
    }
}

void EncodeAlphaBlock(const uint32_t pixels[16], uint8_t out[8])
{
    int lo = 255, hi = 0;
    for (int i = 0; i < 16; ++i) {
        lo = std::min(lo, static_cast<int>(pixels[i] >> 24));
        hi = std::max(hi, static_cast<int>(pixels[i] >> 24));
    }
    int palette[8];
    // Passing hi first gives the eight-value mode whenever alpha varies. Only a flat block (hi ==
    // lo) gets the six-value table, and there index 0 already matches exactly.
    AlphaPalette(hi, lo, palette);
    out[0] = static_cast<uint8_t>(hi);
    out[1] = static_cast<uint8_t>(lo);
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        const int a = static_cast<int>(pixels[i] >> 24);
        int best = 0;
        // The strict comparison keeps the lower index on ties.
        for (int k = 1; k < 8; ++k)
            if (std::abs(palette[k] - a) < std::abs(palette[best] - a))
                best = k;
        bits |= static_cast<uint64_t>(best) << (3 * i);
    }
    for (int i = 0; i < 6; ++i)
        out[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
}

} // namespace

void ozmEncodeDxt1Block(const uint32_t pixels[16], uint8_t out[8])
{
    EncodeColorBlock(pixels, true, out);
}

void ozmEncodeDxt5Block(const uint32_t pixels[16], uint8_t out[16])
{
    EncodeAlphaBlock(pixels, out);
    EncodeColorBlock(pixels, false, out + 8);
}

void ozmDecodeDxt1Block(const uint8_t in[8], uint32_t pixels[16])
{
    DecodeColorBlock(in, false, pixels);
}

void ozmDecodeDxt5Block(const uint8_t in[16], uint32_t pixels[16])
{
    DecodeColorBlock(in + 8, true, pixels);
    DecodeAlphaBlock(in, pixels);
}

void ozmDecodeDxt3Block(const uint8_t in[16], uint32_t pixels[16])
{
    DecodeColorBlock(in + 8, true, pixels);
    for (int i = 0; i < 16; ++i) {
        // Low nibble first: pixel 0 is the low four bits of byte 0 and pixel 1 the high four.
        // Multiplying by 17 maps 15 to 255 and 8 to 136.
        const uint32_t a = (in[i / 2] >> (4 * (i % 2))) & 15;
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | (a * 17) << 24;
    }
}

// blocks must hold ceil(width / 4) x ceil(height / 4) blocks, written row by row. Any kind but 1
// takes the DXT5 path.
void ozmEncodeDxt(int kind, const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
                  uint8_t* blocks)
{
    const int blockBytes = kind == 1 ? 8 : 16;
    for (int by = 0; by < height; by += 4) {
        for (int bx = 0; bx < width; bx += 4) {
            uint32_t block[16];
            for (int i = 0; i < 16; ++i) {
                // A level 6 wide gives its second block columns 4, 5, 5, 5.
                const int x = std::min(bx + i % 4, width - 1);
                const int y = std::min(by + i / 4, height - 1);
                std::memcpy(&block[i], pixels + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4,
                            4);
            }
            if (kind == 1)
                ozmEncodeDxt1Block(block, blocks);
            else
                ozmEncodeDxt5Block(block, blocks);
            blocks += blockBytes;
        }
    }
}

void ozmDecodeDxt(int kind, const uint8_t* blocks, int32_t width, int32_t height, uint8_t* pixels,
                  int32_t pitch)
{
    const int blockBytes = kind == 1 ? 8 : 16;
    for (int by = 0; by < height; by += 4) {
        for (int bx = 0; bx < width; bx += 4) {
            uint32_t block[16];
            if (kind == 1)
                ozmDecodeDxt1Block(blocks, block);
            else if (kind == 3)
                ozmDecodeDxt3Block(blocks, block);
            else
                ozmDecodeDxt5Block(blocks, block);
            blocks += blockBytes;
            for (int i = 0; i < 16; ++i) {
                const int x = bx + i % 4;
                const int y = by + i / 4;
                // Pixels past the level's edge are dropped, so a 2 x 2 level uses four of the
                // block's sixteen.
                if (x < width && y < height)
                    std::memcpy(pixels + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4,
                                &block[i], 4);
            }
        }
    }
}

// Any bytes taken as a font picture (a TGA file) are cut into glyphs, measured and printed
// without a crash or a read outside the picture.
#include "engine/gui/ozmfont.h"
#include "engine/load/ozmtgareader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> copy(data, data + size);
    ozmImage* picture = ozmTgaReader::Decode(copy.data(), copy.size());
    if (!picture)
        return 0;
    ozmFont font;
    font.SetPicture(picture);
    font.SetGlyphOrder("abc d\"\xFF");
    if (font.BuildGlyphs(18)) {
        const char text[] = "abc d\"\xFF~ dcba";
        for (int size : {0, 1, 12, 18, 40}) {
            font.GetTextWidth(text, size);
            font.PrintString(3, 4, text, 255, 255, 255, 255, size, 3);
        }
    }
    return 0;
}

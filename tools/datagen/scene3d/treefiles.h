// Writing files into the generated tree: folders made on the way, every failure said once.
#pragma once

#include "engine/load/ozmloadrecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace datagen {

// A picture of 0xAARRGGBB pixels, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Picture(int w, int h, uint32_t fill = 0xFF000000u)
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Fills the rectangle [x0, x1) x [y0, y1), clipped to the picture.
    void FillRect(int x0, int y0, int x1, int y1, uint32_t argb);
};

// root + "/" + relative, the parent folders made. Each returns false with a reason in *error.
bool WriteTreeBytes(const std::string& root, std::string_view relative, const void* data, size_t size,
                    std::string* error);
bool WriteTreeText(const std::string& root, std::string_view relative, std::string_view text, std::string* error);
// A TGA of 32 bits (alpha kept) or 24 bits, rows stored bottom-up.
bool WriteTreeTga(const std::string& root, std::string_view relative, const Picture& picture, bool alpha,
                  std::string* error);
// A 24-bit BMP, bottom-up.
bool WriteTreeBmp(const std::string& root, std::string_view relative, const Picture& picture, std::string* error);
// An engine model in the text form.
bool WriteTreeModel(const std::string& root, std::string_view relative, const ozmModelDesc& model,
                    std::string* error);
// Makes root + "/" + relative and the folders above it.
bool MakeTreeFolder(const std::string& root, std::string_view relative, std::string* error);

// printf-style path from one of the data-path patterns with a single %s or %d.
std::string FormatPath(const char* pattern, std::string_view text);
std::string FormatPath(const char* pattern, std::string_view text, int number);
std::string FormatPath(const char* pattern, int number);

}  // namespace datagen

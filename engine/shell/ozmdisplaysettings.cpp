/*
 * Maps display sizes to indices into the standard-size table and back, with the settings' own size
 * as index 17.
 */
#include "engine/shell/ozmdisplaysettings.h"

namespace {

struct ModeSize {
    int width, height;
};

constexpr ModeSize kStandardModes[] = {
    {320, 240},   {512, 384},   {640, 480},   {800, 600},   {1024, 640},  {1024, 768},
    {1280, 800},  {1280, 960},  {1440, 900},  {1600, 1050}, {1600, 1024}, {1600, 1200},
    {1920, 1200}, {1920, 1440}, {2048, 1280}, {2048, 1536}, {2560, 1600},
};
constexpr int kStandardCount = static_cast<int>(sizeof kStandardModes / sizeof kStandardModes[0]);

} // namespace

int ozmGetModeIndex(const ozmDisplaySettings& settings, int width, int height)
{
    // The table is searched first, so with the default 640x480 settings a 640x480 size gives 2,
    // never 17.
    for (int i = 0; i < kStandardCount; ++i)
        if (kStandardModes[i].width == width && kStandardModes[i].height == height)
            return i;
    if (width == settings.width && height == settings.height)
        return kModeIndexCustom;
    // Any size found neither in the table nor in the settings gives 18, which ozmGetModeSize
    // cannot turn back into a size.
    return kModeIndexOther;
}

bool ozmGetModeSize(const ozmDisplaySettings& settings, int index, int& width, int& height)
{
    if (index >= 0 && index < kStandardCount) {
        width = kStandardModes[index].width;
        height = kStandardModes[index].height;
        return true;
    }
    if (index == kModeIndexCustom) {
        width = settings.width;
        height = settings.height;
        return true;
    }
    return false;
}

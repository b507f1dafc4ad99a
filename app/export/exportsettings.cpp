/*
 * Provides the geometry and naming helpers of the export screen: fitting the view to the capture's
 * shape, finding an unused video file name, and capping how long an exported range may be.
 */
#include "app/export/exportsettings.h"

#include "platform/system/fileservices.h"

#include <cstdio>

ViewRect TrimToAspect(const ViewRect& view, int captureWidth, int captureHeight)
{
    ViewRect r = view;
    // When any size is zero or negative, the view is returned unchanged.
    if (captureWidth <= 0 || captureHeight <= 0 || view.width <= 0 || view.height <= 0)
        return r;
    const double aspect = static_cast<double>(captureWidth) / captureHeight;
    // A view of 800 x 480 with a 320 x 240 capture has a ratio of 1.67, above 1.33. Its width
    // becomes 640 and x moves right by 80.
    if (static_cast<double>(view.width) / view.height > aspect) {
        r.width = static_cast<int>(view.height * aspect);
        r.x += static_cast<int>((view.width - r.width) * 0.5);
    } else {
        r.height = static_cast<int>(view.width / aspect);
        r.y += static_cast<int>((view.height - r.height) * 0.5);
    }
    return r;
}

std::string PickVideoName(const std::string& folder, const char* extension)
{
    if (folder.empty() || !extension)
        return {};
    for (int n = 1; n <= kMaxVideoNumber; ++n) {
        char name[64];
        // The number is padded to three digits, so the first name is "/zelvomaker001." followed by
        // the extension.
        std::snprintf(name, sizeof name, "/zelvomaker%03d.%s", n, extension);
        const std::string path = folder + name;
        if (!platform::PathExists(path))
            return path;
    }
    return {};
}

ExportRange LimitRange(ExportRange range, float songLength, bool endDragged)
{
    // The range's length in seconds.
    const float d = songLength * range.end - songLength * range.start;
    if (d <= kMaxExportSeconds)
        return range;
    // A 120-second song with the range 0.1 to 0.6 covers 60 seconds, so k is 0.5. The end becomes
    // 0.35, or, while the end is dragged, the start becomes 0.35.
    const float k = kMaxExportSeconds / d;
    if (endDragged)
        range.start = range.end - (range.end - range.start) * k;
    else
        range.end = range.start + (range.end - range.start) * k;
    return range;
}

// The screen tests of exporting: the program on the demo tree with its videos folder (a name
// with a space in it) and documents folder in the temporary home, and stub "xdg-open" and
// "xdg-email" programs first on PATH that write their arguments, one a line, to a file.
#pragma once

#include "app/pages/exportvideopage.h"
#include "app/screenfixture.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace zmtest {

class ExportScreenTest : public ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    ExportVideoPage* Exporter() const { return dynamic_cast<ExportVideoPage*>(app->pages[kExportVideoPage]); }
    bool OnExportScreen() const { return app->current == app->pages[kExportVideoPage]; }
    // Points the user's videos folder at folder.
    void SetVideosFolder(const std::filesystem::path& folder);
    // Moves the selected point to the given second (what a drag of the time bar does).
    void SetPoint(float seconds);
    // Clicks Export and draws frames until the export has ended (at most limit frames).
    void ExportToTheEnd(int limit = 2000);
    // The arguments the stub tool was started with, once it has written them (waits up to 10 s).
    std::vector<std::string> StubArguments(const std::string& tool);
    std::vector<std::filesystem::path> Videos() const;

    std::filesystem::path videos;
    std::filesystem::path docs;
    std::filesystem::path stubs;
    std::string previousPath;
};

// The mean colour (RGB) of every picture of the video's first video stream.
std::vector<std::array<int, 3>> MeanColours(const std::string& video);
// The checksum of every decoded picture.
std::vector<std::string> PictureChecksums(const std::string& video);

} // namespace zmtest

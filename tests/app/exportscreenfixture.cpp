/*
 * Extends ScreenTest for the export screen: SetUp makes a videos folder in the test home, names it
 * through an XDG user-dirs file, and puts a stubs folder first on PATH. The stubs for xdg-open and
 * xdg-email record their arguments, which StubArguments reads back. SetPoint and ExportToTheEnd
 * drive the screen through the exporter and the step loop. MeanColours and PictureChecksums read
 * the exported file's pictures with the ffmpeg tool.
 */
#include "app/exportscreenfixture.h"

#include "app/export/exporttestsupport.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace zmtest {

namespace fs = std::filesystem;

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr int kExportRegion = 4;

void WriteStub(const fs::path& folder, const std::string& tool)
{
    const fs::path script = folder / tool;
    // The stub writes each argument on its own line to a temporary file and then renames it, so
    // the .args file only ever appears complete.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                             "mv \"$0.args.tmp\" \"$0.args\"\n";
    fs::permissions(script, fs::perms::owner_all);
}

} // namespace

void ExportScreenTest::SetUp()
{
    ScreenTest::SetUp();
    // Skips the export setup when the base fixture already failed, since home may then be
    // unusable.
    if (HasFatalFailure())
        return;
    videos = fs::path(home->Path()) / "My Videos";
    docs = fs::path(home->Path()) / "docs";
    fs::create_directories(videos);
    SetVideosFolder(videos);
    stubs = fs::path(home->Path()) / "stubs";
    fs::create_directories(stubs);
    WriteStub(stubs, "xdg-open");
    WriteStub(stubs, "xdg-email");
    const char* path = std::getenv("PATH");
    previousPath = path ? path : "";
    // Putting the stubs first makes them shadow any real xdg-open and xdg-email.
    setenv("PATH", (stubs.string() + ":" + previousPath).c_str(), 1);
}

void ExportScreenTest::TearDown()
{
    ScreenTest::TearDown();
    // Restores the PATH saved in SetUp and drops the config folder set by SetVideosFolder.
    setenv("PATH", previousPath.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
}

void ExportScreenTest::SetVideosFolder(const fs::path& folder)
{
    const fs::path config = fs::path(home->Path()) / "config";
    fs::create_directories(config);
    // Writes both the documents and videos entries, so changing the videos folder keeps docs as it
    // is.
    std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << docs.string() << "\"\n"
                                             << "XDG_VIDEOS_DIR=\"" << folder.string() << "\"\n";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}

void ExportScreenTest::SetPoint(float seconds)
{
    // The exporter takes a fraction of the song: 1.5 s of a 3 s song seeks to 0.5, and Step lets
    // the screen act on it.
    Exporter()->SeekSongFraction(seconds / SongLength());
    Step();
}

void ExportScreenTest::ExportToTheEnd(int limit)
{
    Click(kGrey, kExportRegion);
    // Passes when either the export is running or the screen shows an error, so failing exports
    // can be driven too.
    ASSERT_TRUE(Exporter()->exporting || !Exporter()->errorText.empty()) << "the export started";
    for (int i = 0; i < limit && Exporter()->exporting; ++i)
        Step();
    ASSERT_FALSE(Exporter()->exporting) << "the export ended";
}

std::vector<std::string> ExportScreenTest::StubArguments(const std::string& tool)
{
    const fs::path file = stubs / (tool + ".args");
    // Polls every 5 ms for up to 10 s; when no file appears, the stream fails to open and the
    // result is empty.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<std::string> args;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        args.push_back(line);
    return args;
}

std::vector<fs::path> ExportScreenTest::Videos() const
{
    std::vector<fs::path> files;
    // A missing folder gives an empty list; the order of entries is the directory's.
    if (fs::is_directory(videos))
        for (const auto& entry : fs::directory_iterator(videos))
            files.push_back(entry.path());
    return files;
}

std::vector<std::array<int, 3>> MeanColours(const std::string& video)
{
    std::string raw;
    // Scaling each picture to 1 x 1 with area averaging yields its mean colour as three rgb24
    // bytes.
    exporttest::Run("ffmpeg -nostdin -v quiet -i " + exporttest::Quote(video) +
                        " -map 0:v:0 -vf scale=1:1:flags=area -f rawvideo -pix_fmt rgb24 -",
                    &raw);
    std::vector<std::array<int, 3>> colours;
    for (size_t i = 0; i + 3 <= raw.size(); i += 3)
        colours.push_back({static_cast<uint8_t>(raw[i]), static_cast<uint8_t>(raw[i + 1]),
                           static_cast<uint8_t>(raw[i + 2])});
    return colours;
}

std::vector<std::string> PictureChecksums(const std::string& video)
{
    std::string text;
    exporttest::Run("ffmpeg -nostdin -v quiet -i " + exporttest::Quote(video) + " -map 0:v:0 -f framemd5 -",
                    &text);
    std::vector<std::string> sums;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#')
            sums.push_back(line.substr(line.rfind(',') + 1));
    return sums;
}

} // namespace zmtest

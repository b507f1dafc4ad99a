// The cast dances in every scene a take visits, not only in the one where playback started: a
// take that switches through the four demo scenes is exported, then exported again with every
// cast member hidden. Where the two videos differ is the cast; there the pictures half a second
// apart must differ too. The pictures compared are left under build/test-output/cast/ for a look.
#include "app/export/exporttestsupport.h"
#include "app/exportscreenfixture.h"
#include "engine/core/ozmframe.h"
#include "testsupport/pictureoutput.h"

#include <cstdlib>

namespace zmtest {
namespace {

namespace fs = std::filesystem;

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr int kStartPoint = 2, kEndPoint = 5;
constexpr int kScenes = 4;
constexpr int kFps = 24;
constexpr int kWidth = 320, kHeight = 240;
constexpr float kSpanSeconds = 1.5f;
// The two pictures compared in each scene's span, in seconds after the span begins.
constexpr float kFirstSeconds = 0.4f, kSecondSeconds = 0.9f;
// A colour step (summed over the channels) larger than the encoder's noise.
constexpr int kStep = 40;

using Picture = std::vector<uint8_t>; // RGB24, top row first

int Difference(const Picture& a, const Picture& b, size_t pixel)
{
    int sum = 0;
    for (size_t c = 0; c < 3; ++c)
        sum += std::abs(a[pixel * 3 + c] - b[pixel * 3 + c]);
    return sum;
}

void WriteRgbPng(const std::string& name, const Picture& rgb)
{
    std::vector<uint8_t> bgra(rgb.size() / 3 * 4);
    for (size_t i = 0; i < rgb.size() / 3; ++i) {
        bgra[i * 4] = rgb[i * 3 + 2];
        bgra[i * 4 + 1] = rgb[i * 3 + 1];
        bgra[i * 4 + 2] = rgb[i * 3];
        bgra[i * 4 + 3] = 255;
    }
    WritePng(OutputPath(name, "cast"), bgra.data(), kWidth, kHeight);
}

class CastPlaybackTest : public ExportScreenTest {
protected:
    void SetUp() override
    {
        ExportScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        Enter(kExportVideoPage);
    }
    int32_t TrackTime(float seconds) { return static_cast<int32_t>(seconds / SongLength() * 1000000.0f); }
    void HideCast()
    {
        for (int s = 0; s < app->project.sceneCount; ++s)
            for (auto& actor : app->project.scenes[s].actors)
                if (ozmFrame* top = actor ? actor->GetTopFrame() : nullptr)
                    top->SetVisible(false, true);
    }
};

TEST_F(CastPlaybackTest, EveryVisitedSceneOfAnExportedTakeHasItsCastDancing)
{
    ASSERT_EQ(app->project.sceneCount, kScenes);
    SelectTrack& track = app->project.sceneTrack;
    track.Reset();
    for (int s = 1; s < kScenes; ++s)
        track.Insert(TrackTime(s * kSpanSeconds), s);
    ASSERT_EQ(track.Count(), kScenes);
    Click(kGrey, kEndPoint);
    SetPoint(kScenes * kSpanSeconds);
    ExportToTheEnd();
    HideCast();
    Click(kGrey, kStartPoint);
    ExportToTheEnd();
    const fs::path dancing = videos / "zelvomaker001.avi";
    const fs::path hidden = videos / "zelvomaker002.avi";
    ASSERT_TRUE(fs::exists(dancing));
    ASSERT_TRUE(fs::exists(hidden));
    fs::copy_file(dancing, OutputPath("four_scenes.avi", "cast"), fs::copy_options::overwrite_existing);

    for (int s = 0; s < kScenes; ++s) {
        SCOPED_TRACE("scene " + std::to_string(s + 1));
        const int first = static_cast<int>((s * kSpanSeconds + kFirstSeconds) * kFps);
        const int second = static_cast<int>((s * kSpanSeconds + kSecondSeconds) * kFps);
        ASSERT_EQ(second - first, kFps / 2);
        const Picture a = exporttest::DecodePicture(dancing.string(), first, kWidth, kHeight);
        const Picture b = exporttest::DecodePicture(dancing.string(), second, kWidth, kHeight);
        const Picture bareA = exporttest::DecodePicture(hidden.string(), first, kWidth, kHeight);
        const Picture bareB = exporttest::DecodePicture(hidden.string(), second, kWidth, kHeight);
        ASSERT_FALSE(a.empty() || b.empty() || bareA.empty() || bareB.empty()) << "pictures decoded";
        const std::string prefix = "scene" + std::to_string(s + 1) + "_";
        WriteRgbPng(prefix + "a.png", a);
        WriteRgbPng(prefix + "b.png", b);
        WriteRgbPng(prefix + "bare.png", bareA);
        // The cast's pixels: where either picture differs from the one without the cast.
        size_t cast = 0, moved = 0;
        for (size_t p = 0; p < a.size() / 3; ++p) {
            if (Difference(a, bareA, p) <= kStep && Difference(b, bareB, p) <= kStep)
                continue;
            ++cast;
            if (Difference(a, b, p) > kStep)
                ++moved;
        }
        ASSERT_GT(cast, a.size() / 3 / 50) << "the cast is in view";
        EXPECT_GT(moved, cast / 5) << "of " << cast << " cast pixels " << moved
                                   << " changed in half a second";
    }
}

} // namespace
} // namespace zmtest

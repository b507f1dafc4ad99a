/*
 * Tests VideoExport end to end by writing real AVI and 3GP files and reading them back with
 * ffprobe and ffmpeg helpers. Songs are made once per suite with WriteToneWav, MakeMp3 and the
 * ffmpeg tool, and are shared by every case. Each test fills a Job, which Settings turns into
 * ExportSettings, then calls Open, WriteFrame once per picture and Close on the fixture's video_.
 * A RecordingHandler is installed on engine_ so that the export's reports can be searched for the
 * expected cause. TearDown closes video_ whatever happened, so a test that stops early still
 * leaves the exporter closed for the next one.
 */
#include "app/export/videoexport.h"

#include "app/export/exporttestsupport.h"
#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmerror.h"
#include "testsupport/pictureoutput.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace exporttest;

// Serves both as the export's framesPerSecond and as the base of the expected counts and
// tolerances: a 3 s job is 72 pictures and ±1/24 s.
constexpr int kFps = 24;

// Keeps what the reporter would print.
class RecordingHandler : public ozmEngineErrorHandler {
public:
    // Grows across calls; cases that look for one report clear it first, so find sees only that
    // case's text.
    std::string debug;
    void DebugOutput(const char* text) override { debug += text; }
};

// Songs shared by every case, made once: tones at 440 Hz.
struct Songs {
    zmtest::TempDir dir;
    std::string toneMp3 = dir / "tone.mp3";   // 44.1 kHz stereo, 128 kbit/s, 5 s
    std::string lateMp3 = dir / "late.mp3";   // 3 s of silence, then 3 s of tone
    std::string shortMp3 = dir / "short.mp3"; // 1 s of tone, 96 kbit/s
    std::string monoWav = dir / "mono.wav";   // 44.1 kHz mono, 4 s
    std::string notASong = dir / "notes.txt";
    // Files a song path may hold that are no song of ours.
    std::string pictureMp3 = dir / "picture.mp3"; // a PNG
    std::string flacMp3 = dir / "flac.mp3";       // sound, but in a container songs do not use
    std::string yamahaWav = dir / "yamaha.wav";   // a WAV of a codec songs do not use
    // Twenty-one minutes puts the song over the 20-minute limit the failure test expects; 8 kHz
    // mono keeps the file small.
    std::string longWav = dir / "long.wav";       // 8 kHz mono, 21 minutes
    std::string emptyWav = dir / "empty.wav";     // a header and no samples
    // 1054 s is about 17.5 minutes, under the 20-minute limit, so this song fails on sample
    // conversion and not on its length.
    std::string oneHertzWav = dir / "1hz.wav";    // 1 Hz stereo, 17 minutes in 4 KB
    std::string coverMp3 = dir / "cover.mp3";     // tone.mp3 with a cover picture
    std::string tone22Mp3 = dir / "tone22.mp3";   // 22.05 kHz stereo, 64 kbit/s, 11 s

    // The tool runs are not checked here; SetUp's check on toneMp3 is what stops the suite when
    // ffmpeg is absent. The MP3 bit rates given are the ones Mp3BitRateIsTheSongsWhenMp3HasIt
    // expects back, and late.wav's last argument is its 3 s of leading silence.
    Songs()
    {
        WriteToneWav(dir / "tone.wav", 5.0, 44100, 2, 440.0);
        MakeMp3(dir / "tone.wav", toneMp3, 128000);
        WriteToneWav(dir / "late.wav", 6.0, 44100, 2, 440.0, 3.0);
        MakeMp3(dir / "late.wav", lateMp3, 128000);
        WriteToneWav(dir / "short.wav", 1.0, 44100, 2, 440.0);
        MakeMp3(dir / "short.wav", shortMp3, 96000);
        WriteToneWav(monoWav, 4.0, 44100, 1, 440.0);
        WriteToneWav(dir / "tone22.wav", 11.0, 22050, 2, 440.0);
        MakeMp3(dir / "tone22.wav", tone22Mp3, 64000);
        zmtest::WriteText(notASong, "this is not a song\n");
        const std::vector<uint8_t> pixels(16 * 16 * 4, 200);
        zmtest::WritePng(pictureMp3, pixels.data(), 16, 16, 1);
        // Real sound in a FLAC container under an .mp3 name; -nostdin keeps ffmpeg from reading
        // the test's input.
        Run("ffmpeg -nostdin -v error -y -i " + Quote(dir / "short.wav") + " -c:a flac -f flac " +
            Quote(flacMp3));
        Run("ffmpeg -nostdin -v error -y -i " + Quote(dir / "short.wav") +
            " -ar 8000 -c:a adpcm_yamaha -f wav " + Quote(yamahaWav));
        WriteToneWav(longWav, 21 * 60.0, 8000, 1, 440.0);
        WriteToneWav(emptyWav, 0.0, 44100, 2, 440.0);
        WriteToneWav(oneHertzWav, 1054.0, 1, 2, 0.25);
        zmtest::WritePng(dir / "cover.png", pixels.data(), 16, 16, 1);
        // Copies tone.mp3's audio unchanged and adds the PNG as an attached-picture video stream
        // in ID3v2.3 tags, so the file carries a video stream that the export must not take for
        // the song.
        Run("ffmpeg -nostdin -v error -y -i " + Quote(toneMp3) + " -i " + Quote(dir / "cover.png") +
            " -map 0:a -map 1:v -c copy -disposition:v attached_pic -id3v2_version 3 " + Quote(coverMp3));
    }
};

class VideoExport : public ::testing::Test {
protected:
    // Built once per suite, so the ffmpeg runs happen once rather than for each test; cases must
    // not change these files.
    static void SetUpTestSuite() { songs_ = new Songs; }
    static void TearDownTestSuite()
    {
        delete songs_;
        songs_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(songs_->toneMp3)) << "the ffmpeg tool did not make the test songs";
        // A new handler for each test, so no report from an earlier test can satisfy a later
        // search.
        handler_ = new RecordingHandler;
        engine_.SetErrorHandler(handler_);
    }
    // Close also returns true when nothing is open, so this is harmless after a test that already
    // closed or never opened.
    void TearDown() override { video_.Close(); }

    // The defaults are the AVI preset's size and bit rate with exactly 3 s of pictures (72).
    struct Job {
        std::string song;
        std::string output;
        int outputWidth = 320;
        int outputHeight = 240;
        int bitRate = 448000;
        int seconds = 3;
        int startMs = 0;
        int leadSilenceMs = 0;
        int framesGiven = 3 * kFps;

        // Pictures captured at 320 x 240.
        ExportSettings Settings() const
        {
            ExportSettings settings;
            settings.songPath = song;
            settings.outputPath = output;
            settings.startMs = startMs;
            // The capture is always 320 x 240, matching QuadrantFrame(320, 240) in Export; video
            // is the output size the export scales to.
            settings.source = {320, 240};
            settings.video = {outputWidth, outputHeight};
            settings.bitRate = bitRate;
            settings.framesPerSecond = kFps;
            settings.durationSeconds = seconds;
            settings.leadSilenceMs = leadSilenceMs;
            return settings;
        }
    };

    // The export page's two presets.
    struct Preset {
        const char* extension;
        int width, height, bitRate;
    };
    // The extension chooses the container; the size and bit rate are the video's.
    static constexpr Preset kAvi{"avi", 320, 240, 448000};
    static constexpr Preset k3gp{"3gp", 128, 96, 64000};

    // Builds a job with one preset's size and bit rate; the output is stem plus extension under
    // out_, so stems must differ between files a test keeps.
    Job PresetJob(const Preset& preset, const std::string& song, const std::string& stem)
    {
        Job job;
        job.song = song;
        job.output = out_ / (stem + "." + preset.extension);
        job.outputWidth = preset.width;
        job.outputHeight = preset.height;
        job.bitRate = preset.bitRate;
        return job;
    }

    // Exports quadrant frames captured at 320 x 240; expects every call to succeed.
    void Export(const Job& job)
    {
        // The same capture is given for every picture. An ASSERT here ends only this helper, so
        // the calling test goes on and its probes fail too.
        auto frame = QuadrantFrame(320, 240);
        ASSERT_TRUE(video_.Open(job.Settings())) << handler_->debug;
        for (int i = 0; i < job.framesGiven; ++i)
            ASSERT_TRUE(video_.WriteFrame(frame.data())) << "frame " << i << ": " << handler_->debug;
        ASSERT_TRUE(video_.Close()) << handler_->debug;
    }

    static Songs* songs_;
    ozmEngineCore engine_;
    RecordingHandler* handler_ = nullptr;
    zmtest::TempDir out_;
    ::VideoExport video_;
};

// Set in SetUpTestSuite before any test runs and cleared in TearDownTestSuite.
Songs* VideoExport::songs_ = nullptr;

double Seconds(const StreamInfo& info, const char* key)
{
    auto it = info.find(key);
    return it == info.end() ? -1.0 : std::atof(it->second.c_str());
}

TEST_F(VideoExport, WritesEachFormatWithItsCodecsSizesAndTiming)
{
    struct Case {
        Preset preset;
        const char* videoCodec;
        const char* audioCodec;
        const char* sampleRate;
        const char* channels;
    } cases[] = {
        {kAvi, "mpeg4", "mp3", "44100", "2"},
        {k3gp, "h263", "amr_nb", "8000", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset.extension);
        const int width = c.preset.width, height = c.preset.height;
        Job job = PresetJob(c.preset, songs_->toneMp3, "zelvomaker001");
        // 78 pictures for a 3 s export: the 6 extra must be dropped, leaving 72.
        job.framesGiven = 3 * kFps + 6; // pictures past the duration are not encoded
        Export(job);

        StreamInfo video = ProbeStream(job.output, "v");
        EXPECT_EQ(video["codec_name"], c.videoCodec);
        EXPECT_EQ(video["width"], std::to_string(width));
        EXPECT_EQ(video["height"], std::to_string(height));
        EXPECT_EQ(video["r_frame_rate"], "24/1");
        EXPECT_EQ(video["nb_read_frames"], "72");
        // One picture's time either way of the 3 s duration.
        EXPECT_NEAR(Seconds(video, "duration"), 3.0, 1.0 / kFps);

        StreamInfo audio = ProbeStream(job.output, "a");
        EXPECT_EQ(audio["codec_name"], c.audioCodec);
        EXPECT_EQ(audio["sample_rate"], c.sampleRate);
        EXPECT_EQ(audio["channels"], c.channels);
        EXPECT_NEAR(Seconds(audio, "duration"), 3.0, 1.0 / kFps);
        // The sound runs to the end of the last picture even when the pictures reach the
        // duration first.
        EXPECT_GE(Seconds(audio, "duration"), Seconds(video, "duration") - 1e-3);

        // Key pictures as the encoder marked them (one in 10), no empty packets; every sound
        // frame stands alone.
        auto videoPackets = ProbePackets(job.output, "v");
        // Exactly one packet per stored picture, with no extra empty packets.
        ASSERT_EQ(videoPackets.size(), 72u);
        EXPECT_TRUE(videoPackets[0].key);
        int keys = 0;
        for (const auto& packet : videoPackets) {
            keys += packet.key ? 1 : 0;
            EXPECT_GT(packet.size, 0);
        }
        // One key picture in ten makes at least 7 in 72; up to 9 allows for the first picture and
        // one more.
        EXPECT_GE(keys, 72 / 10);
        EXPECT_LE(keys, 72 / 10 + 2);
        for (const auto& packet : ProbePackets(job.output, "a")) {
            EXPECT_TRUE(packet.key);
            EXPECT_GT(packet.size, 0);
        }

        // An empty error text means the whole file decodes without a complaint.
        EXPECT_EQ(DecodeErrors(job.output), "");
        // The sound is resampled to 8 kHz, and both checks use 0.2–2.8 s, keeping clear of the
        // start and end of the 3 s export.
        auto sound = DecodeAudio(job.output, 8000);
        EXPECT_GT(Rms(sound, 8000, 0.2, 2.8), 2000.0) << "the song is missing from the sound";
        EXPECT_NEAR(ToneFrequency(sound, 8000, 0.2, 2.8), 440.0, 15.0);

        // Picture orientation and colours: the capture's blue-green-red bytes come out red,
        // green, blue, top row first.
        auto picture = DecodePicture(job.output, 40, width, height);
        ASSERT_FALSE(picture.empty());
        // The centres of the four quadrants; for the 128 x 96 3GP that is (32, 24), (96, 24), (32,
        // 72) and (96, 72).
        const int probes[4][2] = {{width / 4, height / 4},
                                  {3 * width / 4, height / 4},
                                  {width / 4, 3 * height / 4},
                                  {3 * width / 4, 3 * height / 4}};
        for (int q = 0; q < 4; ++q) {
            // Three bytes per RGB pixel, rows of width pixels, top row first; the tolerance of 24
            // allows for lossy coding.
            const uint8_t* p = &picture[(static_cast<size_t>(probes[q][1]) * width + probes[q][0]) * 3];
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p[k], kQuadrantRgb[q][k], 24) << "quadrant " << q << " channel " << k;
        }
    }
}

// The first picture is stored at time 0, every picture in its own slot, and the header counts
// exactly the pictures given, whatever the song's rate (the sound encoder's start-up delay
// differs with it).
TEST_F(VideoExport, FirstPictureIsAtTimeZero)
{
    struct Case {
        const char* what;
        Preset preset;
        std::string song;
        // When a decoder shows the first picture: AVI keeps no presentation times, so any
        // reordering of pictures would show the stored first picture one picture late.
        double firstShown;
    } cases[] = {
        {"AVI, 22.05 kHz song", kAvi, songs_->tone22Mp3, 0.0},
        {"AVI, 44.1 kHz song", kAvi, songs_->toneMp3, 0.0},
        {"3GP, 22.05 kHz song", k3gp, songs_->tone22Mp3, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Job job = PresetJob(c.preset, c.song, "start");
        // 10 s at 24 pictures a second gives 240 pictures.
        job.seconds = 10;
        job.framesGiven = 10 * kFps;
        Export(job);
        // The pictures as stored (one slot each, in order) and as decoded.
        std::string text;
        // ffprobe prints one key=value line for the stream's nb_frames, for each packet's dts_time
        // and for each decoded frame's best_effort_timestamp_time.
        ASSERT_EQ(exporttest::Run("ffprobe -v error -select_streams v -show_entries "
                                  "stream=nb_frames:packet=dts_time:frame=best_effort_timestamp_time "
                                  "-of default=noprint_wrappers=1 " +
                                      Quote(job.output),
                                  &text),
                  0);
        std::istringstream lines(text);
        std::string line, headerFrames;
        std::vector<double> stored, shown;
        while (std::getline(lines, line)) {
            // rfind(prefix, 0) == 0 tests whether the line starts with the prefix; the offsets 9,
            // 27 and 10 are the lengths of the three prefixes.
            if (line.rfind("dts_time=", 0) == 0)
                stored.push_back(std::atof(line.c_str() + 9));
            else if (line.rfind("best_effort_timestamp_time=", 0) == 0)
                shown.push_back(std::atof(line.c_str() + 27));
            else if (line.rfind("nb_frames=", 0) == 0)
                headerFrames = line.substr(10);
        }
        EXPECT_EQ(stored.size(), 240u);
        size_t inSlot = 0;
        // Counts leading packets that sit at i/24 s to within 0.1 ms; picture 24, for example,
        // must be stored at 1.0 s.
        while (inSlot < stored.size() && std::abs(stored[inSlot] - static_cast<double>(inSlot) / kFps) < 1e-4)
            ++inSlot;
        EXPECT_EQ(inSlot, stored.size()) << "picture " << inSlot << " is not in its slot";
        ASSERT_EQ(shown.size(), 240u);
        EXPECT_NEAR(shown.front(), c.firstShown, 1e-4) << "the first picture is late";
        // The header's count is checked only when the container gives one; ffprobe prints N/A
        // otherwise.
        if (headerFrames != "N/A") {
            EXPECT_EQ(headerFrames, "240");
        }
    }
}

TEST_F(VideoExport, MonoWavSongKeepsItsPitch)
{
    for (const Preset& preset : {kAvi, k3gp}) {
        SCOPED_TRACE(preset.extension);
        Job job = PresetJob(preset, songs_->monoWav, "mono");
        Export(job);

        StreamInfo audio = ProbeStream(job.output, "a");
        // The 4 s song is cut to the 3 s export.
        EXPECT_NEAR(Seconds(audio, "duration"), 3.0, 1.0 / kFps);
        auto sound = DecodeAudio(job.output, 8000);
        EXPECT_GT(Rms(sound, 8000, 0.2, 2.8), 2000.0);
        // A pitch away from 440 Hz means the mono samples were taken at the wrong rate or channel
        // count.
        EXPECT_NEAR(ToneFrequency(sound, 8000, 0.2, 2.8), 440.0, 15.0)
            << "the sound plays at the wrong speed";
    }
}

// The cover picture an MP3 song may carry is no sound: the export takes the song's tone.
TEST_F(VideoExport, Mp3SongWithACoverPictureExports)
{
    // The 3GP preset resamples the song to 8 kHz mono AMR.
    Job job = PresetJob(k3gp, songs_->coverMp3, "cover");
    Export(job);
    auto sound = DecodeAudio(job.output, 8000);
    EXPECT_GT(Rms(sound, 8000, 0.2, 2.8), 2000.0);
    EXPECT_NEAR(ToneFrequency(sound, 8000, 0.2, 2.8), 440.0, 15.0);
}

// The AVI's MP3 stream keeps the song's MP3 bit rate; a WAV song, which has no MP3 rate, gets 128
// kbit/s.
TEST_F(VideoExport, Mp3BitRateIsTheSongsWhenMp3HasIt)
{
    struct Case {
        std::string song;
        const char* bitRate;
    } cases[] = {
        {songs_->shortMp3, "96000"},
        {songs_->toneMp3, "128000"},
        {songs_->monoWav, "128000"}, // far above any MP3 rate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.song);
        Job job;
        job.song = c.song;
        // One output path for every case; it is removed after each, so the next export starts with
        // no file there.
        job.output = out_ / "rate.avi";
        job.seconds = 1;
        job.framesGiven = kFps;
        Export(job);
        EXPECT_EQ(ProbeStream(job.output, "a")["bit_rate"], c.bitRate);
        fs::remove(job.output);
    }
}

// Each case's expectation for the 2 s export, given that late.mp3 turns loud at 3 s: a start of
// 2000 ms is quiet for a second and then loud, and a 1000 ms lead before a 3000 ms start delays
// the tone by one second.
TEST_F(VideoExport, SoundStartsAtTheStartOffset)
{
    // The song is silent for 3 s, then a tone.
    struct Case {
        int startMs;
        int leadSilenceMs;
        bool firstSecondLoud;
        bool secondSecondLoud;
    } cases[] = {
        {3000, 0, true, true},    {0, 0, false, false},
        {2000, 0, false, true},   {3000, 1000, false, true}, // a lead of silence comes before the song
        {20000, 0, false, false},                            // past the end of the song: silence
        {3000, -500, true, true}, // a lead below zero or longer than the video is none
        {3000, 5000, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("start " + std::to_string(c.startMs) + " lead " + std::to_string(c.leadSilenceMs));
        Job job;
        job.song = songs_->lateMp3;
        // A name per case, so every export gets its own file.
        job.output =
            out_ / ("start" + std::to_string(c.startMs) + "-" + std::to_string(c.leadSilenceMs) + ".avi");
        job.seconds = 2;
        job.framesGiven = 2 * kFps;
        job.startMs = c.startMs;
        job.leadSilenceMs = c.leadSilenceMs;
        Export(job);

        auto sound = DecodeAudio(job.output, 8000);
        // The windows 0.1–0.9 s and 1.1–1.9 s keep clear of the changes at 0, 1 and 2 s.
        double first = Rms(sound, 8000, 0.1, 0.9), second = Rms(sound, 8000, 1.1, 1.9);
        if (c.firstSecondLoud) {
            EXPECT_GT(first, 2000.0);
        } else {
            EXPECT_LT(first, 100.0);
        }
        if (c.secondSecondLoud) {
            EXPECT_GT(second, 2000.0);
        } else {
            EXPECT_LT(second, 100.0);
        }
    }
}

TEST_F(VideoExport, SoundIsSilentAfterTheSongEnds)
{
    Job job;
    job.song = songs_->shortMp3; // 1 s
    job.output = out_ / "short.avi";
    Export(job);

    auto sound = DecodeAudio(job.output, 8000);
    EXPECT_GT(Rms(sound, 8000, 0.2, 0.8), 2000.0);
    // The 1 s song must not loop or hold its last samples for the remaining 2 s of the 3 s export.
    EXPECT_LT(Rms(sound, 8000, 1.2, 2.9), 50.0) << "the end of the song is repeated";
    // Silence still fills the sound out to the full 3 s.
    EXPECT_NEAR(Seconds(ProbeStream(job.output, "a"), "duration"), 3.0, 1.0 / kFps);
}

TEST_F(VideoExport, CloseBringsTheSoundUpToTheLastPictureAndDrainsTheEncoders)
{
    Job job;
    job.song = songs_->toneMp3;
    job.output = out_ / "stopped.avi";
    job.seconds = 10;
    // 30 pictures at 24 a second end at 1.25 s, well short of the 10 s set.
    job.framesGiven = 30; // stopped early, as when the end point comes before the duration
    Export(job);

    StreamInfo video = ProbeStream(job.output, "v");
    EXPECT_EQ(video["nb_read_frames"], "30");
    // The sound reaches the last picture's time; MP3 adds its encoder's priming (two frames
    // here) on top, which a stream in AVI keeps.
    const double soundSeconds = Seconds(ProbeStream(job.output, "a"), "duration");
    EXPECT_GE(soundSeconds, 30.0 / kFps);
    // The upper bound is 1.25 + 1/24 + 2 × 1152/44100, about 1.344 s.
    EXPECT_LE(soundSeconds, 30.0 / kFps + 1.0 / kFps + 2 * 1152.0 / 44100);
    EXPECT_EQ(DecodeErrors(job.output), "");
}

TEST_F(VideoExport, FailedOpenReportsLeavesNothingAndKeepsRunning)
{
    const std::string readOnly = out_ / "readonly";
    fs::create_directory(readOnly);
    // Read and search rights only, so a file cannot be created inside.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    // Permissions do not stop the superuser; a folder of the process file system does.
    const std::string readOnlyOutput =
        geteuid() == 0 ? "/proc/zelvomaker001.avi" : readOnly + "/zelvomaker001.avi";

    struct Case {
        const char* what;
        std::string song;
        std::string output;
        int outputWidth, outputHeight;
        std::string report;
        ExportFailure failure;
    } cases[] = {
        {"missing song", out_ / "missing.mp3", out_ / "a.avi", 320, 240,
         "could not open " + (out_ / "missing.mp3") + ": there is no such song file",
         ExportFailure::SongMissing},
        {"song that is no sound", songs_->notASong, out_ / "b.avi", 320, 240, "av_open_input_file: error",
         ExportFailure::Other},
        {"picture named as a song", songs_->pictureMp3, out_ / "b2.avi", 320, 240,
         "av_open_input_file: error", ExportFailure::Other},
        {"sound in another container", songs_->flacMp3, out_ / "b3.avi", 320, 240,
         "av_open_input_file: error", ExportFailure::Other},
        {"WAV of another codec", songs_->yamahaWav, out_ / "b4.avi", 320, 240, "codecAudioIn not found",
         ExportFailure::Other},
        {"song over twenty minutes", songs_->longWav, out_ / "b5.3gp", 128, 96,
         "the song is longer than 20 minutes", ExportFailure::Other},
        {"song with no sound", songs_->emptyWav, out_ / "b6.avi", 320, 240,
         "the song " + songs_->emptyWav + " has no sound", ExportFailure::SongWithoutSound},
        {"song at 1 Hz", songs_->oneHertzWav, out_ / "b7.3gp", 128, 96, "cannot convert the song's samples",
         ExportFailure::Other},
        {"missing output folder", songs_->toneMp3, out_ / "nofolder/c.avi", 320, 240,
         "could not create " + (out_ / "nofolder/c.avi") + ": No such file or directory",
         ExportFailure::FolderNotWritable},
        {"read-only output folder", songs_->toneMp3, readOnlyOutput, 320, 240, "Could not open output file",
         ExportFailure::FolderNotWritable},
        {"size H.263 cannot code", songs_->toneMp3, out_ / "d.3gp", 320, 240, "could not open video codec",
         ExportFailure::Other},
        {"empty picture", songs_->toneMp3, out_ / "e.avi", 0, 240, "could not open video codec",
         ExportFailure::Other},
    };
    // One capture for the WriteFrame that must be refused after each failed open.
    auto frame = QuadrantFrame(320, 240);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared so the search below finds only this case's report.
        handler_->debug.clear();
        Job job;
        job.song = c.song;
        job.output = c.output;
        job.outputWidth = c.outputWidth;
        job.outputHeight = c.outputHeight;
        // The same video_ takes every case: after a failed open nothing is on disk, it is not
        // open, frames are refused and Close succeeds, ready for the next Open.
        EXPECT_FALSE(video_.Open(job.Settings()));
        EXPECT_NE(handler_->debug.find(c.report), std::string::npos) << handler_->debug;
        EXPECT_EQ(video_.Failure(), c.failure) << "the cause the screen names";
        EXPECT_FALSE(fs::exists(c.output)) << "a failed open left its file";
        EXPECT_FALSE(video_.IsOpen());
        EXPECT_FALSE(video_.WriteFrame(frame.data()));
        EXPECT_TRUE(video_.Close());
    }
    // Gives the owner full rights back once the cases are done.
    fs::permissions(readOnly, fs::perms::owner_all);
}

// A song the decoder refuses is reported with its cause, not only the library's number.
TEST_F(VideoExport, ARefusedSongIsReportedWithItsCause)
{
    // Two files the decoder refuses; the report must name the path and the cause, not only the
    // library's number.
    for (const std::string& song : {songs_->notASong, songs_->flacMp3}) {
        SCOPED_TRACE(song);
        handler_->debug.clear();
        Job job;
        job.song = song;
        job.output = out_ / "refused.avi";
        EXPECT_FALSE(video_.Open(job.Settings()));
        EXPECT_NE(handler_->debug.find("(cannot open " + song + " as an MP3 or WAV song)"), std::string::npos)
            << handler_->debug;
    }
}

TEST_F(VideoExport, CallsOutOfOrderAreRefused)
{
    auto frame = QuadrantFrame(320, 240);
    // Before any Open, frames, even null ones, are refused and Close succeeds, all without a
    // report.
    EXPECT_FALSE(video_.WriteFrame(frame.data())) << "writing before open";
    EXPECT_FALSE(video_.WriteFrame(nullptr));
    EXPECT_TRUE(video_.Close()) << "closing with nothing open";
    EXPECT_EQ(handler_->debug, "");

    Job first = PresetJob(k3gp, songs_->toneMp3, "first"),
        second = PresetJob(k3gp, songs_->toneMp3, "second");
    first.seconds = second.seconds = 1;
    ASSERT_TRUE(video_.Open(first.Settings()));
    // A second Open while the first export is open is refused and creates no file.
    EXPECT_FALSE(video_.Open(second.Settings()));
    EXPECT_NE(handler_->debug.find("an export is already open"), std::string::npos);
    EXPECT_FALSE(fs::exists(second.output));

    // The export that was open goes on unharmed.
    for (int i = 0; i < kFps; ++i)
        ASSERT_TRUE(video_.WriteFrame(frame.data()));
    ASSERT_TRUE(video_.Close());
    // The 24 pictures given after the refused Open all reach the first file.
    EXPECT_EQ(ProbeStream(first.output, "v")["nb_read_frames"], "24");
    EXPECT_FALSE(video_.WriteFrame(frame.data())) << "writing after close";
}

TEST_F(VideoExport, AFullDiskIsReportedNotTakenForSuccess)
{
    const std::string output = out_ / "full.avi";
    // Writes to /dev/full fail with ENOSPC, so every flush of the output fails.
    fs::create_symlink("/dev/full", output);

    // Noise at a high bit rate fills the file's write buffer within the first second.
    std::vector<uint8_t> noise[2];
    uint32_t seed = 12345;
    for (auto& frame : noise) {
        frame.resize(320 * 240 * 3);
        for (auto& byte : frame) {
            // A linear congruential generator; its top byte makes noise that does not compress, so
            // 4 Mbit/s fills the write buffer quickly.
            seed = seed * 1664525u + 1013904223u;
            byte = static_cast<uint8_t>(seed >> 24);
        }
    }
    Job job;
    job.song = songs_->toneMp3;
    job.output = output;
    job.bitRate = 4000000;
    ASSERT_TRUE(video_.Open(job.Settings())) << handler_->debug;
    int failedAt = -1;
    // Stops at the first refused picture; at most 72 are tried.
    for (int i = 0; i < 3 * kFps && failedAt < 0; ++i)
        if (!video_.WriteFrame(noise[i % 2].data()))
            failedAt = i;
    EXPECT_GE(failedAt, 0) << "the failed writes went unnoticed while frames were written";
    EXPECT_FALSE(video_.Close()) << "a file that could not be written was reported complete";
    EXPECT_NE(handler_->debug.find("could not write " + output + ": No space left on device"),
              std::string::npos)
        << handler_->debug;
    EXPECT_EQ(video_.Failure(), ExportFailure::DiskFull);
    // Checked only when a write failed, because only then is the export known to be stopped.
    if (failedAt >= 0) {
        EXPECT_FALSE(video_.WriteFrame(noise[0].data()));
    }
}

} // namespace

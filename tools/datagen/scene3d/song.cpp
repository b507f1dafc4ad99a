/*
 * Synthesizes the demo song as stereo samples and encodes it to an MP3 in the data tree.
 * SynthesizeSong mixes drums, an eighth-note bass line and a chord pad into two double buffers. It
 * then fades the ends and packs them into interleaved 16-bit left-right pairs. The noise has a
 * fixed seed, so every run produces the same samples. WriteSong creates the target folder first,
 * then hands the samples to the platform encoder.
 */
#include "tools/datagen/scene3d/song.h"

#include "app/files/datapaths.h"
#include "platform/media/songencoder.h"
#include "tools/datagen/treefiles.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace datagen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Equal temperament with MIDI 69 at 440 Hz: 57 gives 220 Hz, and 45 gives 110 Hz.
double NoteHz(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A minor, F major, C major, G major: roots and triads (MIDI numbers), one chord a bar.
constexpr std::array<int, 4> kBassRoots{45, 41, 48, 43};
constexpr std::array<std::array<int, 3>, 4> kChords{{{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}}};
// The bass line's eighth notes as steps above the bar's root.
constexpr std::array<int, 8> kBassSteps{0, 0, 12, 0, 7, 0, 12, 7};

// Deterministic noise for the snare.
class Noise {
public:
    // A linear congruential step. The top 24 bits of state, 0 to 16777215, are divided by 2^23 and
    // shifted down by 1, giving a value in [-1, 1).
    double Next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
    }

private:
    uint32_t state_ = 0x2468ACEu;
};

} // namespace

std::vector<int16_t> SynthesizeSong()
{
    const int total = kSongRate * kSongSeconds;
    const double beat = 60.0 / kSongBeatsPerMinute;
    // Truncated to whole samples, so beats, eighths and bars all share one integer grid.
    const int beatSamples = static_cast<int>(beat * kSongRate);
    std::vector<double> left(total, 0.0), right(total, 0.0);

    // Drums: per beat one kick; a snare on beats 2 and 4 of every bar.
    Noise noise;
    // Each beat sounds for half a beat. Odd b are the second and fourth beats of each four-beat
    // bar, counting from beat 0.
    for (int b = 0; b * beatSamples < total; ++b) {
        const int start = b * beatSamples;
        for (int i = 0; i < beatSamples / 2 && start + i < total; ++i) {
            const double t = static_cast<double>(i) / kSongRate;
            // The phase is the integral of a frequency of 50 + 60 e^(-30t), so the kick's pitch
            // falls from 110 Hz toward 50 Hz while its level decays as e^(-9t).
            const double kickPhase = 2.0 * kPi * (50.0 * t + 60.0 * (1.0 - std::exp(-t * 30.0)) / 30.0);
            const double kick = 0.9 * std::sin(kickPhase) * std::exp(-t * 9.0);
            left[start + i] += kick;
            right[start + i] += kick;
            if (b % 2 == 1) {
                const double snare =
                    (0.45 * noise.Next() + 0.25 * std::sin(2.0 * kPi * 190.0 * t)) * std::exp(-t * 18.0);
                left[start + i] += snare * 0.9;
                right[start + i] += snare;
            }
        }
    }
    // Bass in eighths and a pad of the bar's chord.
    const int eighth = beatSamples / 2;
    for (int i = 0; i < total; ++i) {
        // A bar is four beats, with eight eighths in it; the chord and the bass step both repeat
        // every four bars.
        const int bar = i / (beatSamples * 4);
        const int chord = bar % 4;
        const int step = (i / eighth) % 8;
        const double inNote = static_cast<double>(i % eighth) / kSongRate;
        const double t = static_cast<double>(i) / kSongRate;
        const double bassHz = NoteHz(kBassRoots[chord] + kBassSteps[step]);
        // Rises linearly to full level in 5 ms (inNote times 200 reaches 1 at 0.005 s), then
        // decays as e^(-4t) within each eighth.
        const double bassEnv = std::min(1.0, inNote * 200.0) * std::exp(-inNote * 4.0);
        const double bassWave = std::sin(2.0 * kPi * bassHz * t) + 0.3 * std::sin(4.0 * kPi * bassHz * t);
        const double bass = 0.28 * bassEnv * bassWave;
        double pad = 0.0;
        // Each chord note gets an octave above it at 0.2 level, detuned by a factor of 1.003.
        for (int note : kChords[chord])
            pad += std::sin(2.0 * kPi * NoteHz(note) * t) +
                   0.2 * std::sin(2.0 * kPi * NoteHz(note + 12) * t * 1.003);
        const double inBar = static_cast<double>(i % (beatSamples * 4)) / kSongRate;
        // Ramps up over the first quarter second of each bar, then swells between 0.6 and 1.0 with
        // a 2 s period.
        const double padEnv = std::min(1.0, inBar * 4.0) * (0.8 + 0.2 * std::cos(2.0 * kPi * 0.5 * t));
        pad *= 0.05 * padEnv;
        left[i] += bass + pad * 1.1;
        right[i] += bass + pad * 0.9;
    }
    // Fade in and out over half a second, then to 16 bits.
    std::vector<int16_t> out(static_cast<size_t>(total) * 2);
    const int fade = kSongRate / 2;
    for (int i = 0; i < total; ++i) {
        // Gain is 0 at the first sample and 1/fade at the last. The extra 0.6 leaves headroom
        // before clamping to [-1, 1] and scaling to 32767.
        const double gain =
            std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(total - i) / fade});
        auto to16 = [&](double v) {
            return static_cast<int16_t>(std::lround(std::clamp(v * gain * 0.6, -1.0, 1.0) * 32767.0));
        };
        out[2 * static_cast<size_t>(i)] = to16(left[i]);
        out[2 * static_cast<size_t>(i) + 1] = to16(right[i]);
    }
    return out;
}

bool WriteSong(const std::string& root, std::string* error)
{
    const std::string relative = FormatPath(datapaths::kSongPattern, datapaths::kDemoSongIndex + 1) + ".mp3";
    // Creates the folder part of the path, everything before the last '/', before encoding.
    if (!MakeTreeFolder(root, relative.substr(0, relative.rfind('/')), error))
        return false;
    std::string why;
    // On failure the encoder's reason is reported with the relative path in front; error may be
    // null.
    if (!platform::EncodeMp3Song(root + "/" + relative, SynthesizeSong(), kSongRate, kSongBitRate, why)) {
        if (error)
            *error = relative + ": " + why;
        return false;
    }
    return true;
}

} // namespace datagen

// Level, loudness and edit operations shared by every step: effects, piano keys and music loops.
// Loudness is measured by libebur128 (BS.1770's K-weighting and EBU R128's gating).
#include "dsp.h"

#include "error.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace sndgen {
namespace {

// Measures sounds and edits them, frame by frame over interleaved channels. Gains, fades and their
// like change a sound in place, while slicing, attack trimming and the octave shift return a new
// one. The two loudness readings each run their own Meter over the sound, and levelGain weighs one
// of them against the sample peak; it returns a factor that the caller still has to pass to
// applyGain. Trimming chains the others: peak sets a threshold, firstFrameAbove finds the attack,
// slice cuts, fadeIn smooths the new edge.
constexpr double kPi = std::numbers::pi;
// A 10 ms step places a reading within 5 ms of the end of the true loudest window.
constexpr double kMomentaryHopSeconds = 0.01;

// Power series of the modified Bessel function I0, each term made from the one before. For the
// largest argument used here, 8, the terms shrink from the fifth on, so 49 of them are ample.
double besselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int i = 1; i < 50; ++i) {
        term *= (x / (2.0 * i)) * (x / (2.0 * i));
        sum += term;
    }
    return sum;
}

// A frame is as loud as its loudest channel, so a sound in one channel alone still counts as an
// attack or a tail.
double frameLevel(const Audio& audio, size_t frame) {
    double level = 0;
    for (int c = 0; c < audio.channels; ++c)
        level = std::max(level, double(std::fabs(audio.at(frame, c))));
    return level;
}

} // namespace

double dbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}
double gainToDb(double gain) {
    // Zero has no logarithm; silence reads as minus infinity.
    return gain > 0 ? 20.0 * std::log10(gain) : -INFINITY;
}

// Rounds to the nearest frame: 0.001 s at 44100 Hz is 44.1, so 44 frames.
size_t secondsToFrames(double seconds, int rate) {
    return size_t(std::llround(seconds * rate));
}

double peak(const Audio& audio) {
    double p = 0;
    for (float s : audio.samples)
        p = std::max(p, double(std::fabs(s)));
    return p;
}

// libebur128's meter over the sound, fed whole or in steps.
class Meter {
public:
    // The mode decides which reading the state can give: momentary() needs EBUR128_MODE_M,
    // integrated() EBUR128_MODE_I. The sound is held by reference and must outlive the meter.
    Meter(const Audio& audio, int mode)
        : state_(ebur128_init(unsigned(audio.channels), unsigned(audio.rate), mode)), audio_(audio) {
        if (!state_) fail("cannot start a loudness measurement");
    }
    ~Meter() { ebur128_destroy(&state_); }
    // The meter owns the library state and destroys it, so a copy would free it twice.
    Meter(const Meter&) = delete;
    Meter& operator=(const Meter&) = delete;
    // Adds frames [from, to) of the sound.
    void add(size_t from, size_t to) {
        // The library counts frames, but the sample pointer moves by frames times channels.
        if (to > from &&
            ebur128_add_frames_float(state_, audio_.samples.data() + from * size_t(audio_.channels),
                                     to - from) != EBUR128_SUCCESS)
            fail("cannot measure the loudness");
    }
    double momentary() {
        double lufs = -INFINITY;
        ebur128_loudness_momentary(state_, &lufs);
        return lufs;
    }
    double integrated() {
        double lufs = -INFINITY;
        ebur128_loudness_global(state_, &lufs);
        return lufs;
    }

private:
    ebur128_state* state_;
    const Audio& audio_;
};

double loudness(const Audio& audio) {
    // The momentary loudness is that of the last 400 ms, silence before the start: read at every hop, its
    // loudest value is the loudest window of the sound.
    Meter meter(audio, EBUR128_MODE_M);
    const size_t hop = secondsToFrames(kMomentaryHopSeconds, audio.rate), n = audio.frames();
    double loudest = -INFINITY;
    for (size_t from = 0; from < n; from += hop) {
        meter.add(from, std::min(n, from + hop));
        loudest = std::max(loudest, meter.momentary());
    }
    return loudest;
}

// Gating needs the whole sound, so it is fed in one go and read once at the end.
double integratedLoudness(const Audio& audio) {
    Meter meter(audio, EBUR128_MODE_I);
    meter.add(0, audio.frames());
    return meter.integrated();
}

double levelGain(const Audio& audio, std::optional<double> loudnessLufs, double peakDbfs, Loudness measure) {
    double p = peak(audio);
    if (p <= 0) fail("cannot level a silent sound");
    // A peak of 0.5 with a cap of -1 dBFS gives 0.891 / 0.5 = 1.78.
    double byPeak = dbToGain(peakDbfs) / p;
    if (!loudnessLufs) return byPeak;
    const double now = measure == Loudness::integrated ? integratedLoudness(audio) : loudness(audio);
    // The smaller gain wins, so the cap holds even if the target is missed. A sound at -20 LUFS
    // with a target of -16 asks for 4 dB, or 1.58, and gets it under a cap gain of 1.78. A reading
    // of minus infinity makes the loudness gain infinite, which leaves the cap to decide.
    return std::min(byPeak, dbToGain(*loudnessLufs - now));
}

void applyGain(Audio& audio, double gain) {
    for (float& s : audio.samples)
        s = float(s * gain);
}

void fadeIn(Audio& audio, size_t frames) {
    frames = std::min(frames, audio.frames());
    for (size_t i = 0; i < frames; ++i) {
        // The weight is 0 at the first frame and one half midway, and would reach 1 at frame
        // `frames`, the first one left untouched. With no frames the loop never divides.
        double w = 0.5 - 0.5 * std::cos(kPi * double(i) / double(frames));
        for (int c = 0; c < audio.channels; ++c)
            audio.at(i, c) = float(audio.at(i, c) * w);
    }
}

void fadeOut(Audio& audio, size_t frames) {
    size_t n = audio.frames();
    frames = std::min(frames, n);
    for (size_t i = 0; i < frames; ++i) {
        // i counts back from the last frame, which ends at exactly zero.
        double w = 0.5 - 0.5 * std::cos(kPi * double(i) / double(frames));
        for (int c = 0; c < audio.channels; ++c)
            audio.at(n - 1 - i, c) = float(audio.at(n - 1 - i, c) * w);
    }
}

// The result has exactly `frameCount` frames, with silence where the source runs out: 20 frames
// from frame 90 of 100 are 10 copied and 10 silent.
Audio slice(const Audio& audio, size_t firstFrame, size_t frameCount) {
    Audio out{audio.rate, audio.channels, {}};
    out.samples.assign(frameCount * audio.channels, 0.0f);
    // The comparison comes first because the unsigned subtraction would wrap for a start past the
    // end.
    size_t available = firstFrame < audio.frames() ? std::min(frameCount, audio.frames() - firstFrame) : 0;
    std::copy_n(audio.samples.begin() + ptrdiff_t(firstFrame * audio.channels), available * audio.channels,
                out.samples.begin());
    return out;
}

size_t firstFrameAbove(const Audio& audio, size_t from, size_t to, double threshold) {
    to = std::min(to, audio.frames());
    for (size_t i = from; i < to; ++i)
        if (frameLevel(audio, i) >= threshold) return i;
    return to;
}

size_t endOfFramesAbove(const Audio& audio, double threshold) {
    // Counts one past the frame under test, so the unsigned index stops at 0 without wrapping.
    for (size_t i = audio.frames(); i > 0; --i)
        if (frameLevel(audio, i - 1) >= threshold) return i;
    return 0;
}

Audio fromAttack(const Audio& audio, double belowPeakDb, size_t preroll) {
    double p = peak(audio);
    if (p <= 0) fail("no attack in a silent sound");
    size_t attack = firstFrameAbove(audio, 0, audio.frames(), p * dbToGain(-belowPeakDb));
    // An attack nearer the start than the preroll keeps what there is: attack 20 with preroll 44
    // starts at frame 0.
    size_t start = attack > preroll ? attack - preroll : 0;
    Audio out = slice(audio, start, audio.frames() - start);
    // The fade covers just the frames kept before the attack, so the attack itself keeps its full
    // level.
    fadeIn(out, attack - start);
    return out;
}

Audio octaveUp(const Audio& audio) {
    // Kaiser-windowed sinc with its pass band ending at 0.235 of the rate: what is left lies below the
    // new Nyquist frequency, so dropping every second frame folds nothing back.
    constexpr int kHalf = 128;
    constexpr double kCutoff = 0.235;
    constexpr double kBeta = 8.0;
    std::vector<double> taps(2 * kHalf + 1);
    for (int j = -kHalf; j <= kHalf; ++j) {
        // The centre tap is the limit of sin(x)/x, which the general formula would compute as 0 /
        // 0.
        double sinc = j == 0 ? 2.0 * kCutoff : std::sin(2.0 * kPi * kCutoff * j) / (kPi * j);
        double r = double(j) / kHalf;
        // The Kaiser window is 1 at the centre and falls to 1 / I0(8), about 0.002, at both ends.
        taps[size_t(j + kHalf)] = sinc * besselI0(kBeta * std::sqrt(1.0 - r * r)) / besselI0(kBeta);
    }
    size_t n = audio.frames();
    // The rate stays the same with half the frames, which is what doubles the pitch and halves the
    // length.
    Audio out{audio.rate, audio.channels, {}};
    out.samples.assign((n / 2) * audio.channels, 0.0f);
    for (size_t i = 0; i < n / 2; ++i)
        for (int c = 0; c < audio.channels; ++c) {
            double sum = 0;
            for (int j = -kHalf; j <= kHalf; ++j) {
                ptrdiff_t src = ptrdiff_t(2 * i) + j;
                // The filter is centred on source frame 2i, so it adds no delay; neighbours beyond
                // either end count as silence.
                if (src >= 0 && size_t(src) < n) sum += taps[size_t(j + kHalf)] * audio.at(size_t(src), c);
            }
            out.at(i, c) = float(sum);
        }
    return out;
}

} // namespace sndgen

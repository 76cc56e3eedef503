// Level, loudness and edit operations shared by every step: effects, piano keys and music loops.
// The K-weighting filter coefficients follow BS.1770 re-derived for any sample rate, as libebur128 does.
#include "dsp.h"

#include "error.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace sndgen {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kMomentarySeconds = 0.4;
constexpr double kMomentaryHopSeconds = 0.01;

struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double run(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two stages of the K-weighting: a +4 dB shelf above about 1.7 kHz (the head's effect) and a
// high-pass at 38 Hz (the ear's low sensitivity to bass).
std::vector<Biquad> kWeighting(int rate) {
    double k = std::tan(kPi * 1681.974450955533 / rate);
    double q = 0.7071752369554196;
    double vh = std::pow(10.0, 3.999843853973347 / 20.0);
    double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    Biquad shelf{(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    k = std::tan(kPi * 38.13547087602444 / rate);
    q = 0.5003270373238773;
    a0 = 1.0 + k / q + k * k;
    Biquad highPass{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    return {shelf, highPass};
}

double besselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int i = 1; i < 50; ++i) {
        term *= (x / (2.0 * i)) * (x / (2.0 * i));
        sum += term;
    }
    return sum;
}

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
    return gain > 0 ? 20.0 * std::log10(gain) : -INFINITY;
}

size_t secondsToFrames(double seconds, int rate) {
    return size_t(std::llround(seconds * rate));
}

double peak(const Audio& audio) {
    double p = 0;
    for (float s : audio.samples)
        p = std::max(p, double(std::fabs(s)));
    return p;
}

double loudness(const Audio& audio) {
    size_t n = audio.frames();
    // Running sum of the K-weighted power summed over channels (left and right weigh 1 in BS.1770).
    std::vector<double> power(n + 1, 0.0);
    for (int c = 0; c < audio.channels; ++c) {
        std::vector<Biquad> filter = kWeighting(audio.rate);
        for (size_t i = 0; i < n; ++i) {
            double y = audio.at(i, c);
            for (Biquad& stage : filter)
                y = stage.run(y);
            power[i + 1] += y * y;
        }
    }
    for (size_t i = 0; i < n; ++i)
        power[i + 1] += power[i];
    size_t window = secondsToFrames(kMomentarySeconds, audio.rate);
    size_t hop = secondsToFrames(kMomentaryHopSeconds, audio.rate);
    double loudest = 0;
    for (size_t start = 0;; start += hop) {
        size_t end = std::min(n, start + window);
        loudest = std::max(loudest, (power[end] - power[start]) / double(window));
        if (end == n) break;
    }
    return loudest > 0 ? -0.691 + 10.0 * std::log10(loudest) : -INFINITY;
}

double levelGain(const Audio& audio, std::optional<double> loudnessLufs, double peakDbfs) {
    double p = peak(audio);
    if (p <= 0) fail("cannot level a silent sound");
    double byPeak = dbToGain(peakDbfs) / p;
    if (!loudnessLufs) return byPeak;
    return std::min(byPeak, dbToGain(*loudnessLufs - loudness(audio)));
}

void applyGain(Audio& audio, double gain) {
    for (float& s : audio.samples)
        s = float(s * gain);
}

void fadeIn(Audio& audio, size_t frames) {
    frames = std::min(frames, audio.frames());
    for (size_t i = 0; i < frames; ++i) {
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

Audio slice(const Audio& audio, size_t firstFrame, size_t frameCount) {
    Audio out{audio.rate, audio.channels, {}};
    out.samples.assign(frameCount * audio.channels, 0.0f);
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
    for (size_t i = audio.frames(); i > 0; --i)
        if (frameLevel(audio, i - 1) >= threshold) return i;
    return 0;
}

Audio fromAttack(const Audio& audio, double belowPeakDb, size_t preroll) {
    double p = peak(audio);
    if (p <= 0) fail("no attack in a silent sound");
    size_t attack = firstFrameAbove(audio, 0, audio.frames(), p * dbToGain(-belowPeakDb));
    size_t start = attack > preroll ? attack - preroll : 0;
    Audio out = slice(audio, start, audio.frames() - start);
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
        double sinc = j == 0 ? 2.0 * kCutoff : std::sin(2.0 * kPi * kCutoff * j) / (kPi * j);
        double r = double(j) / kHalf;
        taps[size_t(j + kHalf)] = sinc * besselI0(kBeta * std::sqrt(1.0 - r * r)) / besselI0(kBeta);
    }
    size_t n = audio.frames();
    Audio out{audio.rate, audio.channels, {}};
    out.samples.assign((n / 2) * audio.channels, 0.0f);
    for (size_t i = 0; i < n / 2; ++i)
        for (int c = 0; c < audio.channels; ++c) {
            double sum = 0;
            for (int j = -kHalf; j <= kHalf; ++j) {
                ptrdiff_t src = ptrdiff_t(2 * i) + j;
                if (src >= 0 && size_t(src) < n) sum += taps[size_t(j + kHalf)] * audio.at(size_t(src), c);
            }
            out.at(i, c) = float(sum);
        }
    return out;
}

} // namespace sndgen

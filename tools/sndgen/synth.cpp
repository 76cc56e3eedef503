// The effect synthesiser: a recipe of tones (oscillator or noise, envelope, filter) mixed into one sound.
// Noise comes from a seeded generator per tone, so editing one tone leaves the others' samples as they were.
#include "synth.h"

#include "dsp.h"
#include "error.h"

#include <cmath>
#include <numbers>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace sndgen {
namespace {

constexpr double kPi = std::numbers::pi;
// Gates switch with a ramp this long: short enough to sound like a switch, long enough not to click.
constexpr double kGateRampSeconds = 0.003;
// Partials above this fraction of the rate are left out rather than folded back as aliases.
constexpr double kHighestPartial = 0.45;
// The highest cutoff the filter is asked for, keeping its pre-warping well defined.
constexpr double kHighestCutoff = 0.49;
// Silence in front of every effect: Vorbis smears an attack on the very first sample into a step
// at the start of the file; 3 ms ahead leave that pre-echo in silence and are too short to hear as delay.
constexpr double kLeadSeconds = 0.003;

enum class Wave { Sine, Triangle, Square, Saw, Noise, Dust };
enum class Filter { None, LowPass, HighPass, BandPass };

// A value that moves exponentially from `from` to `to` over the tone.
struct Glide {
    double from = 0, to = 0;
    double at(double x) const { return from == to ? from : from * std::pow(to / from, x); }
};

struct Partial {
    double ratio = 1, gain = 1;
};

struct Tone {
    int line = 0;
    Wave wave = Wave::Sine;
    double at = 0;
    std::optional<double> duration; // none: to the end of the sound
    Glide freq;
    std::vector<Partial> partials{Partial{}};
    double attack = 0.001, decay = 0, release = 0.005, gain = 1;
    Filter filter = Filter::None;
    Glide cutoff;
    double q = 0.7071;
    std::vector<std::pair<double, double>> gates;
    double density = 0;
    uint64_t seed = 0;
};

struct Sound {
    std::optional<double> length;
    std::optional<double> peak;
    std::optional<double> loudness;
    double fadeIn = 0, fadeOut = 0;
    bool fades = false;
    bool loop = false;
    std::vector<Tone> tones;
};

// splitmix64: tiny, and the same numbers on every machine.
struct Random {
    uint64_t state;
    double unit() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return double((z ^ (z >> 31)) >> 11) / 9007199254740992.0;
    }
    double symmetric() { return 2.0 * unit() - 1.0; }
};

double smoothStep(double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    double s = std::sin(0.5 * kPi * x);
    return s * s;
}

// Correction that removes the step's aliasing from a naive saw or square (polyBLEP).
double blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double oscillator(Wave wave, double phase, double dt) {
    switch (wave) {
    case Wave::Sine:
        return std::sin(2.0 * kPi * phase);
    case Wave::Triangle:
        return phase < 0.25 ? 4.0 * phase : phase < 0.75 ? 2.0 - 4.0 * phase : 4.0 * phase - 4.0;
    case Wave::Square:
        return (phase < 0.5 ? 1.0 : -1.0) + blep(phase, dt) - blep(std::fmod(phase + 0.5, 1.0), dt);
    case Wave::Saw:
        return 2.0 * phase - 1.0 - blep(phase, dt);
    default:
        return 0.0;
    }
}

// Zero-delay-feedback state-variable filter: stays stable while its cutoff glides.
struct StateVariableFilter {
    Filter kind;
    double k, g = 0, a1 = 0, a2 = 0, a3 = 0, ic1 = 0, ic2 = 0, tuned = -1;
    StateVariableFilter(Filter f, double q) : kind(f), k(1.0 / q) {}
    void tune(double normalisedCutoff) {
        if (normalisedCutoff == tuned) return;
        tuned = normalisedCutoff;
        g = std::tan(kPi * std::min(normalisedCutoff, kHighestCutoff));
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    double run(double v0) {
        double v3 = v0 - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        switch (kind) {
        case Filter::LowPass:
            return v2;
        case Filter::HighPass:
            return v0 - k * v1 - v2;
        default:
            return k * v1; // band-pass with unity gain at the centre
        }
    }
};

Glide parseGlide(const Recipe& recipe, const RecipeLine& line, const std::string& text) {
    size_t arrow = text.find('>');
    Glide g;
    g.from = recipe.number(line, text.substr(0, arrow));
    g.to = arrow == std::string::npos ? g.from : recipe.number(line, text.substr(arrow + 1));
    if (g.from <= 0 || g.to <= 0) recipe.fail(line, "frequencies must be above 0 Hz");
    return g;
}

// "a:b,c:d" as pairs; a lone "a" gives (a, fallback).
std::vector<std::pair<double, double>> parsePairs(const Recipe& recipe, const RecipeLine& line,
                                                  const std::string& text, double fallback) {
    std::vector<std::pair<double, double>> result;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma - start);
        size_t colon = item.find(':');
        double first = recipe.number(line, item.substr(0, colon));
        double second = colon == std::string::npos ? fallback : recipe.number(line, item.substr(colon + 1));
        result.emplace_back(first, second);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return result;
}

Tone parseTone(const Recipe& recipe, const RecipeLine& line) {
    static const std::set<std::string> known{"wave",  "at",      "dur",     "freq",    "partials", "attack",
                                             "decay", "release", "gain",    "lowpass", "highpass", "bandpass",
                                             "q",     "gate",    "density", "seed"};
    static const std::map<std::string, Wave> waves{{"sine", Wave::Sine},     {"triangle", Wave::Triangle},
                                                   {"square", Wave::Square}, {"saw", Wave::Saw},
                                                   {"noise", Wave::Noise},   {"dust", Wave::Dust}};
    Tone tone;
    tone.line = line.number;
    tone.seed = uint64_t(line.number);
    auto p = recipe.pairs(line);
    for (const auto& [key, value] : p)
        if (!known.count(key)) recipe.fail(line, "unknown tone setting '" + key + "'");
    auto num = [&](const char* key, double fallback) {
        auto it = p.find(key);
        return it == p.end() ? fallback : recipe.number(line, it->second);
    };
    if (p.count("wave")) {
        auto it = waves.find(p["wave"]);
        if (it == waves.end()) recipe.fail(line, "unknown wave '" + p["wave"] + "'");
        tone.wave = it->second;
    }
    tone.at = num("at", 0);
    if (!p.count("dur")) recipe.fail(line, "a tone needs dur= (seconds, or 'end')");
    if (p["dur"] != "end") tone.duration = recipe.number(line, p["dur"]);
    bool periodic = tone.wave != Wave::Noise && tone.wave != Wave::Dust;
    if (periodic != bool(p.count("freq")))
        recipe.fail(line, periodic ? "this wave needs freq=" : "noise takes no freq=");
    if (periodic) tone.freq = parseGlide(recipe, line, p["freq"]);
    if (p.count("partials")) {
        tone.partials.clear();
        for (auto [ratio, db] : parsePairs(recipe, line, p["partials"], 0.0))
            tone.partials.push_back({ratio, dbToGain(db)});
    }
    tone.attack = num("attack", tone.attack);
    tone.decay = num("decay", 0);
    tone.release = num("release", tone.release);
    tone.gain = dbToGain(num("gain", 0));
    int filters = 0;
    for (auto [key, kind] : {std::pair{"lowpass", Filter::LowPass}, std::pair{"highpass", Filter::HighPass},
                             std::pair{"bandpass", Filter::BandPass}})
        if (p.count(key)) {
            tone.filter = kind;
            tone.cutoff = parseGlide(recipe, line, p[key]);
            ++filters;
        }
    if (filters > 1) recipe.fail(line, "a tone takes one filter");
    tone.q = num("q", tone.q);
    if (p.count("gate")) tone.gates = parsePairs(recipe, line, p["gate"], INFINITY);
    tone.density = num("density", 0);
    if ((tone.wave == Wave::Dust) != (tone.density > 0))
        recipe.fail(line, "dust needs density= (impulses per second), other waves take none");
    double seed = num("seed", double(tone.seed));
    if (tone.attack < 0 || tone.decay < 0 || tone.release < 0 || tone.q <= 0 || tone.at < 0 || seed < 0 ||
        (tone.duration && *tone.duration <= 0))
        recipe.fail(line, "times, q and seed must not be negative");
    tone.seed = uint64_t(seed);
    return tone;
}

Sound parseSound(const Recipe& recipe) {
    Sound sound;
    for (const RecipeLine& line : recipe.lines()) {
        if (line.keyword == "tone")
            sound.tones.push_back(parseTone(recipe, line));
        else if (line.keyword == "length")
            sound.length = recipe.onlyNumber(line);
        else if (line.keyword == "peak")
            sound.peak = recipe.onlyNumber(line);
        else if (line.keyword == "loudness")
            sound.loudness = recipe.onlyNumber(line);
        else if (line.keyword == "fade") {
            if (line.words.size() != 2) recipe.fail(line, "fade takes two numbers: in and out, seconds");
            sound.fadeIn = recipe.number(line, line.words[0]);
            sound.fadeOut = recipe.number(line, line.words[1]);
            sound.fades = true;
        } else if (line.keyword == "loop") {
            if (!line.words.empty()) recipe.fail(line, "loop takes nothing");
            sound.loop = true;
        } else
            recipe.fail(line, "unknown setting '" + line.keyword + "'");
    }
    auto require = [&](bool ok, const char* message) {
        if (!ok) fail(recipe.path() + ": " + message);
    };
    require(bool(sound.peak), "no peak (dBFS of the finished sound)");
    require(!sound.tones.empty(), "no tone");
    // A loop has no edges to fade and takes its length from the music it lies under.
    if (sound.loop)
        require(!sound.length && !sound.fades, "a loop takes neither length nor fade");
    else
        require(sound.length && sound.fades, "a sound needs a length and a fade (in and out)");
    return sound;
}

// `edges` is false for a tone that fills a whole loop: it has no start or end to ramp.
double envelope(const Tone& tone, double t, double duration, double decay, bool edges) {
    double level = edges && tone.attack > 0 ? smoothStep(t / tone.attack) : 1.0;
    if (decay > 0 && t > tone.attack) level *= std::exp(-(t - tone.attack) / decay);
    if (edges && tone.release > 0) level *= smoothStep((duration - t) / tone.release);
    if (!tone.gates.empty()) {
        double gate = 0;
        for (auto [on, off] : tone.gates)
            gate += smoothStep((t - on) / kGateRampSeconds) * smoothStep((off - t) / kGateRampSeconds);
        level *= std::min(gate, 1.0);
    }
    return level;
}

// The tone's own samples, enveloped, before its filter and gain.
std::vector<double> toneSource(const Tone& tone, size_t count, int rate, bool edges) {
    std::vector<double> out(count, 0.0);
    double duration = double(count) / rate;
    if (tone.wave == Wave::Noise || tone.wave == Wave::Dust) {
        Random random{tone.seed};
        double chance = tone.density / rate;
        for (size_t i = 0; i < count; ++i) {
            double t = double(i) / rate;
            double value;
            if (tone.wave == Wave::Noise)
                value = random.symmetric();
            else {
                // Mostly faint ticks and now and then a loud pop, as on a real record surface.
                bool pop = random.unit() < chance;
                double size = random.unit();
                value = pop ? (random.unit() < 0.5 ? -1.0 : 1.0) * size * size * size : 0.0;
            }
            out[i] = value * envelope(tone, t, duration, tone.decay, edges);
        }
        return out;
    }
    for (const Partial& partial : tone.partials) {
        double decay = tone.decay / partial.ratio; // higher modes of a struck body die away sooner
        double phase = 0;
        for (size_t i = 0; i < count; ++i) {
            double t = double(i) / rate;
            double dt = tone.freq.at(t / duration) * partial.ratio / rate;
            if (dt < kHighestPartial)
                out[i] += partial.gain * envelope(tone, t, duration, decay, edges) *
                          oscillator(tone.wave, phase, dt);
            phase += dt;
            phase -= std::floor(phase);
        }
    }
    return out;
}

// Filters `signal` in place; `count` is the tone's length, over which the cutoff glides. A circular
// signal is filtered twice round and the second lap kept, so the filter's state meets itself at the seam.
void filterTone(const Tone& tone, std::vector<double>& signal, size_t count, int rate, bool circular) {
    if (tone.filter == Filter::None) return;
    StateVariableFilter filter(tone.filter, tone.q);
    for (int lap = circular ? 0 : 1; lap < 2; ++lap)
        for (size_t i = 0; i < signal.size(); ++i) {
            filter.tune(tone.cutoff.at(std::min(1.0, double(i) / double(count))) / rate);
            double y = filter.run(signal[i]);
            if (lap == 1) signal[i] = y;
        }
}

} // namespace

Audio synthesize(const Recipe& recipe, std::optional<size_t> loopFrames) {
    Sound sound = parseSound(recipe);
    if (sound.loop != bool(loopFrames))
        fail(recipe.path() + (sound.loop ? ": a loop is rendered under music only" : ": not a loop"));
    Audio audio;
    size_t total = sound.loop ? *loopFrames : secondsToFrames(*sound.length, audio.rate);
    audio.samples.assign(total, 0.0f);
    std::vector<double> mix(total, 0.0);
    for (const Tone& tone : sound.tones) {
        RecipeLine where;
        where.number = tone.line;
        size_t start = secondsToFrames(tone.at, audio.rate);
        if (start >= total) recipe.fail(where, "the tone starts after the end of the sound");
        size_t count = tone.duration ? secondsToFrames(*tone.duration, audio.rate) : total - start;
        if (start + count > total) recipe.fail(where, "the tone lasts past the end of the sound");
        bool wholeLoop = sound.loop && count == total;
        std::vector<double> signal = toneSource(tone, count, audio.rate, !wholeLoop);
        // A loop's tone covers the whole loop, wrapped; a plain tone rings on to the end of the sound.
        signal.resize(sound.loop ? total : total - start, 0.0);
        filterTone(tone, signal, count, audio.rate, sound.loop);
        for (size_t i = 0; i < signal.size(); ++i)
            mix[(start + i) % total] += tone.gain * signal[i];
    }
    for (size_t i = 0; i < total; ++i)
        audio.samples[i] = float(mix[i]);
    if (!sound.loop) {
        fadeIn(audio, secondsToFrames(sound.fadeIn, audio.rate));
        fadeOut(audio, secondsToFrames(sound.fadeOut, audio.rate));
        audio.samples.insert(audio.samples.begin(), secondsToFrames(kLeadSeconds, audio.rate), 0.0f);
    }
    if (peak(audio) <= 0) fail(recipe.path() + ": the tones add up to silence");
    applyGain(audio, levelGain(audio, sound.loudness, *sound.peak));
    return audio;
}

} // namespace sndgen

// The built-in piano: every key is played in turn into one MIDI file, rendered once by fluidsynth,
// and the render is cut back into one sample per key, each starting at its attack and levelled.
#include "piano.h"

#include "dsp.h"
#include "error.h"
#include "midi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace sndgen {
namespace {

// 480 ticks per quarter at 120 beats per minute: 960 ticks a second, fine enough for any slot.
constexpr int kDivision = 480;
constexpr int kMicrosPerQuarter = 500000;
constexpr double kTicksPerSecond = kDivision * 1e6 / kMicrosPerQuarter;
// Silence before the first note, so nothing of it falls before the synthesiser's first block.
constexpr double kLeadSeconds = 0.1;
// A key's attack begins where it first comes within 50 dB of its peak; half a millisecond before
// that is kept and faded in, so the sample starts at zero and still sounds at once.
constexpr double kAttackBelowPeakDb = 50;
constexpr double kAttackPrerollSeconds = 0.0005;
// The synthesiser starts a note on its next 64-frame block; an attack found later than this after
// the note-on means the render does not belong to this plan.
constexpr double kLatestAttackSeconds = 0.02;
constexpr int kGeneralMidiGrandPiano = 0;
// The SoundFont 2.01 NRPN that offsets a generator of the channel's voices: parameter number 120, then the
// generator (37, the volume envelope's sustain level, in centibels of attenuation), then a 14-bit value
// around 8192 (no offset), low byte first so the synthesiser sees both when the high byte arrives.
constexpr int kNrpnMsb = 99, kNrpnLsb = 98, kDataEntryMsb = 6, kDataEntryLsb = 38;
constexpr int kSoundFontNrpn = 120, kSustainVolumeGenerator = 37, kNrpnZero = 8192;
// A key's level is read as the RMS of 50 ms windows every 10 ms; its attack is its loudest window in the
// first 300 ms.
constexpr double kLevelWindowSeconds = 0.05;
constexpr double kLevelHopSeconds = 0.01;
constexpr double kAttackSeconds = 0.3;

// While a key is held its level may not fall more than `floorDb` below its attack: a gain that only ever
// rises makes up what it loses below that line. From the release on the gain stays as it is, so the key
// ends with the soundfont's own release.
void holdUpToFloor(Audio& sample, size_t heldFrames, double floorDb) {
    const size_t window = secondsToFrames(kLevelWindowSeconds, sample.rate);
    const size_t hop = secondsToFrames(kLevelHopSeconds, sample.rate);
    if (sample.frames() < window) return;
    std::vector<double> power(sample.frames() + 1, 0.0);
    for (size_t i = 0; i < sample.frames(); ++i) {
        double p = 0;
        for (int c = 0; c < sample.channels; ++c)
            p += double(sample.at(i, c)) * sample.at(i, c);
        power[i + 1] = power[i] + p / sample.channels;
    }
    auto levelDb = [&](size_t start) {
        return 10.0 * std::log10((power[start + window] - power[start]) / double(window) + 1e-30);
    };
    double attack = -INFINITY;
    for (size_t start = 0;
         start + window <= sample.frames() && start < secondsToFrames(kAttackSeconds, sample.rate);
         start += hop)
        attack = std::max(attack, levelDb(start));
    std::vector<double> gainDb;
    for (size_t start = 0; start + window <= sample.frames(); start += hop) {
        double g = gainDb.empty() ? 0.0 : gainDb.back();
        if (start + window <= heldFrames) g = std::max(g, attack + floorDb - levelDb(start));
        gainDb.push_back(g);
    }
    for (size_t i = 0; i < sample.frames(); ++i) {
        const double at = (double(i) - double(window) / 2) / double(hop);
        const double x = std::clamp(at, 0.0, double(gainDb.size() - 1));
        const size_t j = std::min(size_t(x), gainDb.size() - 1), k = std::min(j + 1, gainDb.size() - 1);
        const double gain = dbToGain(gainDb[j] + (gainDb[k] - gainDb[j]) * (x - double(j)));
        for (int c = 0; c < sample.channels; ++c)
            sample.at(i, c) = float(sample.at(i, c) * gain);
    }
}

} // namespace

PianoPlan planPiano(const Recipe& recipe, int keyCount) {
    std::map<std::string, double> v;
    for (const RecipeLine& line : recipe.lines())
        if (!v.emplace(line.keyword, recipe.onlyNumber(line)).second)
            recipe.fail(line, line.keyword + " given twice");
    for (const char* key :
         {"velocity", "hold", "length", "fade", "spacing", "loudness", "peak", "highest", "lift", "floor"})
        if (!v.count(key)) fail(recipe.path() + ": no " + key);
    if (v.size() != 10)
        fail(recipe.path() + ": unknown setting (expected velocity, hold, length, fade, spacing, loudness, "
                             "peak, highest, lift, floor)");
    if (v["lift"] < 0 || v["lift"] > 1440) fail(recipe.path() + ": lift goes from 0 to 1440 centibels");
    if (v["floor"] >= 0) fail(recipe.path() + ": floor is a level below the attack, in negative dB");
    if (v["hold"] >= v["length"] || v["length"] >= v["spacing"])
        fail(recipe.path() + ": need hold < length < spacing, so each key is released inside its sample "
                             "and has died away before the next");
    if (v["velocity"] < 1 || v["velocity"] > 127) fail(recipe.path() + ": velocity goes from 1 to 127");
    PianoPlan plan;
    plan.velocity = int(v["velocity"]);
    plan.lift = int(v["lift"]);
    plan.floor = v["floor"];
    plan.length = v["length"];
    plan.fade = v["fade"];
    plan.loudness = v["loudness"];
    plan.peak = v["peak"];
    int highest = int(v["highest"]);
    double t = kLeadSeconds;
    for (int k = 0; k < keyCount; ++k) {
        PianoKey key;
        key.key = k;
        key.octaveUp = k > highest;
        key.note = key.octaveUp ? k - 12 : k;
        if (key.note > highest)
            fail(recipe.path() + ": key " + std::to_string(k) + " is more than an octave above the highest");
        // Raising an octave halves the duration, so these keys are held and rendered twice as long.
        double stretch = key.octaveUp ? 2.0 : 1.0;
        key.on = t;
        key.off = t + v["hold"] * stretch;
        key.slotEnd = t + v["spacing"] * stretch;
        t = key.slotEnd;
        plan.keys.push_back(key);
    }
    return plan;
}

void writePianoMidi(const PianoPlan& plan, const std::string& path) {
    std::vector<MidiNote> notes;
    for (const PianoKey& k : plan.keys)
        notes.push_back({std::llround(k.on * kTicksPerSecond), std::llround(k.off * kTicksPerSecond), k.note,
                         plan.velocity});
    int64_t end = plan.keys.empty() ? 0 : std::llround(plan.keys.back().slotEnd * kTicksPerSecond);
    const int value = kNrpnZero - plan.lift;
    const std::vector<MidiControl> raiseSustain = {{kNrpnMsb, kSoundFontNrpn},
                                                   {kNrpnLsb, kSustainVolumeGenerator},
                                                   {kDataEntryLsb, value & 0x7F},
                                                   {kDataEntryMsb, value >> 7}};
    writeMidi(path, kDivision, kMicrosPerQuarter, kGeneralMidiGrandPiano, raiseSustain, notes, end);
}

void splitPiano(const PianoPlan& plan, const Audio& render, const std::string& outDir) {
    for (const PianoKey& k : plan.keys) {
        size_t on = secondsToFrames(k.on, render.rate);
        size_t end = secondsToFrames(k.slotEnd, render.rate);
        if (end > render.frames()) fail("the piano render ends before key " + std::to_string(k.key));
        Audio note = slice(render, on, end - on);
        if (k.octaveUp) note = octaveUp(note);
        if (peak(note) <= 0) fail("key " + std::to_string(k.key) + " is silent in the piano render");
        Audio sample =
            fromAttack(note, kAttackBelowPeakDb, secondsToFrames(kAttackPrerollSeconds, note.rate));
        if (double(note.frames() - sample.frames()) / note.rate > kLatestAttackSeconds)
            fail("key " + std::to_string(k.key) + " starts late in the piano render");
        const double stretch = k.octaveUp ? 2.0 : 1.0;
        const size_t skipped = note.frames() - sample.frames();
        const size_t held = secondsToFrames((k.off - k.on) / stretch, sample.rate);
        holdUpToFloor(sample, held > skipped ? held - skipped : 0, plan.floor);
        sample = slice(sample, 0, secondsToFrames(plan.length, sample.rate));
        fadeOut(sample, secondsToFrames(plan.fade, sample.rate));
        applyGain(sample, levelGain(sample, plan.loudness, plan.peak));
        char name[32];
        std::snprintf(name, sizeof name, "/key_%03d.wav", k.key);
        writeWav(outDir + name, sample);
    }
}

} // namespace sndgen

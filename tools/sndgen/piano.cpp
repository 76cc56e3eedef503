// The built-in piano: every key is played in turn into one MIDI file, rendered once by fluidsynth,
// and the render is cut back into one sample per key, each starting at its attack and levelled.
#include "piano.h"

#include "dsp.h"
#include "error.h"
#include "midi.h"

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

} // namespace

PianoPlan planPiano(const Recipe& recipe, int keyCount) {
    std::map<std::string, double> v;
    for (const RecipeLine& line : recipe.lines())
        if (!v.emplace(line.keyword, recipe.onlyNumber(line)).second)
            recipe.fail(line, line.keyword + " given twice");
    for (const char* key : {"velocity", "hold", "length", "fade", "spacing", "loudness", "peak", "highest"})
        if (!v.count(key)) fail(recipe.path() + ": no " + key);
    if (v.size() != 8)
        fail(recipe.path() + ": unknown setting (expected velocity, hold, length, fade, spacing, loudness, "
                             "peak, highest)");
    if (v["hold"] >= v["length"] || v["length"] >= v["spacing"])
        fail(recipe.path() + ": need hold < length < spacing, so each key is released inside its sample "
                             "and has died away before the next");
    if (v["velocity"] < 1 || v["velocity"] > 127) fail(recipe.path() + ": velocity goes from 1 to 127");
    PianoPlan plan;
    plan.velocity = int(v["velocity"]);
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
    writeMidi(path, kDivision, kMicrosPerQuarter, kGeneralMidiGrandPiano, notes, end);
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
        sample = slice(sample, 0, secondsToFrames(plan.length, sample.rate));
        fadeOut(sample, secondsToFrames(plan.fade, sample.rate));
        applyGain(sample, levelGain(sample, plan.loudness, plan.peak));
        char name[32];
        std::snprintf(name, sizeof name, "/key_%03d.wav", k.key);
        writeWav(outDir + name, sample);
    }
}

} // namespace sndgen

// The built-in piano: every key is played in turn into one MIDI file, rendered once by fluidsynth,
// and the render is cut back into one sample per key, each starting at its attack and levelled.
#pragma once

#include "recipe.h"
#include "wav.h"

#include <string>
#include <vector>

namespace sndgen {

struct PianoKey {
    int key = 0;
    int note = 0;          // the note rendered: the key itself, or an octave lower when out of range
    bool octaveUp = false; // the rendering is raised an octave afterwards
    double on = 0, off = 0, slotEnd = 0; // seconds in the render
};

struct PianoPlan {
    int velocity = 100;
    int lift = 0;     // centibels the soundfont's sustain level is raised by while a key is held
    double floor = 0; // dB below its attack under which a held key is not let fall
    double length = 2.0, fade = 0.03, loudness = -16, peak = -1;
    std::vector<PianoKey> keys;
};

PianoPlan planPiano(const Recipe& recipe, int keyCount);
void writePianoMidi(const PianoPlan& plan, const std::string& path);
// Writes key_000.wav ... into `outDir`, one per key of the plan.
void splitPiano(const PianoPlan& plan, const Audio& render, const std::string& outDir);

} // namespace sndgen

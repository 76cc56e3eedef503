// Standard MIDI files: writing the one-track files of the piano render, reading the notes and tempo
// of abc2midi's output to find where a music piece repeats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sndgen {

struct MidiNote {
    int64_t on = 0, off = 0; // ticks
    int key = 60, velocity = 100;
};

// A controller change sent at the start, after the program: (controller number, value).
struct MidiControl {
    int controller = 0, value = 0;
};

// Format 0, one channel with one program, constant tempo; the track lasts at least to `endTick`.
void writeMidi(const std::string& path, int division, int microsPerQuarter, int program,
               const std::vector<MidiControl>& controls, const std::vector<MidiNote>& notes, int64_t endTick);

struct MidiNoteOn {
    int64_t tick = 0;
    int channel = 0, key = 0;
    bool operator<(const MidiNoteOn& o) const {
        return tick != o.tick ? tick < o.tick : channel != o.channel ? channel < o.channel : key < o.key;
    }
};

struct MidiTempo {
    int64_t tick = 0;
    int microsPerQuarter = 500000;
};

struct MidiSong {
    int division = 480;
    std::vector<MidiTempo> tempos; // in tick order
    std::vector<MidiNoteOn> notes; // every track, sorted
    double seconds(int64_t tick) const;
};

MidiSong readMidi(const std::string& path);

} // namespace sndgen

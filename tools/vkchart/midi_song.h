// A standard MIDI file as vkchart needs it: every track's events (to copy them out again) and its notes
// paired from note-on and note-off, read and written through libsmf.
#pragma once

#include <string>
#include <vector>

namespace vkchart {

struct MidiEvent {
    int pulses = 0;                   // absolute time
    std::vector<unsigned char> bytes; // the whole message, status byte first
};

struct MidiNote {
    int key = 0;
    int velocity = 0;
    int channel = 0;   // 0..15
    int on = 0;        // pulses
    int off = 0;       // pulses; the end of the track for a note that is never released
    int onEvent = 0;   // index of the note-on in its track's events
    int offEvent = -1; // index of the release, -1 when there is none
};

struct MidiTrack {
    int number = 0; // 1-based, as players and libsmf count tracks
    std::vector<MidiEvent> events;
    std::vector<MidiNote> notes; // in note-on order
};

struct TempoChange {
    int pulses = 0;
    int usPerQuarter = 0;
};

struct MidiSong {
    int ppqn = 0;
    std::vector<MidiTrack> tracks;
    std::vector<TempoChange> tempos; // the tempo in force from time 0 first, then every change
    int meterNumerator = 4;          // the time signature in force at time 0
    int meterDenominator = 4;
};

// MIDI status bytes and meta types vkchart looks at.
bool isNoteOn(const MidiEvent& e);  // note-on with a velocity above 0
bool isNoteOff(const MidiEvent& e); // note-off, or note-on with velocity 0
bool isMeta(const MidiEvent& e);
bool isEndOfTrack(const MidiEvent& e);

// Reads a file; a file libsmf cannot read, or one timed in SMPTE frames, throws one Failure.
MidiSong loadMidi(const std::string& path);
// Same from bytes in memory; name only goes into the message.
MidiSong loadMidiBytes(const std::vector<unsigned char>& bytes, const std::string& name);

// Writes a format-1 file with the song's ppqn, one track per entry, each ending at endPulses (or at its
// last event when that is later). Events must be in time order within a track.
void saveMidi(const std::string& path, int ppqn, const std::vector<std::vector<MidiEvent>>& tracks,
              int endPulses);

} // namespace vkchart

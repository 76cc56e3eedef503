// The chart compiler: a song's melody notes become one chart of taps, long notes and drag chains whose
// lanes follow the melody's contour, on a tick grid fine enough for every onset.
#pragma once

#include "chart.h"
#include "midi_song.h"

#include <string>
#include <vector>

namespace vkchart {

// The game keeps one "hold broken" flag per long note for the whole play, in a table of this size.
constexpr int kMaxLongNotes = 200;

// The longest a long note lasts, in charts built and imported alike: the built-in piano's keys are made to
// sound at least this long when held.
constexpr double kMaxHoldSeconds = 4.0;

// abc2midi writes every note-on one pulse after its written time (the note-offs are on time).
constexpr int kAbc2midiOnsetDelay = 1;

struct MelodyChoice {
    int track = 0;    // 1-based; 0 = the first track that has notes
    int channel = -1; // 0..15 to take only that channel's notes (one-track files), -1 for all
};

struct CompileOptions {
    std::string listName;
    std::string chartName; // empty: the list name
    std::string musicFile; // empty: the list name + ".ogg"
    MelodyChoice melody;
    int onsetDelay = 0; // pulses every note-on of the file lies after its written time
    int lanes = kDefaultLanes;
};

struct ChartStats {
    int taps = 0;
    int longNotes = 0;
    int dragNotes = 0;
    int chains = 0;
    int droppedChordNotes = 0;   // left in the music because a chord had more notes than fingers
    int notesLeftToTheMusic = 0; // left in the music because they come too fast to play
    float firstMs = 0;           // first and last event time, as the game computes it
    float lastMs = 0;
};

struct CompiledSong {
    RecordFile record;
    int melodyTrack = 0;           // index into the song's tracks
    std::vector<int> chartedNotes; // the melody track's notes (indices) that became events
    int onsetDelay = 0;
    int leadInPulses = 0; // silence added before the song so the first note can be seen coming
    int endPulses = 0;    // the end of the last event of any track, after the lead-in
    ChartStats stats;
};

CompiledSong compileSong(const MidiSong& song, const CompileOptions& options);

// Where an event of the song lies in the written files: the onset delay taken out of everything but
// releases, the lead-in added; meta events at time 0 (tempo, meter) stay at 0.
int placedPulses(const MidiEvent& event, const CompiledSong& compiled);

// The track a choice names, as an index into song.tracks; throws when there is no such track or it has no
// notes.
int resolveMelodyTrack(const MidiSong& song, const MelodyChoice& choice);

} // namespace vkchart

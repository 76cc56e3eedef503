// Splitting a compiled song into accompaniment and melody MIDI. Both go through placedPulses(), the one
// place that knows where an event lands, so the music, the melody and the chart cannot drift apart.
#include "song_split.h"

#include <algorithm>
#include <set>

namespace vkchart {

namespace {

// Tempo, time signature and key signature: what the melody needs of the conductor track to play in time.
bool isTimingMeta(const MidiEvent& e) {
    return isMeta(e) && e.bytes.size() >= 2 &&
           (e.bytes[1] == 0x51 || e.bytes[1] == 0x58 || e.bytes[1] == 0x59);
}

// General MIDI program 0, the acoustic grand piano: the instrument the built-in key samples are made with.
constexpr unsigned char kGrandPiano = 0;

void sortByTime(std::vector<MidiEvent>& events) {
    std::stable_sort(events.begin(), events.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.pulses < b.pulses; });
}

MidiEvent placed(const MidiEvent& e, const CompiledSong& compiled) {
    MidiEvent out = e;
    out.pulses = placedPulses(e, compiled);
    return out;
}

} // namespace

void writeAccompaniment(const MidiSong& song, const CompiledSong& compiled, const std::string& path) {
    std::set<int> charted; // event indices of the charted notes in the melody track
    const MidiTrack& melody = song.tracks[compiled.melodyTrack];
    for (int n : compiled.chartedNotes) {
        charted.insert(melody.notes[n].onEvent);
        if (melody.notes[n].offEvent >= 0) charted.insert(melody.notes[n].offEvent);
    }
    std::vector<std::vector<MidiEvent>> tracks;
    for (std::size_t t = 0; t < song.tracks.size(); ++t) {
        std::vector<MidiEvent> events;
        const auto& source = song.tracks[t].events;
        for (std::size_t i = 0; i < source.size(); ++i) {
            if (isEndOfTrack(source[i])) continue;
            if (static_cast<int>(t) == compiled.melodyTrack && charted.count(static_cast<int>(i))) continue;
            events.push_back(placed(source[i], compiled));
        }
        sortByTime(events);
        tracks.push_back(std::move(events));
    }
    saveMidi(path, song.ppqn, tracks, compiled.endPulses);
}

void writeMelody(const MidiSong& song, const CompiledSong& compiled, const std::string& path) {
    std::vector<MidiEvent> meta;
    for (const MidiTrack& track : song.tracks)
        for (const MidiEvent& e : track.events)
            if (isTimingMeta(e)) meta.push_back(placed(e, compiled));
    sortByTime(meta);

    const MidiTrack& melody = song.tracks[compiled.melodyTrack];
    std::vector<MidiEvent> notes;
    std::set<int> channels;
    for (int n : compiled.chartedNotes) {
        const MidiNote& note = melody.notes[n];
        channels.insert(note.channel);
        notes.push_back(placed(melody.events[note.onEvent], compiled));
        if (note.offEvent >= 0) {
            notes.push_back(placed(melody.events[note.offEvent], compiled));
        } else {
            MidiEvent off{
                note.off,
                {static_cast<unsigned char>(0x80 | note.channel), static_cast<unsigned char>(note.key), 0}};
            notes.push_back(placed(off, compiled));
        }
    }
    // Releases before onsets at the same time, so a repeated key is not cut off by its own release.
    std::stable_sort(notes.begin(), notes.end(), [](const MidiEvent& a, const MidiEvent& b) {
        if (a.pulses != b.pulses) return a.pulses < b.pulses;
        return isNoteOff(a) && !isNoteOff(b);
    });
    std::vector<MidiEvent> track;
    for (int channel : channels)
        track.push_back(MidiEvent{0, {static_cast<unsigned char>(0xC0 | channel), kGrandPiano}});
    track.insert(track.end(), notes.begin(), notes.end());
    saveMidi(path, song.ppqn, {meta, track}, compiled.endPulses);
}

} // namespace vkchart

// The two MIDI files a compiled song is rendered from: the music without the charted melody notes
// (the player's hits play those), and the charted notes alone on the piano, to check the two line up.
#pragma once

#include "chart_compiler.h"
#include "midi_song.h"

#include <string>

namespace vkchart {

// Every track with every event but the charted notes, placed as the chart is (onset delay out, lead-in in).
void writeAccompaniment(const MidiSong& song, const CompiledSong& compiled, const std::string& path);
// The song's tempo, meter and key, and the charted notes on the acoustic grand piano.
void writeMelody(const MidiSong& song, const CompiledSong& compiled, const std::string& path);

} // namespace vkchart

// Rendering a song's music: its MIDI through fluidsynth and the General MIDI soundfont to a WAV file,
// cut to the song's length with a short fade, levelled to the songs' loudness, then encoded with oggenc
// under a fixed stream serial.
#pragma once

#include "args.h"
#include "midi_song.h"

#include <string>

namespace vkchart {

constexpr const char* kDefaultSoundfont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
// oggenc picks a random stream serial unless told one; a fixed one makes the same MIDI give the same bytes.
constexpr int kDefaultOggSerial = 1977;
// Every song's music and both menu loops play at this integrated loudness (EBU R128), so no song is louder
// than another; the check reports music more than kMusicLoudnessToleranceLu away from it.
constexpr double kMusicLoudnessLufs = -20.0;
constexpr double kMusicLoudnessToleranceLu = 1.0;
// The highest sample the levelled music may reach; a render that would pass it stays quieter instead.
constexpr double kMusicPeakDbfs = -1.0;

struct MusicOptions {
    std::string soundfont = kDefaultSoundfont;
    int serial = kDefaultOggSerial;
    double loudnessLufs = kMusicLoudnessLufs;
};

// Seconds from the start of the song to a time in pulses, through the song's tempo changes.
double secondsAt(const MidiSong& song, int pulses);
// Seconds the rendered music lasts for a MIDI file whose last event is at lastEventSeconds.
double musicSecondsFor(double lastEventSeconds);

void renderMusic(const std::string& midiPath, const std::string& oggPath, const MusicOptions& options);

// The length of an Ogg Vorbis file in seconds; throws a Failure when it is not one.
double oggSeconds(const std::string& path);

// The integrated loudness (EBU R128) of an Ogg Vorbis file in LUFS; throws a Failure when it is not one.
double oggLoudness(const std::string& path);

// The music command: MIDI → Ogg, with its options from the command line.
int runMusic(const Words& words);

} // namespace vkchart

// music: one song's accompaniment MIDI rendered to the Ogg file the game plays under the chart.
// The pipeline and import both come here, so a song sounds the same however it was added.
#include "args.h"
#include "music_render.h"

namespace vkchart {

int runMusic(const Words& words) {
    const Args args(words, {"output", "soundfont", "serial", "loudness"});
    args.requirePositional(1, "one MIDI file");
    MusicOptions options;
    options.soundfont = args.text("soundfont", kDefaultSoundfont);
    options.serial = args.integer("serial", kDefaultOggSerial, 0, 0x7fffffff);
    options.loudnessLufs = args.integer("loudness", static_cast<int>(kMusicLoudnessLufs), -70, 0);
    renderMusic(args.positional()[0], args.required("output"), options);
    return 0;
}

} // namespace vkchart

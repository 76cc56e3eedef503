// build, split and catalogue: the song pipeline's steps from a score's MIDI to the files the game reads.
// build and split take the same options and compile the same chart, so they always agree on the melody.
#include "args.h"
#include "catalogue.h"
#include "chart_compiler.h"
#include "commands.h"
#include "names.h"
#include "output_file.h"
#include "record_writer.h"
#include "song_split.h"

#include <cstdio>

namespace vkchart {

// Turns command-line words into record files, split MIDI files and a catalogue. In runBuild and
// runSplit the words go through Args, loadMidi and compileSong, and the CompiledSong that comes
// out feeds the writers. runCatalogue reads no MIDI and works from song names alone. This set must
// stay declared extern in commands.h, because a const at namespace scope is otherwise private to
// its file and the other commands could not link to it.
const std::set<std::string> kCompileOptions = {"name", "chart", "lanes", "track", "channel", "onset-delay"};

namespace {

// The set is taken by value, so each command extends its own copy and the shared options stay as
// they are.
std::set<std::string> with(std::set<std::string> options, std::initializer_list<const char*> more) {
    for (const char* m : more)
        options.insert(m);
    return options;
}

} // namespace

CompileOptions compileOptions(const Args& args, int defaultOnsetDelay) {
    CompileOptions o;
    o.listName = args.required("name");
    o.chartName = args.text("chart");
    o.lanes = args.integer("lanes", kDefaultLanes, kMinLanes, kMaxLanes);
    // The default 0 lies outside the accepted 1 to 65535, so it marks a track that was not given.
    o.melody.track = args.integer("track", 0, 1, 65535);
    // Users count channels from 1 and the compiler from 0: channel 10 becomes 9, and an absent
    // option becomes -1.
    o.melody.channel = args.integer("channel", 0, 1, 16) - 1;
    o.onsetDelay = args.integer("onset-delay", defaultOnsetDelay, 0, 65535);
    return o;
}

// One line an author can read: what the chart is made of and how dense it is.
void printSummary(const CompiledSong& c) {
    const Chart& chart = c.record.charts.front();
    const ChartHeader& h = chart.header;
    const ChartStats& s = c.stats;
    // First to last note in seconds. Notes at 2000 ms and 10000 ms give 8, so 16 events print as
    // 2.00 a second; a single note gives 0, which the division below must avoid.
    const float span = (s.lastMs - s.firstMs) / 1000.0f;
    std::printf(
        "%s: %d bpm, %d beats a bar, %d ticks a bar, %d lanes; %zu events: %d taps, %d long, %d drag in %d "
        "chains; notes from %.1f s to %.1f s, %.2f a second",
        c.record.listName.c_str(), h.bpm, h.meter, h.beat, h.line, chart.events.size(), s.taps, s.longNotes,
        s.dragNotes, s.chains, s.firstMs / 1000.0f, s.lastMs / 1000.0f,
        span > 0 ? static_cast<float>(chart.events.size()) / span : 0.0f);
    if (s.droppedChordNotes) std::printf("; %d chord notes left in the music", s.droppedChordNotes);
    if (s.notesLeftToTheMusic)
        std::printf("; %d notes too fast to play left in the music", s.notesLeftToTheMusic);
    std::printf("\n");
}

int runBuild(const Words& words) {
    const Args args(words, with(kCompileOptions, {"output"}));
    args.requirePositional(1, "one MIDI file");
    const MidiSong song = loadMidi(args.positional()[0]);
    const CompiledSong compiled = compileSong(song, compileOptions(args, kAbc2midiOnsetDelay));
    writeFileAtomically(args.required("output"), recordFileBytes(compiled.record));
    printSummary(compiled);
    return 0;
}

int runSplit(const Words& words) {
    const Args args(words, with(kCompileOptions, {"accompaniment", "melody"}));
    args.requirePositional(1, "one MIDI file");
    // Checked before the MIDI is loaded, so a call with nothing to write ends early.
    if (!args.has("accompaniment") && !args.has("melody"))
        throw UsageError("split writes --accompaniment FILE, --melody FILE or both");
    const MidiSong song = loadMidi(args.positional()[0]);
    const CompiledSong compiled = compileSong(song, compileOptions(args, kAbc2midiOnsetDelay));
    if (args.has("accompaniment")) writeAccompaniment(song, compiled, args.text("accompaniment"));
    if (args.has("melody")) writeMelody(song, compiled, args.text("melody"));
    return 0;
}

int runCatalogue(const Words& words) {
    const Args args(words, {"resources"});
    if (args.positional().empty()) throw UsageError("expected the song names, in play order");
    std::vector<CatalogueSong> songs;
    // The order of the words becomes the order of the catalogue. Each song gets one chart, its
    // names derived from the song's name without opening a record file.
    for (const std::string& name : args.positional())
        songs.push_back({name, {{defaultChartName(name), defaultMusicFile(name)}}});
    writeCatalogue(args.required("resources"), songs);
    return 0;
}

} // namespace vkchart

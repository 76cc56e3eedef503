// vkchart: the chart compiler and record tools of the song pipeline, one program with subcommands.
// Every failure ends in one line on stderr and a non-zero exit status; nothing is left half-written.
#include "args.h"
#include "commands.h"
#include "run_command.h"

#include <cstdio>
#include <cstring>

namespace {

// One subcommand: the word that selects it, the function that runs it and its help text. Both the
// dispatch in main and printUsage read these rows, so a row added to kCommands is callable and
// listed at once.
struct Command {
    const char* name;
    int (*run)(const vkchart::Words&);
    // Starts with the command's own name, since printUsage puts only "vkchart " before it; the
    // text after a line break carries its own indent.
    const char* usage;
};

const Command kCommands[] = {
    {"build", vkchart::runBuild,
     "build SONG.mid --name NAME -o RECORD.nat [--chart NAME] [--lanes 4..6] [--track N] [--channel N] "
     "[--onset-delay PULSES]\n      compile a score's MIDI (voice 1 = melody) into a record file"},
    {"split", vkchart::runSplit,
     "split SONG.mid --name NAME [--accompaniment OUT.mid] [--melody OUT.mid] [build's options]\n"
     "      write the music without the charted notes, and the charted notes alone on the piano"},
    {"music", vkchart::runMusic,
     "music ACCOMPANIMENT.mid -o MUSIC.ogg [--soundfont FILE.sf2] [--serial N] [--loudness LUFS]\n"
     "      render the music with fluidsynth, trim it, level it (-20 LUFS unless told) and encode it"},
    {"catalogue", vkchart::runCatalogue,
     "catalogue --resources DIR NAME...\n      write NeL_Data/list.xml, instrument.xml and bgm.xml for these "
     "songs"},
    {"render", vkchart::runRender,
     "render RECORD.nat -o CHART.png [--chart NAME]  |  render SONG.mid --name NAME -o CHART.png [build's "
     "options]\n"
     "      draw a chart (a record file's, or the one build would make): lanes across, time down"},
    {"import", vkchart::runImport,
     "import SONG.mid --name NAME --track N --resources DIR [--title TEXT] [--channel N] [--lanes 4..6] "
     "[--onset-delay PULSES] [--soundfont FILE.sf2]\n"
     "      add a song of your own: record file, music, cover card (with TEXT, else the name) and catalogue "
     "entries"},
    {"dump", vkchart::runDump,
     "dump RECORD.nat [--chart NAME]\n      print a record file as the game loads it, marking the chart "
     "named"},
    {"check", vkchart::runCheck,
     "check RESOURCES_DIR\n      validate the catalogue, record files, music and samples; one line per "
     "problem"},
    {"perfect", vkchart::runPerfect,
     "perfect SONG [--level 1..3] [--size WxH] [--resources DIR] [-o SCRIPT.txt]\n"
     "      an input script that hits every note of a catalogue song on time, for vinylkeys --headless "
     "--play SONG --level N --input SCRIPT.txt"},
};

// The stream is the caller's choice: stdout for help that was asked for, stderr when the call was
// wrong.
void printUsage(std::FILE* to) {
    std::fprintf(to, "usage: vkchart COMMAND ...\n");
    for (const Command& c : kCommands)
        std::fprintf(to, "  vkchart %s\n", c.usage);
}

} // namespace

int main(int argc, char** argv) {
    // The argc test must come first: with no arguments argv[1] is a null pointer, which strcmp may
    // not be given.
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "help")) {
        printUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    // Skips the program's name and the command, so "vkchart dump A.nat --chart B" leaves "A.nat",
    // "--chart" and "B". With a command alone the range is empty, as argc is at least 2 here.
    const vkchart::Words words(argv + 2, argv + argc);
    for (const Command& c : kCommands) {
        // The whole word must match, case included: "Build" or "buil" falls through to the
        // unknown-command message.
        if (std::strcmp(argv[1], c.name) != 0) continue;
        // The command's result becomes the exit status.
        return vkchart::runCommand("vkchart", c.name, c.usage, c.run, words);
    }
    std::fprintf(stderr, "vkchart: unknown command \"%s\"\n", argv[1]);
    printUsage(stderr);
    // The same status as a call without a command, so scripts see both as wrong usage.
    return 2;
}

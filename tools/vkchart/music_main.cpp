// vkchart-music: the music step of the song pipeline as a program of its own. It links no data layer,
// so an edit there, which rebuilds vkchart and its charts, renders no song's music again.
#include "music_render.h"
#include "run_command.h"

#include <cstdio>
#include <cstring>

namespace {
const char kUsage[] = "ACCOMPANIMENT.mid -o MUSIC.ogg [--soundfont FILE.sf2] [--serial N] [--loudness LUFS]";
}

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help")) {
        std::fprintf(argc < 2 ? stderr : stdout, "usage: vkchart-music %s\n", kUsage);
        return argc < 2 ? 2 : 0;
    }
    return vkchart::runCommand("vkchart-music", "", kUsage, vkchart::runMusic,
                               vkchart::Words(argv + 1, argv + argc));
}

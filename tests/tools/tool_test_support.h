// Helpers for the vkchart tests: small songs written as real MIDI files through libsmf, file reading,
// and running the vkchart program itself with its output and exit status captured.
#pragma once

#include "midi_song.h"
#include "process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace tool_test {

constexpr int kPpqn = 480;

inline std::string fixture(const std::string& name) {
    return std::string(VK_TEST_DATA_DIR) + "/tools/" + name;
}

inline std::vector<unsigned char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A note in quarter notes from the start of the song.
struct NoteSketch {
    int key;
    double start;
    double length;
    int channel = 0;
};

// Tempo, meter and tracks of a test song; the first track holds the tempo and meter, the others the notes.
struct SongSketch {
    int usPerQuarter = 500000; // 120 quarter notes a minute
    int numerator = 4;
    int denominator = 4;
    std::vector<std::vector<NoteSketch>> tracks;
    std::vector<std::pair<double, int>> tempoChanges; // (quarter notes, microseconds per quarter)
    int onsetDelay = 0;                               // pulses added to every note-on, as abc2midi does
};

inline int pulses(double quarters) {
    return static_cast<int>(quarters * kPpqn + 0.5);
}

// Writes the song as a MIDI file and reads it back, so the tests see exactly what vkchart would.
inline vkchart::MidiSong makeSong(const SongSketch& sketch, const vkchart::TemporaryFolder& folder,
                                  const std::string& name = "song.mid") {
    using vkchart::MidiEvent;
    std::vector<std::vector<MidiEvent>> tracks;
    std::vector<MidiEvent> conductor;
    const int us = sketch.usPerQuarter;
    conductor.push_back({0,
                         {0xFF, 0x51, 0x03, static_cast<unsigned char>(us >> 16),
                          static_cast<unsigned char>(us >> 8), static_cast<unsigned char>(us)}});
    int log2 = 0;
    while ((1 << log2) < sketch.denominator)
        ++log2;
    conductor.push_back({0,
                         {0xFF, 0x58, 0x04, static_cast<unsigned char>(sketch.numerator),
                          static_cast<unsigned char>(log2), 24, 8}});
    for (const auto& [at, change] : sketch.tempoChanges)
        conductor.push_back({pulses(at),
                             {0xFF, 0x51, 0x03, static_cast<unsigned char>(change >> 16),
                              static_cast<unsigned char>(change >> 8), static_cast<unsigned char>(change)}});
    tracks.push_back(conductor);
    for (const auto& notes : sketch.tracks) {
        std::vector<MidiEvent> events;
        for (const NoteSketch& n : notes) {
            const auto ch = static_cast<unsigned char>(n.channel);
            const auto key = static_cast<unsigned char>(n.key);
            events.push_back(
                {pulses(n.start) + sketch.onsetDelay, {static_cast<unsigned char>(0x90 | ch), key, 90}});
            events.push_back({pulses(n.start + n.length), {static_cast<unsigned char>(0x80 | ch), key, 0}});
        }
        std::stable_sort(events.begin(), events.end(),
                         [](const MidiEvent& a, const MidiEvent& b) { return a.pulses < b.pulses; });
        tracks.push_back(events);
    }
    const std::string path = folder.file(name);
    vkchart::saveMidi(path, kPpqn, tracks, 0);
    return vkchart::loadMidi(path);
}

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the vkchart program with these arguments (no shell), capturing stdout and stderr; in folder when
// one is given.
inline RunResult runVkchart(const std::vector<std::string>& arguments, const std::string& folder = "") {
    const vkchart::TemporaryFolder capture;
    const std::string outPath = capture.file("out"), errPath = capture.file("err");
    std::vector<std::string> words = {VKCHART_EXE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    RunResult result;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = readText(outPath);
    result.err = readText(errPath);
    return result;
}

inline int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace tool_test

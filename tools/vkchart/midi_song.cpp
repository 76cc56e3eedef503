// Reading and writing MIDI through libsmf. libsmf stops the whole process with an assertion on some
// damaged files, so a file is first opened once in a child process and only read here when that succeeded.
#include "midi_song.h"

#include "failure.h"
#include "output_file.h"

#include <smf.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

namespace vkchart {

namespace {

// libsmf takes the file's length as an int and holds every event in memory; no song comes near this.
constexpr std::size_t kMaxMidiBytes = 64u << 20;

// The last message libsmf logged through glib, kept for the one line we print.
std::string& lastLibraryMessage() {
    static std::string message;
    return message;
}

void keepMessage(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
    lastLibraryMessage() = message ? message : "";
}

// libsmf reports the damage it reads past (a truncated chunk, an unparsable event) as warnings and
// criticals and goes on with what it could read: any of those makes the file damaged.
bool reportsDamage(GLogLevelFlags level) {
    // Levels such as info and debug leave all three bits clear, so they don't count as damage.
    return level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING);
}

int& damageReports() {
    // Only the child's handler adds to this count, and the child has its own copy of memory after
    // the fork, so the parent's count stays 0 from one file to the next.
    static int count = 0;
    return count;
}

void sendMessageToParent(const gchar*, GLogLevelFlags level, const gchar* message, gpointer fd) {
    if (!message || !reportsDamage(level)) return;
    ++damageReports();
    // The newline marks where a message ends, so that probeInChild can cut the first one out of
    // the stream.
    const std::string line = std::string(message) + "\n";
    // Best effort: the parent only uses the text to explain the failure.
    [[maybe_unused]] const ssize_t n = write(*static_cast<int*>(fd), line.data(), line.size());
}

// Opens the bytes with libsmf in a child process. Answers an empty string when libsmf reads them,
// otherwise why it could not.
std::string probeInChild(const std::vector<unsigned char>& bytes) {
    int fds[2];
    if (pipe(fds) != 0) fail("cannot create a pipe to check the MIDI file: %s", std::strerror(errno));
    // Text still buffered at the fork would be copied into the child and could come out twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) fail("cannot start a process to check the MIDI file: %s", std::strerror(errno));
    if (pid == 0) {
        close(fds[0]);
        // An assertion prints its own text to stderr; the user gets the one line built from the
        // pipe instead.
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) dup2(devNull, STDERR_FILENO);
        // The handler gets the address of this local, which stays valid because the child leaves
        // through _exit without returning from the function.
        int fd = fds[1];
        g_log_set_default_handler(sendMessageToParent, &fd);
        smf_t* smf = smf_load_from_memory(bytes.data(), static_cast<int>(bytes.size()));
        // A song alone is not enough: libsmf can return one after skipping damaged parts, so a
        // single report also fails the file.
        const bool ok = smf != nullptr && damageReports() == 0;
        if (smf) smf_delete(smf);
        // _exit skips the exit handlers and stdio buffers inherited from the parent, which are the
        // parent's to run and flush.
        _exit(ok ? 0 : 1);
    }
    // The parent has to drop its own write end first: read gives 0 only when no writer is left, so
    // the loop below would otherwise never finish.
    close(fds[1]);
    std::string messages;
    char buffer[512];
    // The pipe is emptied before waitpid. A child with more messages than the pipe holds would
    // block in write, and a parent already waiting for it would never wake.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        messages.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    // The first thing libsmf complained about says most about the fault; the rest follows from it.
    const std::string first = messages.substr(0, messages.find('\n'));
    // A normal exit with 1 is the child's own verdict. An end by signal, such as the abort of a
    // failed assertion, falls through to the wording below.
    if (WIFEXITED(status)) return first.empty() ? "not a standard MIDI file" : first;
    return first.empty() ? "the file is damaged: the MIDI reader stopped on it"
                         : "the file is damaged: " + first;
}

MidiTrack readTrack(smf_track_t* track) {
    MidiTrack out;
    out.number = track->track_number;
    // Holds indexes into out.notes, not pointers, because the vector may move its notes as it
    // grows.
    std::map<std::pair<int, int>, std::deque<std::size_t>> open; // (channel, key) -> notes still sounding
    // libsmf numbers a track's events from 1, while index below counts from 0 in out.events and is
    // the number that onEvent and offEvent store.
    for (int i = 1; i <= track->number_of_events; ++i) {
        smf_event_t* e = smf_track_get_event_by_number(track, i);
        if (!e) continue;
        MidiEvent event;
        event.pulses = e->time_pulses;
        event.bytes.assign(e->midi_buffer, e->midi_buffer + e->midi_buffer_length);
        const int index = static_cast<int>(out.events.size());
        if (isNoteOn(event)) {
            MidiNote note;
            note.channel = event.bytes[0] & 0x0F;
            note.key = event.bytes[1];
            note.velocity = event.bytes[2];
            note.on = event.pulses;
            // A placeholder until the release is found, or until the loop after the events sets it
            // to the track's end.
            note.off = event.pulses;
            note.onEvent = index;
            open[{note.channel, note.key}].push_back(out.notes.size());
            out.notes.push_back(note);
        } else if (isNoteOff(event)) {
            auto found = open.find({event.bytes[0] & 0x0F, event.bytes[1]});
            // A release with no sounding note changes no note, but its event is still kept below.
            if (found != open.end() && !found->second.empty()) {
                // The oldest sounding note of the key is released first: note-ons at 0 and 10 with
                // releases at 20 and 30 become notes 0 to 20 and 10 to 30.
                MidiNote& note = out.notes[found->second.front()];
                found->second.pop_front();
                note.off = event.pulses;
                note.offEvent = index;
            }
        }
        // The move comes last because the code above still reads the event's bytes.
        out.events.push_back(std::move(event));
    }
    // The last event stands for the end of the track, so with a last event at 1920 a note held
    // from 480 gets off = 1920 and keeps offEvent = -1.
    const int end = out.events.empty() ? 0 : out.events.back().pulses;
    for (auto& [key, notes] : open)
        for (std::size_t n : notes)
            out.notes[n].off = end;
    return out;
}

} // namespace

bool isNoteOn(const MidiEvent& e) {
    // The size is tested before any byte is read. The mask removes the channel, so 0x93 counts as
    // a note-on, on channel 3.
    return e.bytes.size() >= 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0;
}

bool isNoteOff(const MidiEvent& e) {
    if (e.bytes.size() < 3) return false;
    const int status = e.bytes[0] & 0xF0;
    return status == 0x80 || (status == 0x90 && e.bytes[2] == 0);
}

bool isMeta(const MidiEvent& e) {
    return !e.bytes.empty() && e.bytes[0] == 0xFF;
}

bool isEndOfTrack(const MidiEvent& e) {
    return e.bytes.size() >= 2 && e.bytes[0] == 0xFF && e.bytes[1] == 0x2F;
}

MidiSong loadMidi(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("%s: cannot open the MIDI file", path.c_str());
    std::vector<unsigned char> bytes;
    char buffer[65536];
    // The last block is usually short: read then fails but gcount still tells what arrived. A file
    // of 70000 bytes gives 65536, then 4464, then 0, which ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        // Tested after each block, so an oversized file is given up at most one buffer past the
        // limit.
        if (bytes.size() > kMaxMidiBytes)
            fail("%s: larger than %zu MiB, too large for a song", path.c_str(), kMaxMidiBytes >> 20);
    }
    return loadMidiBytes(bytes, path);
}

MidiSong loadMidiBytes(const std::vector<unsigned char>& bytes, const std::string& name) {
    if (bytes.empty()) fail("%s: the MIDI file is empty", name.c_str());
    // Callers can come here without loadMidi, and the casts to int for libsmf rely on this limit.
    if (bytes.size() > kMaxMidiBytes)
        fail("%s: larger than %zu MiB, too large for a song", name.c_str(), kMaxMidiBytes >> 20);
    // Must come before the load below, where an assertion in libsmf would end vkchart itself.
    const std::string problem = probeInChild(bytes);
    if (!problem.empty()) fail("%s: not a readable MIDI file (%s)", name.c_str(), problem.c_str());

    lastLibraryMessage().clear();
    const GLogFunc previous = g_log_set_default_handler(keepMessage, nullptr);
    smf_t* smf = smf_load_from_memory(bytes.data(), static_cast<int>(bytes.size()));
    g_log_set_default_handler(previous, nullptr);
    if (!smf) fail("%s: not a readable MIDI file (%s)", name.c_str(), lastLibraryMessage().c_str());

    MidiSong song;
    song.ppqn = smf->ppqn;
    if (song.ppqn <= 0) {
        // Freed before fail, which throws and would skip any later cleanup.
        smf_delete(smf);
        fail("%s: timed in SMPTE frames, not in beats; a chart needs beats", name.c_str());
    }
    for (int t = 1; t <= smf->number_of_tracks; ++t)
        if (smf_track_t* track = smf_get_track_by_number(smf, t)) song.tracks.push_back(readTrack(track));
    // Unlike tracks, tempos are numbered from 0, and a null marks the end of the list.
    for (int i = 0;; ++i) {
        smf_tempo_t* tempo = smf_get_tempo_by_number(smf, i);
        if (!tempo) break;
        if (tempo->time_pulses == 0) {
            song.meterNumerator = tempo->numerator;
            song.meterDenominator = tempo->denominator;
        }
        // A libsmf tempo entry also carries the time signature, so a change of meter alone repeats
        // the tempo. Entries of 500000, 500000 and 400000 leave two changes, the first and the
        // third.
        if (song.tempos.empty() || song.tempos.back().usPerQuarter != tempo->microseconds_per_quarter_note)
            song.tempos.push_back({tempo->time_pulses, tempo->microseconds_per_quarter_note});
    }
    if (song.tempos.empty())
        song.tempos.push_back({0, 500000}); // the standard's default, 120 quarters a minute
    smf_delete(smf);
    return song;
}

void saveMidi(const std::string& path, int ppqn, const std::vector<std::vector<MidiEvent>>& tracks,
              int endPulses) {
    createParentFolders(path);
    smf_t* smf = smf_new();
    if (!smf || smf_set_ppqn(smf, ppqn) != 0) fail("%s: cannot set up the MIDI file", path.c_str());
    for (const auto& events : tracks) {
        smf_track_t* track = smf_track_new();
        if (!track) fail("%s: cannot set up the MIDI file", path.c_str());
        // The track joins the song before it gets events, because libsmf works out their times
        // through the song's ppqn and tempos.
        smf_add_track(smf, track);
        int last = 0;
        for (const MidiEvent& e : events) {
            // Tracks read by loadMidi can bring their own end marker. It is dropped, and its time
            // is not counted in last, because the track gets a new one below.
            if (isEndOfTrack(e)) continue;
            smf_event_t* event = smf_event_new_from_pointer(const_cast<unsigned char*>(e.bytes.data()),
                                                            static_cast<int>(e.bytes.size()));
            if (!event) fail("%s: cannot copy a MIDI event", path.c_str());
            smf_track_add_event_pulses(track, event, e.pulses);
            last = std::max(last, e.pulses);
        }
        // The end may not lie before the last event: with endPulses 1920 and a last event at 2000,
        // the track ends at 2000.
        if (smf_track_add_eot_pulses(track, std::max(last, endPulses)) != 0)
            fail("%s: cannot end a MIDI track", path.c_str());
    }
    const std::string temporary = temporaryNameFor(path);
    // The result is kept so that the song is freed on both outcomes before fail can throw. The
    // file at path is only replaced after a complete save.
    const int saved = smf_save(smf, temporary.c_str());
    smf_delete(smf);
    if (saved != 0) {
        std::remove(temporary.c_str());
        fail("%s: cannot write the MIDI file", path.c_str());
    }
    replaceFile(temporary, path);
}

} // namespace vkchart

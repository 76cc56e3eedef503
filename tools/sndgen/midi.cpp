// Standard MIDI files: writing the one-track files of the piano render, reading the notes and tempo
// of abc2midi's output to find where a music piece repeats.
#include "midi.h"

#include "error.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace sndgen {
namespace {

// Converts between note lists and the bytes of MIDI files. Writing turns notes into on and off
// events, sorts them, encodes the gaps between them into a track and puts the header in front once
// the track's length is known. Reading walks each track with a bounds-checked Reader, adds the
// gaps back up to absolute ticks and keeps just note starts and tempo changes, merged over the
// tracks and sorted. MidiSong::seconds depends on that tempo order to turn ticks into time.
void putVlq(std::string& out, uint64_t value) {
    // Ten groups of seven bits hold any 64-bit value.
    char bytes[10];
    int n = 0;
    // Groups are made lowest first and written out in reverse, with the top bit set on all but the
    // last byte. 480 is 3 * 128 + 96 and becomes 83 60 in hex.
    bytes[n++] = char(value & 0x7F);
    while (value >>= 7)
        bytes[n++] = char(0x80 | (value & 0x7F));
    while (n > 0)
        out.push_back(bytes[--n]);
}

// Most significant byte first, as MIDI files want it: 480 in two bytes is 01 E0.
void putBig(std::string& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(char(value >> (8 * i) & 0xFF));
}

// A cursor over one track's bytes that fails rather than read past the track's end. It refers to
// the path and the file's bytes, which must outlive it.
class Reader {
public:
    Reader(const std::string& path, const std::string& bytes, size_t begin, size_t end)
        : path_(path), bytes_(bytes), pos_(begin), end_(end) {}
    bool done() const { return pos_ >= end_; }
    unsigned byte() {
        if (pos_ >= end_) fail(path_ + ": MIDI track ends inside an event");
        return static_cast<unsigned char>(bytes_[pos_++]);
    }
    uint64_t vlq() {
        uint64_t value = 0;
        for (int i = 0; i < 4; ++i) {
            unsigned b = byte();
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80)) return value;
        }
        fail(path_ + ": MIDI variable-length number longer than four bytes");
    }
    void skip(uint64_t n) {
        // Comparing with what remains avoids a sum that could overflow on a huge length.
        if (n > end_ - pos_) fail(path_ + ": MIDI event runs past its track");
        pos_ += size_t(n);
    }
    size_t pos() const { return pos_; }

private:
    const std::string& path_;
    const std::string& bytes_;
    size_t pos_, end_;
};

// The caller makes sure the bytes exist. The cast keeps bytes above 7F from being sign-extended
// into the higher ones.
uint32_t big(const std::string& bytes, size_t pos, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | static_cast<unsigned char>(bytes[pos + size_t(i)]);
    return v;
}

} // namespace

void writeMidi(const std::string& path, int division, int microsPerQuarter, int program,
               const std::vector<MidiControl>& controls, const std::vector<MidiNote>& notes,
               int64_t endTick) {
    struct Event {
        int64_t tick;
        int order; // note-offs before note-ons at the same tick
        unsigned char status, key, velocity;
    };
    std::vector<Event> events;
    for (const MidiNote& n : notes) {
        events.push_back({n.on, 1, 0x90, (unsigned char)n.key, (unsigned char)n.velocity});
        events.push_back({n.off, 0, 0x80, (unsigned char)n.key, 0});
    }
    // When a key is struck again at the tick where it ends, the off must come first or it would
    // silence the new note. The stable sort keeps the caller's order within a chord.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::string track;
    // The explicit length matters: the text begins with a zero byte and would otherwise count as
    // empty. It is a zero delta and the head of a three-byte tempo event; 500000 microseconds then
    // follow as 07 A1 20.
    track += std::string("\x00\xFF\x51\x03", 4);
    putBig(track, uint32_t(microsPerQuarter), 3);
    track += std::string("\x00\xC0", 2);
    track.push_back(char(program));
    // Controllers go out at tick 0 ahead of the notes, so they are in force when the first one
    // sounds.
    for (const MidiControl& c : controls) {
        track += std::string("\x00\xB0", 2);
        track.push_back(char(c.controller & 0x7F));
        track.push_back(char(c.value & 0x7F));
    }
    int64_t now = 0;
    for (const Event& e : events) {
        // Events store the distance from the one before, so ticks must not be negative; the sort
        // keeps later distances from being so.
        putVlq(track, uint64_t(e.tick - now));
        now = e.tick;
        track.push_back(char(e.status));
        track.push_back(char(e.key));
        track.push_back(char(e.velocity));
    }
    // The end marker waits until `endTick`, or follows at once when the last event is already past
    // it.
    putVlq(track, uint64_t(std::max<int64_t>(0, endTick - now)));
    track += std::string("\xFF\x2F\x00", 3);

    std::string out = "MThd";
    putBig(out, 6, 4);
    putBig(out, 0, 2); // format 0
    putBig(out, 1, 2);
    putBig(out, uint32_t(division), 2);
    out += "MTrk";
    putBig(out, uint32_t(track.size()), 4);
    out += track;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), std::streamsize(out.size()));
    // A failed open also ends up here, because writing to a stream that did not open leaves it
    // failed.
    if (!file) fail(path + ": cannot write");
}

MidiSong readMidi(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path + ": cannot open");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 14 bytes are the chunk name, its length and the three two-byte header fields read below.
    if (bytes.size() < 14 || bytes.compare(0, 4, "MThd") != 0) fail(path + ": not a MIDI file");
    MidiSong song;
    uint32_t headerSize = big(bytes, 4, 4);
    int tracks = int(big(bytes, 10, 2));
    song.division = int(big(bytes, 12, 2));
    // With the top bit set the field counts frames per second and not ticks per quarter, which
    // seconds() cannot convert.
    if (song.division & 0x8000) fail(path + ": SMPTE time division is not supported");
    // Uses the stored header length, so a header longer than six bytes is stepped over.
    size_t pos = 8 + headerSize;
    for (int t = 0; t < tracks; ++t) {
        if (pos + 8 > bytes.size() || bytes.compare(pos, 4, "MTrk") != 0)
            fail(path + ": missing track " + std::to_string(t));
        // A track that claims more bytes than the file has is read up to the file's end.
        size_t end = std::min(bytes.size(), pos + 8 + big(bytes, pos + 4, 4));
        Reader r(path, bytes, pos + 8, end);
        int64_t tick = 0;
        // The last channel status, kept because following events may leave it out. Each track
        // starts without one.
        unsigned status = 0;
        while (!r.done()) {
            tick += int64_t(r.vlq());
            unsigned b = r.byte();
            if (b == 0xFF) {
                unsigned type = r.byte();
                uint64_t length = r.vlq();
                // The payload's place is noted before skip moves on, and skip has checked its
                // bounds by the time it is read.
                size_t at = r.pos();
                r.skip(length);
                if (type == 0x51 && length == 3) song.tempos.push_back({tick, int(big(bytes, at, 3))});
                continue;
            }
            if (b == 0xF0 || b == 0xF7) {
                r.skip(r.vlq());
                continue;
            }
            unsigned first;
            if (b & 0x80) {
                status = b;
                first = r.byte();
            } else {
                if (!status) fail(path + ": running status without a status byte");
                // Without a status byte, the byte just read is already the first data byte.
                first = b;
            }
            unsigned kind = status & 0xF0;
            // Program changes and channel pressure carry one data byte; reading a second would eat
            // the next event's delta.
            unsigned second = (kind == 0xC0 || kind == 0xD0) ? 0 : r.byte();
            // A note-on with velocity 0 is a note-off by convention, so it starts nothing.
            if (kind == 0x90 && second > 0) song.notes.push_back({tick, int(status & 0x0F), int(first)});
        }
        pos = end;
    }
    // Tempo events of one tick keep their file order, so the last one read takes effect in
    // seconds().
    std::stable_sort(song.tempos.begin(), song.tempos.end(),
                     [](const MidiTempo& a, const MidiTempo& b) { return a.tick < b.tick; });
    // Orders chords by channel and key, so both passes of a piece list their notes alike and
    // findLoop can compare them by index.
    std::sort(song.notes.begin(), song.notes.end());
    return song;
}

double MidiSong::seconds(int64_t tick) const {
    double total = 0;
    int64_t from = 0;
    int micros = 500000; // the standard's tempo until the first tempo event
    for (const MidiTempo& t : tempos) {
        // A tempo starting at `tick` itself cannot affect the time before it.
        if (t.tick >= tick) break;
        total += double(t.tick - from) * micros;
        from = t.tick;
        micros = t.microsPerQuarter;
    }
    total += double(tick - from) * micros;
    // The sum stays in whole ticks times microseconds until here, which keeps rounding small. At
    // 480 ticks per quarter, 960 ticks at 500000 and 960 at 600000 give 1.0 + 1.2 = 2.2 s.
    return total / 1e6 / division;
}

} // namespace sndgen

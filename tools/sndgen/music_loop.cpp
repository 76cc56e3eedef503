// Music loops: a piece written as one repeat is rendered twice through, and exactly the second pass
// is kept, so the reverb and the notes still ringing from the first pass lead into the loop's start.
#include "music_loop.h"

#include "dsp.h"
#include "error.h"

#include <cmath>
#include <numeric>

namespace sndgen {
namespace {

// The second pass repeats the first exactly only when fluidsynth's own clocks come round with it: it
// starts MIDI events on 64-frame blocks, and its reverb modulates with a period of whole seconds (a
// 76.8 s pass came out different from its repeat, an 80 s one bit for bit the same). A pass of whole
// seconds and whole blocks, a multiple of 16 s at 44.1 kHz, therefore joins its own start seamlessly.
constexpr int64_t kBlockFrames = 64;

} // namespace

LoopSpan findLoop(const MidiSong& song, const std::string& path, int rate) {
    const auto& notes = song.notes;
    size_t half = notes.size() / 2;
    if (notes.size() < 2 || notes.size() % 2)
        fail(path + ": a loop needs its notes twice, once per pass (write the piece inside |: ... :|)");
    LoopSpan span;
    span.ticks = notes[half].tick - notes[0].tick;
    for (size_t i = 0; i < half; ++i) {
        const MidiNoteOn &a = notes[i], &b = notes[i + half];
        if (b.tick - a.tick != span.ticks || a.channel != b.channel || a.key != b.key)
            fail(path + ": the second pass differs from the first at tick " + std::to_string(a.tick) +
                 " (channel " + std::to_string(a.channel + 1) + ", key " + std::to_string(a.key) + ")");
    }
    if (notes[half - 1].tick >= span.ticks) fail(path + ": the first pass overlaps the second");
    double start = song.seconds(span.ticks) * rate;
    double end = song.seconds(2 * span.ticks) * rate;
    span.firstFrame = size_t(std::llround(start));
    span.frames = size_t(std::llround(end)) - span.firstFrame;
    bool whole = std::fabs(start - std::round(start)) < 1e-6 && std::fabs(end - std::round(end)) < 1e-6;
    size_t period = size_t(std::lcm(kBlockFrames, int64_t(rate)));
    if (!whole || span.frames % period || span.firstFrame % period)
        fail(path + ": one pass lasts " + std::to_string((end - start) / rate) +
             " s; make it a multiple of " + std::to_string(period / size_t(rate)) +
             " s (32 bars of 4/4 at 120 make 64 s, at 96 make 80 s)");
    return span;
}

Audio cutLoop(const Audio& render, const LoopSpan& span) {
    if (span.firstFrame + span.frames > render.frames()) fail("the render ends before the second pass does");
    return slice(render, span.firstFrame, span.frames);
}

} // namespace sndgen

// The chart compiler's rules on small songs: what a record cannot hold is refused, every event plays on its
// note, lanes follow the contour, holds and chains appear where the melody holds and runs.
#include "chart_compiler.h"
#include "failure.h"
#include "song_split.h"
#include "tool_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

using tool_test::NoteSketch;
using tool_test::SongSketch;
using vkchart::ChartEvent;
using vkchart::CompiledSong;

struct Compiled {
    CompiledSong song;
    const std::vector<ChartEvent>& events() const { return song.record.charts.front().events; }
    const vkchart::ChartHeader& header() const { return song.record.charts.front().header; }
    float ms(const ChartEvent& e) const { return vkchart::gameEventMs(header(), e.bar, e.tick); }
};

Compiled compile(const SongSketch& sketch, int lanes = 5) {
    const vkchart::TemporaryFolder folder;
    vkchart::CompileOptions options;
    options.listName = "test";
    options.lanes = lanes;
    options.onsetDelay = sketch.onsetDelay;
    return {vkchart::compileSong(tool_test::makeSong(sketch, folder), options)};
}

// One melody track of notes one after the other, each `length` quarter notes long.
SongSketch melody(const std::vector<int>& keys, double length, int usPerQuarter = 500000) {
    SongSketch sketch;
    sketch.usPerQuarter = usPerQuarter;
    std::vector<NoteSketch> notes;
    for (std::size_t i = 0; i < keys.size(); ++i)
        notes.push_back({keys[i], 8 + i * length, length});
    sketch.tracks = {notes};
    return sketch;
}

std::vector<int> lanesOf(const Compiled& c) {
    std::vector<int> lanes;
    for (const ChartEvent& e : c.events())
        lanes.push_back(e.lane);
    return lanes;
}

std::vector<int> typesOf(const Compiled& c) {
    std::vector<int> types;
    for (const ChartEvent& e : c.events())
        types.push_back(e.type);
    return types;
}

TEST(ChartCompilerRefuses, WhatARecordCannotHold) {
    SongSketch tempoChange = melody({60, 62, 64}, 1);
    tempoChange.tempoChanges = {{4.0, 400000}};
    SongSketch offGrid = melody({60, 62}, 1);
    offGrid.tracks[0][1].start = 9.0 + 7.0 / 480; // seven pulses after a beat
    SongSketch hugeMeter = melody({60}, 1);
    hugeMeter.numerator = 64; // 64 beats of 4 sixteenths: 256 ticks a bar
    SongSketch driftingTempo = melody(std::vector<int>(40, 60), 1, 500500); // 119.88 quarters a minute
    SongSketch tooHigh = melody({60, 120}, 1);
    SongSketch noNotes;
    noNotes.tracks = {{}};
    const struct {
        const char* what;
        SongSketch sketch;
        const char* message;
    } cases[] = {
        {"a tempo change", tempoChange, "the tempo changes"},
        {"a note off the grid", offGrid, "off the tick grid"},
        {"more than 255 ticks a bar", hugeMeter, "more than the 255 a record holds"},
        {"a tempo that is no whole bpm", driftingTempo, "whole beats a minute"},
        {"a key the piano has no sample for", tooHigh, "highest key"},
        {"a song without notes", noNotes, "no track has notes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            compile(c.sketch);
            ADD_FAILURE() << "compiled";
        } catch (const vkchart::Failure& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr(c.message));
            EXPECT_THAT(e.what(), testing::StartsWith("test: "));
        }
    }
}

// The game times an event as (bar x beat + tick) x ms per tick in single precision; the music plays the
// note at its MIDI time. They must agree within 1 ms at any tempo the record holds.
TEST(ChartCompilerTiming, EveryEventPlaysWithinAMillisecondOfItsNote) {
    const struct {
        int usPerQuarter, numerator, denominator;
    } meters[] = {{600000, 4, 4}, {545454, 4, 4},  {454545, 3, 4},
                  {800000, 6, 8}, {1000000, 2, 2}, {652173, 4, 4}};
    for (const auto& m : meters) {
        SCOPED_TRACE(testing::Message()
                     << m.usPerQuarter << " us a quarter, " << m.numerator << "/" << m.denominator);
        SongSketch sketch;
        sketch.usPerQuarter = m.usPerQuarter;
        sketch.numerator = m.numerator;
        sketch.denominator = m.denominator;
        std::vector<NoteSketch> notes;
        double at = 0;
        for (int i = 0; i < 120; ++i) { // sixteenths, eighths, quarters and a triplet now and then
            const double length = i % 7 == 6 ? 1.0 / 3 : i % 3 == 0 ? 0.25 : i % 3 == 1 ? 0.5 : 1.0;
            notes.push_back({60 + i % 12, at, length});
            at += length;
        }
        sketch.tracks = {notes};
        const Compiled c = compile(sketch);
        const double msPerPulse = m.usPerQuarter / 1000.0 / tool_test::kPpqn;
        std::vector<double> noteMs;
        for (const NoteSketch& n : notes)
            noteMs.push_back((tool_test::pulses(n.start) + c.song.leadInPulses) * msPerPulse);
        ASSERT_EQ(c.events().size(), noteMs.size());
        for (std::size_t i = 0; i < noteMs.size(); ++i)
            EXPECT_NEAR(c.ms(c.events()[i]), noteMs[i], 1.0) << "event " << i;
    }
}

TEST(ChartCompilerTiming, TakesAbc2midisOnsetDelayOut) {
    SongSketch sketch = melody({60, 62, 64, 65}, 0.5);
    const Compiled plain = compile(sketch);
    sketch.onsetDelay = vkchart::kAbc2midiOnsetDelay;
    const Compiled delayed = compile(sketch);
    ASSERT_EQ(plain.events().size(), delayed.events().size());
    for (std::size_t i = 0; i < plain.events().size(); ++i) {
        EXPECT_EQ(plain.events()[i].bar, delayed.events()[i].bar);
        EXPECT_EQ(plain.events()[i].tick, delayed.events()[i].tick);
    }
    // Read as if nothing were delayed, the same file is one pulse off the grid.
    sketch.onsetDelay = 0;
    sketch.tracks[0][0].start += 1.0 / tool_test::kPpqn;
    EXPECT_THROW(compile(sketch), vkchart::Failure);
}

// The slowest flight is 1.3 s: a song whose melody starts sooner gets whole bars of silence in front.
TEST(ChartCompilerTiming, LeadInLetsTheFirstNoteBeSeenComing) {
    const struct {
        double firstNote; // quarter notes, at 120 a minute
        bool leadIn;
    } cases[] = {{0, true}, {1, true}, {3.5, true}, {4, false}, {9, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstNote);
        SongSketch sketch;
        sketch.tracks = {{{60, c.firstNote, 1}, {62, c.firstNote + 1, 1}}};
        const Compiled compiled = compile(sketch);
        EXPECT_GE(compiled.ms(compiled.events().front()), 2000.0f);
        EXPECT_EQ(compiled.song.leadInPulses % (4 * tool_test::kPpqn), 0) << "whole bars";
        EXPECT_EQ(compiled.song.leadInPulses > 0, c.leadIn);
    }
}

TEST(ChartCompilerTiming, GridIsTheCoarsestThatHoldsEveryOnset) {
    SongSketch quarters = melody({60, 62, 64}, 1);
    SongSketch sixteenths = melody({60, 62, 64}, 0.25);
    SongSketch triplets = melody({60, 62, 64, 65}, 1.0 / 3);
    SongSketch compound = melody({60, 62, 64}, 0.5);
    compound.numerator = 6;
    compound.denominator = 8;
    const struct {
        const char* what;
        SongSketch sketch;
        int meter, beat;
    } cases[] = {{"quarters", quarters, 4, 16},
                 {"sixteenths", sixteenths, 4, 16},
                 {"triplets", triplets, 4, 48},
                 {"6/8", compound, 6, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Compiled compiled = compile(c.sketch);
        EXPECT_EQ(compiled.header().meter, c.meter);
        EXPECT_EQ(compiled.header().beat, c.beat);
        EXPECT_EQ(compiled.header().beat % compiled.header().meter, 0);
    }
}

TEST(ChartCompilerHeader, NumbersThePlaySceneReads) {
    const Compiled c = compile(melody({60, 62, 64, 65, 67, 69}, 1));
    const vkchart::ChartHeader& h = c.header();
    EXPECT_EQ(h.bpm, 120);
    EXPECT_EQ(h.line, 5);
    EXPECT_EQ(h.nodeMaxCnt, static_cast<int>(c.events().size()));
    EXPECT_EQ(h.beatMaxCnt, c.events().back().bar + 1);
    // On 480-pixel screens long-note strips scale by meter-per-beat / beat in whole numbers; elsewhere by ms
    // per tick / 58. The header makes the two agree: 125 ms a tick gives 2.16, so a whole 2.
    EXPECT_EQ(h.meterPerBeat / h.beat, 2);
}

// Higher keys to the right, lower to the left, a repeated key in its lane; only a run too long for the
// field may jump back across it to sweep on.
TEST(ChartCompilerLanes, FollowTheMelodysContour) {
    const struct {
        std::vector<int> keys;
        bool sweeps;
    } melodies[] = {
        {{64, 64, 65, 67, 67, 65, 64, 62, 60, 60, 62, 64, 64, 62, 62}, false}, // ode to joy
        {{60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79, 81, 83, 84,
          83, 81, 79, 77, 76, 74, 72, 71, 69, 67, 65, 64, 62, 60},
         true},                                        // two octaves up and down
        {{60, 67, 60, 67, 72, 60, 55, 72, 48}, false}, // leaps
        {{60, 60, 60, 61, 61, 60, 59, 59, 59}, false}, // nearly flat
    };
    for (const auto& [keys, sweeps] : melodies) {
        for (int lanes : {4, 5, 6}) {
            SCOPED_TRACE(testing::Message() << keys.size() << " notes, " << lanes << " lanes");
            const Compiled c = compile(melody(keys, 1), lanes);
            const std::vector<int> got = lanesOf(c);
            ASSERT_EQ(got.size(), keys.size());
            for (std::size_t i = 1; i < keys.size(); ++i) {
                EXPECT_GE(got[i], 0);
                EXPECT_LT(got[i], lanes);
                const int moved = got[i] - got[i - 1], pitch = keys[i] - keys[i - 1];
                if (pitch == 0) {
                    EXPECT_EQ(moved, 0) << "repeated key " << i;
                } else if (moved * pitch < 0) {
                    EXPECT_TRUE(sweeps) << "against the pitch at " << i;
                    EXPECT_GE(std::abs(moved), lanes - 2) << "a sweep jumps back across the field at " << i;
                }
            }
        }
    }
}

// A chromatic climb of two octaves in eighths would stack its steps in a few lanes; it sweeps across the
// field instead, again and again, as does a falling run whose repeated keys stay in their lanes.
TEST(ChartCompilerLanes, ALongRunSweepsTheFieldInsteadOfStackingInOneLane) {
    std::vector<int> climb(25), fall;
    std::iota(climb.begin(), climb.end(), 60);
    for (int k = 88; k > 64; k -= 2)
        fall.insert(fall.end(), {k, k});
    for (const auto* keys : {&climb, &fall}) {
        SCOPED_TRACE(keys == &climb ? "climb" : "fall");
        const std::vector<int> got = lanesOf(compile(melody(*keys, 0.5), 5));
        int stalls = 0, sweeps = 0;
        for (std::size_t i = 1; i < got.size(); ++i) {
            const int moved = got[i] - got[i - 1], pitch = (*keys)[i] - (*keys)[i - 1];
            stalls += pitch != 0 && moved == 0;
            if (moved * pitch < 0) {
                ++sweeps;
                EXPECT_GE(std::abs(moved), 3) << i;
            }
        }
        EXPECT_LE(stalls, 2);
        EXPECT_GE(sweeps, 2);
        EXPECT_EQ(*std::min_element(got.begin(), got.end()), 0);
        EXPECT_EQ(*std::max_element(got.begin(), got.end()), 4);
    }
}

TEST(ChartCompilerLanes, ALongScaleWalksAcrossTheFieldInsteadOfPilingUpAtTheEdge) {
    std::vector<int> up;
    for (int k : {60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79, 81, 83, 84})
        up.push_back(k);
    const Compiled c = compile(melody(up, 1), 5);
    const std::vector<int> got = lanesOf(c);
    EXPECT_EQ(*std::min_element(got.begin(), got.end()), 0);
    EXPECT_EQ(*std::max_element(got.begin(), got.end()), 4);
    // 15 keys over 5 lanes: no lane takes more than four of them in a row.
    int run = 1, longest = 1;
    for (std::size_t i = 1; i < got.size(); ++i) {
        run = got[i] == got[i - 1] ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 4);
    // A short figure with room to move moves on every step.
    const Compiled figure = compile(melody({67, 69, 71, 69, 67}, 1), 5);
    const std::vector<int> f = lanesOf(figure);
    EXPECT_LT(f[0], f[1]);
    EXPECT_LT(f[1], f[2]);
    EXPECT_GT(f[2], f[3]);
    EXPECT_GT(f[3], f[4]);
}

TEST(ChartCompilerLanes, ChordsSpreadOverNeighbouringLanesLowerKeyLeft) {
    for (int previous : {48, 72, 96}) { // the chord comes after a low, a middle and a high note
        SCOPED_TRACE(previous);
        SongSketch sketch;
        sketch.tracks = {{{previous, 8, 1}, {60, 9, 1}, {64, 9, 1}, {67, 10, 1}, {72, 10, 1}}};
        const Compiled c = compile(sketch);
        ASSERT_EQ(c.events().size(), 5u);
        for (std::size_t first : {1u, 3u}) {
            const ChartEvent& a = c.events()[first];
            const ChartEvent& b = c.events()[first + 1];
            EXPECT_EQ(a.bar * 16 + a.tick, b.bar * 16 + b.tick);
            EXPECT_EQ(b.lane - a.lane, 1);
            EXPECT_LT(vkchart::keyForSoundCode(a.sound), vkchart::keyForSoundCode(b.sound))
                << "lower key left";
        }
    }
}

TEST(ChartCompilerLanes, NoNoteLandsInALaneALongNoteHolds) {
    SongSketch sketch; // a held G under a moving line, all in the melody track
    sketch.tracks = {{{55, 8, 4}, {64, 9, 0.5}, {62, 9.5, 0.5}, {60, 10, 0.5}, {59, 10.5, 0.5}}};
    const Compiled c = compile(sketch);
    ASSERT_EQ(c.events().size(), 5u);
    ASSERT_TRUE(c.events()[0].isLong());
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_NE(c.events()[i].lane, c.events()[0].lane) << "event " << i;
}

// Among eighth notes, a note is held when it lasts a felt beat or more.
TEST(ChartCompilerHolds, NotesOfABeatOrMoreAmongShorterOnesAreHeld) {
    const struct {
        const char* what;
        int numerator, denominator;
        double quarters;
        int length; // ticks; 0 = tap
    } cases[] = {
        {"half note in 4/4", 4, 4, 2, 8}, {"quarter in 4/4", 4, 4, 1, 4},
        {"eighth in 4/4", 4, 4, 0.5, 0},  {"dotted quarter in 6/8", 6, 8, 1.5, 6},
        {"quarter in 6/8", 6, 8, 1, 0},   {"half note in 2/2", 2, 2, 2, 8},
        {"quarter in 2/2", 2, 2, 1, 0},   {"70 quarters, held for the longest hold", 4, 4, 70, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SongSketch sketch;
        sketch.numerator = c.numerator;
        sketch.denominator = c.denominator;
        std::vector<NoteSketch> notes;
        for (int i = 0; i < 6; ++i)
            notes.push_back({60 + i, 8 + i * 0.5, 0.5});
        notes.push_back({72, 11, c.quarters});
        for (int i = 0; i < 6; ++i)
            notes.push_back({60 + i, 11 + c.quarters + i * 0.5, 0.5});
        sketch.tracks = {notes};
        const Compiled compiled = compile(sketch);
        EXPECT_EQ(compiled.events()[6].length, c.length);
        EXPECT_EQ(compiled.events()[5].length, 0);
    }
}

// However long a note rings, its hold lasts the longest hold at most, and never more ticks than a record
// holds.
TEST(ChartCompilerHolds, NoHoldOutlastsTheLongestHold) {
    const struct {
        int usPerQuarter;
        double quarters;
        int length; // ticks of a sixteenth
    } cases[] = {
        {500000, 70, 32}, // 125 ms ticks: 4 s
        {1500000, 3, 10}, // 375 ms ticks: 3.75 s, the last whole tick before 4 s
        {1500000, 2, 8},  // 3 s: as written
        {60000, 70, 255}, // 15 ms ticks: 4 s would be 266, a record holds 255
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.usPerQuarter << " us a quarter, " << c.quarters << " quarters");
        SongSketch sketch;
        sketch.usPerQuarter = c.usPerQuarter;
        sketch.tracks = {{{60, 8, c.quarters}, {64, 8 + c.quarters, 1}, {67, 9 + c.quarters, 1}}};
        const Compiled compiled = compile(sketch);
        EXPECT_EQ(compiled.events().front().length, c.length);
        EXPECT_LE(c.length * vkchart::gameMsPerTick(compiled.header().bpm, compiled.header().meter,
                                                    compiled.header().beat),
                  vkchart::kMaxHoldSeconds * 1000);
    }
}

// Where every note is a beat long, the melody does not hold on any of them: they stay taps, and only the
// notes that outlast them, or ring for more than a second, are held.
TEST(ChartCompilerHolds, ATuneOfQuarterNotesHoldsOnlyItsLongNotes) {
    SongSketch tune = melody({60, 60, 67, 67, 69, 69}, 1);
    tune.tracks[0].push_back({67, 14, 2});
    const Compiled c = compile(tune);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(c.events()[static_cast<std::size_t>(i)].length, 0) << i;
    EXPECT_EQ(c.events()[6].length, 8);
    const Compiled slow = compile(melody({60, 60, 67, 67}, 1, 1500000)); // 40 a minute: 1.5 s a quarter
    for (const ChartEvent& e : slow.events())
        EXPECT_EQ(e.length, 4);
}

TEST(ChartCompilerHolds, AHoldEndsWhereItWouldTakeAThirdFinger) {
    SongSketch sketch; // a whole note, and a two-note chord a beat into it
    sketch.tracks = {{{60, 8, 4}, {67, 9, 1}, {71, 9, 1}}};
    const Compiled c = compile(sketch);
    ASSERT_EQ(c.events().size(), 3u);
    EXPECT_EQ(c.events()[0].length, 4) << "cut at the chord, a beat in";
    // A chord of three keeps its two highest keys; the third stays in the music.
    SongSketch triad;
    triad.tracks = {{{60, 8, 1}, {64, 8, 1}, {67, 8, 1}, {72, 9, 1}}};
    const Compiled t = compile(triad);
    ASSERT_EQ(t.events().size(), 3u);
    EXPECT_EQ(t.song.stats.droppedChordNotes, 1);
    EXPECT_EQ(vkchart::keyForSoundCode(t.events()[0].sound), 64);
    EXPECT_EQ(vkchart::keyForSoundCode(t.events()[1].sound), 67);
}

TEST(ChartCompilerHolds, NoMoreLongNotesThanTheGameHasSlotsFor) {
    const Compiled c = compile(melody(std::vector<int>(vkchart::kMaxLongNotes + 20, 60), 4)); // 2 s each
    int held = 0;
    for (const ChartEvent& e : c.events())
        held += e.isLong();
    EXPECT_EQ(held, vkchart::kMaxLongNotes);
    EXPECT_FALSE(c.events().back().isLong());
}

TEST(ChartCompilerChains, FastRunsBecomeDragChainsOfAlternatingKinds) {
    SongSketch sketch; // two runs of sixteenths at 120 (125 ms apart) with a quarter between them
    std::vector<NoteSketch> notes;
    double at = 8;
    for (int k : {60, 62, 64, 65, 67, 65, 64, 62})
        notes.push_back({k, at, 0.25}), at += 0.25;
    notes.push_back({60, at, 1}), at += 1;
    for (int k : {72, 71, 69, 67})
        notes.push_back({k, at, 0.25}), at += 0.25;
    notes.push_back({65, at + 1, 1});
    sketch.tracks = {notes};
    const Compiled c = compile(sketch);
    EXPECT_THAT(typesOf(c), testing::ElementsAre(10, 11, 11, 11, 11, 11, 11, 12, 1, 20, 21, 21, 22, 1));
    for (std::size_t i = 1; i < c.events().size(); ++i) {
        if (PlayRules::IsDragType(c.events()[i].type) && c.events()[i].type % 10 != 0) {
            EXPECT_LE(std::abs(c.events()[i].lane - c.events()[i - 1].lane), 1) << "a finger slides one lane";
        }
    }
    EXPECT_EQ(c.song.stats.chains, 2);
    EXPECT_EQ(c.song.stats.dragNotes, 12);
}

TEST(ChartCompilerChains, SlowRunsPairsAndChordsStayTaps) {
    const struct {
        const char* what;
        std::vector<NoteSketch> notes;
        int usPerQuarter;
    } cases[] = {
        {"sixteenths at 60 a minute (250 ms)",
         {{60, 8, .25}, {62, 8.25, .25}, {64, 8.5, .25}, {65, 8.75, .25}},
         1000000},
        {"two fast notes", {{60, 8, .25}, {62, 8.25, .25}, {64, 9, 1}}, 500000},
        {"a chord in the middle",
         {{60, 8, .25}, {62, 8.25, .25}, {64, 8.5, .25}, {67, 8.5, .25}, {65, 8.75, .25}},
         500000},
        {"a fast repeated key",
         {{64, 8, .25}, {64, 8.25, .25}, {64, 8.5, .5}, {64, 9, .25}, {64, 9.25, .25}},
         500000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SongSketch sketch;
        sketch.usPerQuarter = c.usPerQuarter;
        sketch.tracks = {c.notes};
        for (int type : typesOf(compile(sketch)))
            EXPECT_EQ(type, vkchart::kTap);
    }
}

// The chart's onsets in quarter notes of the sketch (a meter of quarter notes, as the sketches have).
std::vector<double> onsetsOf(const Compiled& c) {
    std::vector<double> onsets;
    for (const ChartEvent& e : c.events()) {
        const double quarters =
            (e.bar * c.header().beat + e.tick) * c.header().meter / double(c.header().beat) -
            c.song.leadInPulses / double(tool_test::kPpqn);
        if (onsets.empty() || onsets.back() != quarters) onsets.push_back(quarters);
    }
    return onsets;
}

// Two onsets closer than a player can take them leave the weaker note to the music: the shorter one, the
// one on the lighter place in the bar.
TEST(ChartCompilerPlayable, OnsetsTooCloseToPlayLeaveTheWeakerToTheMusic) {
    const struct {
        const char* what;
        std::vector<NoteSketch> notes;
        std::vector<double> kept; // onsets in quarter notes
        int left;
    } cases[] = {
        {"a key repeated in sixteenths (125 ms)",
         {{64, 8, .25}, {64, 8.25, .25}, {64, 8.5, .25}, {64, 8.75, .25}, {65, 9, 1}},
         {8, 8.5, 9},
         2},
        {"a chord a sixteenth after a note",
         {{60, 8, .25}, {64, 8.25, .75}, {67, 8.25, .75}, {72, 9, 1}},
         {8, 9},
         2},
        {"a note a sixteenth before a chord on the beat",
         {{62, 8.75, .25}, {64, 9, 1}, {67, 9, 1}, {72, 10, 1}},
         {9, 10},
         1},
        {"a grace note of a thirty-second", {{60, 8, 1}, {71, 8.875, .125}, {72, 9, 2}}, {8, 9}, 1},
        {"a quick pair of different keys", {{60, 8, .25}, {62, 8.25, .75}, {64, 9, 1}}, {8, 8.25, 9}, 0},
        {"a long note off the beat outweighs a short one on it",
         {{60, 8, .25}, {64, 8.75, .25}, {65, 8.875, 1.125}, {67, 10, 1}},
         {8, 8.875, 10},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SongSketch sketch;
        sketch.tracks = {c.notes};
        const Compiled compiled = compile(sketch);
        EXPECT_EQ(onsetsOf(compiled), c.kept);
        EXPECT_EQ(compiled.song.stats.notesLeftToTheMusic, c.left);
    }
}

// A run too fast for its whole length keeps its eighths, all of them and only them, to its last note;
// nowhere does the chart ask for more than six notes a second over four seconds.
TEST(ChartCompilerPlayable, AFastRunKeepsAnEvenRhythmAtAPlayableDensity) {
    for (int usPerQuarter : {454545, 375000}) { // sixteenths at 132 and 160 a minute: 114 and 94 ms
        SCOPED_TRACE(usPerQuarter);
        std::vector<int> keys;
        for (int i = 0; i < 96; ++i)
            keys.push_back(60 + (i % 24 < 12 ? i % 12 : 12 - i % 12));
        SongSketch run = melody(keys, 0.25, usPerQuarter);
        run.tracks[0].push_back({72, 8 + 96 * 0.25, 2});
        const Compiled c = compile(run);
        const std::vector<double> onsets = onsetsOf(c);
        ASSERT_EQ(onsets.size(), 49u);
        for (std::size_t i = 0; i < onsets.size(); ++i)
            EXPECT_DOUBLE_EQ(onsets[i], 8 + 0.5 * static_cast<double>(i)) << "onset " << i;
        for (std::size_t i = 0; i < c.events().size(); ++i) {
            std::size_t inFourSeconds = 0;
            for (std::size_t k = i; k < c.events().size() && c.ms(c.events()[k]) < c.ms(c.events()[i]) + 4000;
                 ++k)
                ++inFourSeconds;
            EXPECT_LE(inFourSeconds, 24u) << "from event " << i;
        }
        EXPECT_EQ(c.song.stats.notesLeftToTheMusic, 48);
    }
    // The same run at 60 a minute (250 ms) is played note for note.
    std::vector<int> keys(40);
    std::iota(keys.begin(), keys.end(), 50);
    EXPECT_EQ(compile(melody(keys, 0.25, 1000000)).events().size(), 40u);
}

TEST(ChartCompilerSplit, NotesTooFastToPlaySoundInTheMusic) {
    const vkchart::TemporaryFolder folder;
    SongSketch sketch; // the second and fourth sixteenth of a repeated key go to the music
    sketch.tracks = {{{64, 8, .25}, {64, 8.25, .25}, {64, 8.5, .25}, {64, 8.75, .25}, {65, 9, 1}}};
    const vkchart::MidiSong song = tool_test::makeSong(sketch, folder);
    vkchart::CompileOptions options;
    options.listName = "test";
    const CompiledSong compiled = vkchart::compileSong(song, options);
    vkchart::writeAccompaniment(song, compiled, folder.file("accompaniment.mid"));
    std::vector<int> heard;
    for (const auto& t : vkchart::loadMidi(folder.file("accompaniment.mid")).tracks)
        for (const auto& n : t.notes)
            heard.push_back(n.on - compiled.leadInPulses);
    std::sort(heard.begin(), heard.end());
    EXPECT_THAT(heard, testing::ElementsAre(tool_test::pulses(8.25), tool_test::pulses(8.75)));
}

TEST(ChartCompilerSplit, TheMusicKeepsEveryNoteThePlayerDoesNotPlay) {
    const vkchart::TemporaryFolder folder;
    SongSketch sketch;
    sketch.tracks = {{{60, 0, 1}, {64, 0, 1}, {67, 0, 1}, {72, 1, 2}}, {{36, 0, 4}}};
    const vkchart::MidiSong song = tool_test::makeSong(sketch, folder);
    vkchart::CompileOptions options;
    options.listName = "test";
    const CompiledSong compiled = vkchart::compileSong(song, options);
    vkchart::writeAccompaniment(song, compiled, folder.file("accompaniment.mid"));
    vkchart::writeMelody(song, compiled, folder.file("melody.mid"));
    const vkchart::MidiSong music = vkchart::loadMidi(folder.file("accompaniment.mid"));
    const vkchart::MidiSong tune = vkchart::loadMidi(folder.file("melody.mid"));
    auto keysOf = [](const vkchart::MidiSong& s) {
        std::vector<std::pair<int, int>> keys; // (onset, key)
        for (const auto& t : s.tracks)
            for (const auto& n : t.notes)
                keys.push_back({n.on, n.key});
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    const int leadIn = compiled.leadInPulses;
    EXPECT_THAT(keysOf(music), testing::ElementsAre(std::pair{leadIn, 36}, std::pair{leadIn, 60}));
    EXPECT_THAT(keysOf(tune), testing::ElementsAre(std::pair{leadIn, 64}, std::pair{leadIn, 67},
                                                   std::pair{leadIn + tool_test::kPpqn, 72}));
    EXPECT_EQ(music.tempos.front().usPerQuarter, 500000);
    EXPECT_EQ(tune.tempos.front().usPerQuarter, 500000);
}

} // namespace

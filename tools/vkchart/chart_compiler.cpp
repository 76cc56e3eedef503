// Compiling a melody into a chart, in passes: timing (grid, tempo, holds), drag chains, then lanes.
// Each pass only reads what the earlier ones decided, so the rules stay independent of each other.
//
// Index: limits and tuning; song timing; grouping notes into onsets; notes too fast to play; holds; chains;
// lanes; the chart.
#include "chart_compiler.h"

#include "failure.h"
#include "names.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

namespace vkchart {

namespace {

// --- Limits and tuning -------------------------------------------------------------------------

// The slowest note flight of the game lasts 1.3 s; an event earlier than that would arrive late, so a song
// whose melody starts sooner gets whole bars of silence in front, until its first note is this far in.
constexpr double kLeadInSeconds = 2.0;
// A note that rings this long is held, however long the notes around it are.
constexpr double kHeldSeconds = 1.2;
// A player has two thumbs: at most this many notes are held or hit at once.
constexpr int kMaxFingers = 2;
// Notes closer than this follow each other too fast to tap one by one, so a run of them becomes a drag chain.
constexpr double kRunGapMs = 180.0;
// A chain needs a start, a middle and an end; two fast notes stay taps.
constexpr int kMinChainNotes = 3;
// A key's place in the melody's range is judged over this many bars either side.
constexpr int kContourWindowBars = 2;
// An interval this wide (a fourth) or wider is a leap and moves two lanes; closer notes move one.
constexpr int kLeapSemitones = 5;
// The game's events may differ from the music by at most this much.
constexpr double kMaxTimingErrorMs = 1.0;
// Keys of the built-in piano: 0 (C0) to 119 (B9); codes for higher keys have no sample.
constexpr int kHighestKey = 119;

// --- Song timing --------------------------------------------------------------------------------

struct Timing {
    int ppqn = 0;
    int usPerQuarter = 0;
    int meter = 0;         // beats per bar
    int pulsesPerBeat = 0; // of the meter's beat (the time signature's denominator)
    int pulsesPerBar = 0;
    int holdPulses = 0; // the felt beat: a note this long or longer is held

    double ms(int pulses) const { return pulses * static_cast<double>(usPerQuarter) / ppqn / 1000.0; }
    // "bar 3, beat 2" of the written music, for messages.
    std::string where(int pulses, int leadIn) const {
        const int p = std::max(0, pulses - leadIn);
        return "bar " + std::to_string(p / pulsesPerBar + 1) + ", beat " +
               std::to_string(p % pulsesPerBar / pulsesPerBeat + 1);
    }
};

Timing songTiming(const MidiSong& song, const std::string& name) {
    if (song.tempos.size() > 1) {
        const TempoChange& change = song.tempos[1];
        fail("%s: the tempo changes at pulse %d (from %.2f to %.2f quarter notes a minute); a record holds "
             "one tempo",
             name.c_str(), change.pulses, 60e6 / song.tempos[0].usPerQuarter, 60e6 / change.usPerQuarter);
    }
    Timing t;
    t.ppqn = song.ppqn;
    t.usPerQuarter = song.tempos.front().usPerQuarter;
    t.meter = song.meterNumerator;
    const int denominator = song.meterDenominator;
    if (t.usPerQuarter <= 0) fail("%s: the tempo is zero", name.c_str());
    if (t.meter < 1 || denominator < 1 || (t.ppqn * 4) % denominator != 0)
        fail("%s: the time signature %d/%d does not fit the file's %d pulses per quarter note", name.c_str(),
             t.meter, denominator, t.ppqn);
    t.pulsesPerBeat = t.ppqn * 4 / denominator;
    t.pulsesPerBar = t.pulsesPerBeat * t.meter;
    // Compound meters (6/8, 9/8, 12/8, 3/8) are felt in dotted beats of three eighths.
    const bool compound = denominator >= 8 && t.meter % 3 == 0;
    t.holdPulses = t.pulsesPerBeat * (compound ? 3 : 1);
    return t;
}

// --- Grouping notes into onsets -------------------------------------------------------------------

struct Placed {
    int note = 0; // index into the melody track's notes
    int key = 0;
    int on = 0; // placed pulses
    int off = 0;
    int length = 0; // ticks; 0 for a tap
    int lane = 0;
    int type = kTap;
};

struct Group {
    int on = 0;                // placed pulses
    int tick = 0;              // absolute tick
    std::vector<Placed> notes; // highest key first
    int chain = -1;            // index of the drag chain it belongs to
    int chainPos = 0;          // 0 start, 1 middle, 2 end
};

int melodyTrackIndex(const MidiSong& song, const MelodyChoice& choice, const std::string& name) {
    auto hasNotes = [&](const MidiTrack& track) {
        return std::any_of(track.notes.begin(), track.notes.end(), [&](const MidiNote& n) {
            return choice.channel < 0 || n.channel == choice.channel;
        });
    };
    if (choice.track == 0) {
        for (std::size_t i = 0; i < song.tracks.size(); ++i)
            if (hasNotes(song.tracks[i])) return static_cast<int>(i);
        fail("%s: no track has notes", name.c_str());
    }
    for (std::size_t i = 0; i < song.tracks.size(); ++i) {
        if (song.tracks[i].number != choice.track) continue;
        if (!hasNotes(song.tracks[i])) {
            if (choice.channel >= 0)
                fail("%s: track %d has no notes on channel %d", name.c_str(), choice.track,
                     choice.channel + 1);
            fail("%s: track %d has no notes", name.c_str(), choice.track);
        }
        return static_cast<int>(i);
    }
    fail("%s: there is no track %d (the file has %zu)", name.c_str(), choice.track, song.tracks.size());
}

// Notes sounding together form one onset; a chord keeps its highest notes, as many as a player has fingers.
std::vector<Group> groupOnsets(std::vector<Placed> notes, ChartStats& stats) {
    std::sort(notes.begin(), notes.end(), [](const Placed& a, const Placed& b) {
        return a.on != b.on ? a.on < b.on : a.key != b.key ? a.key > b.key : a.note < b.note;
    });
    std::vector<Group> groups;
    for (const Placed& n : notes) {
        if (groups.empty() || groups.back().on != n.on) groups.push_back(Group{n.on, 0, {}, -1, 0});
        Group& g = groups.back();
        const bool sameKey = !g.notes.empty() && g.notes.back().key == n.key;
        if (sameKey || static_cast<int>(g.notes.size()) == kMaxFingers) {
            ++stats.droppedChordNotes;
            continue;
        }
        g.notes.push_back(n);
    }
    return groups;
}

// --- Notes too fast to play ----------------------------------------------------------------------
//
// A player taps with two thumbs and slides a finger along a run. Where the melody moves faster than that,
// the weaker of two onsets that come too close is left to the music, where it still sounds: weaker means
// shorter than a felt beat, then on a lighter place in the bar, then shorter. Onsets closer than these
// cannot be played as they come:
// a different key after a single key, which a finger slides to or the other thumb taps,
constexpr double kMinSlideGapMs = 100.0;
// the same key again, which the same thumb has to lift and bring down again,
constexpr double kMinRepeatGapMs = 180.0;
// anything after or before a chord, which needs both thumbs free again.
constexpr double kMinTapGapMs = 150.0;
// Nor does any stretch of the song ask for more notes a second than this, counted over this long; where it
// would, its passage loses its lightest places in the bar first, all of them at once, so that what is left
// keeps an even rhythm.
constexpr double kMaxNotesPerSecond = 6.0;
constexpr double kDensityWindowSeconds = 4.0;
// A passage ends where the melody pauses for this long; a passage that is too dense thins as a whole.
constexpr double kPassageBreakMs = 400.0;

// How strongly the music holds on to an onset: a note of a felt beat or more first, then how many of the
// bar's subdivisions (bar, felt beat, beat, halves of it down to its sixteenth) it falls on.
struct Weight {
    bool held = false;
    int metre = 0;
    int length = 0;
    std::tuple<bool, int> place() const { return {held, metre}; }
    std::tuple<bool, int, int> whole() const { return {held, metre, length}; }
};

Weight weightOf(const Group& g, const Timing& t) {
    Weight w;
    for (const Placed& n : g.notes)
        w.length = std::max(w.length, n.off - n.on);
    w.held = w.length >= t.holdPulses;
    for (int unit : {t.pulsesPerBar, t.holdPulses, t.pulsesPerBeat, t.pulsesPerBeat / 2, t.pulsesPerBeat / 4,
                     t.pulsesPerBeat / 8, t.pulsesPerBeat / 16})
        w.metre += unit > 0 && g.on % unit == 0;
    return w;
}

double minGapMs(const Group& a, const Group& b) {
    if (a.notes.front().key == b.notes.front().key) return kMinRepeatGapMs;
    return a.notes.size() == 1 && b.notes.size() == 1 ? kMinSlideGapMs : kMinTapGapMs;
}

// Drops the onsets a player cannot reasonably play; their notes stay in the music.
void leaveUnplayableToTheMusic(std::vector<Group>& groups, const Timing& t, ChartStats& stats) {
    std::vector<Weight> weights;
    for (const Group& g : groups)
        weights.push_back(weightOf(g, t));
    std::vector<bool> kept(groups.size(), true);
    auto ms = [&](std::size_t i) { return t.ms(groups[i].on); };

    for (bool dropped = true; dropped;) {
        dropped = false;
        std::size_t previous = groups.size();
        for (std::size_t i = 0; i < groups.size(); ++i) {
            if (!kept[i]) continue;
            if (previous < groups.size() && ms(i) - ms(previous) < minGapMs(groups[previous], groups[i])) {
                const bool laterIsWeaker = weights[i].whole() <= weights[previous].whole();
                kept[laterIsWeaker ? i : previous] = false;
                dropped = true;
                if (laterIsWeaker) continue;
            }
            previous = i;
        }
    }

    const double window = kDensityWindowSeconds * 1000.0;
    const auto most = static_cast<std::size_t>(kMaxNotesPerSecond * kDensityWindowSeconds);
    auto keptBefore = [&](std::size_t i) {
        while (i-- > 0)
            if (kept[i]) return i;
        return groups.size();
    };
    auto keptAfter = [&](std::size_t i) {
        while (++i < groups.size())
            if (kept[i]) return i;
        return groups.size();
    };
    for (std::size_t first = 0; first < groups.size(); ++first) {
        while (kept[first]) {
            std::size_t notes = 0, last = first;
            for (std::size_t i = first; i < groups.size() && ms(i) < ms(first) + window; ++i) {
                if (!kept[i]) continue;
                notes += groups[i].notes.size();
                last = i;
            }
            if (notes <= most) break;
            std::tuple<bool, int> lightest{true, 1000};
            for (std::size_t i = first; i <= last; ++i)
                if (kept[i]) lightest = std::min(lightest, weights[i].place());
            // The whole passage around the stretch thins alike, up to where the melody pauses.
            std::size_t from = first, to = last;
            for (std::size_t b = keptBefore(from); b < groups.size() && ms(from) - ms(b) < kPassageBreakMs;
                 b = keptBefore(b))
                from = b;
            for (std::size_t a = keptAfter(to); a < groups.size() && ms(a) - ms(to) < kPassageBreakMs;
                 a = keptAfter(a))
                to = a;
            std::vector<std::size_t> light;
            std::size_t keptHere = 0;
            for (std::size_t i = from; i <= to; ++i) {
                if (!kept[i]) continue;
                ++keptHere;
                if (weights[i].place() == lightest) light.push_back(i);
            }
            // Where every onset weighs the same, every second one goes.
            const std::size_t step = light.size() == keptHere ? 2 : 1;
            for (std::size_t k = step - 1; k < light.size(); k += step)
                kept[light[k]] = false;
        }
    }

    std::vector<Group> playable;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (kept[i])
            playable.push_back(std::move(groups[i]));
        else
            stats.notesLeftToTheMusic += static_cast<int>(groups[i].notes.size());
    }
    groups = std::move(playable);
}

// --- Tick grid and tempo ------------------------------------------------------------------------

// The coarsest grid that holds every onset, starting from sixteenth notes.
int gridPulses(const Timing& t, const std::vector<Group>& groups, int leadIn, const std::string& name) {
    int grid = t.ppqn % 4 == 0 ? std::gcd(t.pulsesPerBeat, t.ppqn / 4) : t.pulsesPerBeat;
    if (t.pulsesPerBar / grid > kMaxTicksPerBar)
        fail("%s: %d beats to the bar need %d ticks per bar, more than the %d a record holds", name.c_str(),
             t.meter, t.pulsesPerBar / grid, kMaxTicksPerBar);
    for (const Group& g : groups) {
        const int finer = std::gcd(grid, g.on);
        if (t.pulsesPerBar / finer > kMaxTicksPerBar)
            fail("%s: the note at %s (key %d) is off the tick grid: placing it needs %d ticks per bar, more "
                 "than the %d a record holds",
                 name.c_str(), t.where(g.on, leadIn).c_str(), g.notes.front().key, t.pulsesPerBar / finer,
                 kMaxTicksPerBar);
        grid = finer;
    }
    return grid;
}

// On 480-pixel-wide screens the game sizes long-note strips by meter-per-beat / beat in whole numbers, on
// all others by ms per tick / 58: this multiple of the beat makes the two agree as far as whole numbers can.
int meterPerBeatFor(int beat, float msPerTick) {
    const long scale = std::lround(msPerTick / PlayRules::kLongStripMsPerScale);
    return beat * static_cast<int>(std::max(1L, scale));
}

// --- Holds ---------------------------------------------------------------------------------------

// A note is held where the melody holds: it lasts a felt beat or more, and either outlasts the melody's
// typical note or rings long enough to be held whatever the notes around it do. A tune of quarter notes thus
// keeps its quarters as taps and holds its long notes, each for kMaxHoldSeconds at most. A hold that would
// leave a player without a free finger for the next onset ends there.
void assignHolds(std::vector<Group>& groups, const Timing& t, int grid, ChartStats& stats) {
    std::vector<int> durations;
    for (const Group& g : groups)
        for (const Placed& n : g.notes)
            durations.push_back(n.off - n.on);
    std::nth_element(durations.begin(), durations.begin() + static_cast<long>(durations.size() / 2),
                     durations.end());
    const int typical = durations.empty() ? 0 : durations[durations.size() / 2];
    auto held = [&](int duration) {
        return duration >= t.holdPulses && (duration > typical || t.ms(duration) >= kHeldSeconds * 1000.0);
    };
    struct Hold {
        Placed* note;
        int start; // tick
    };
    std::vector<Hold> active;
    int longCount = 0;
    const int longestHold = static_cast<int>(kMaxHoldSeconds * 1000.0 / t.ms(grid));
    for (Group& g : groups) {
        std::erase_if(active, [&](const Hold& h) { return h.start + h.note->length <= g.tick; });
        while (!active.empty() && active.size() + g.notes.size() > static_cast<std::size_t>(kMaxFingers)) {
            Hold cut = active.front();
            active.erase(active.begin());
            cut.note->length = g.tick - cut.start;
            if (cut.note->length < 2) {
                cut.note->length = 0;
                --longCount;
            }
        }
        for (Placed& n : g.notes) {
            const int duration = n.off - n.on;
            const int ticks = std::min({kMaxLengthTicks, (duration + grid / 2) / grid, longestHold});
            if (!held(duration) || ticks < 2 || longCount >= kMaxLongNotes) continue;
            n.length = ticks;
            ++longCount;
            active.push_back({&n, g.tick});
        }
    }
    stats.longNotes = longCount;
}

// --- Drag chains ---------------------------------------------------------------------------------

// Runs of single, short notes that follow each other faster than kRunGapMs and move in pitch become chains.
// A repeated key ends a run: it keeps its lane, and a finger resting in one lane slides over nothing, so
// repeated notes stay taps. Consecutive chains alternate between the game's two chain kinds.
void assignChains(std::vector<Group>& groups, const Timing& t, ChartStats& stats) {
    auto candidate = [](const Group& g) { return g.notes.size() == 1 && g.notes.front().length == 0; };
    std::size_t i = 0;
    while (i < groups.size()) {
        if (!candidate(groups[i])) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < groups.size() && candidate(groups[end]) &&
               t.ms(groups[end].on - groups[end - 1].on) <= kRunGapMs &&
               groups[end].notes.front().key != groups[end - 1].notes.front().key)
            ++end;
        if (end - i >= static_cast<std::size_t>(kMinChainNotes)) {
            const bool kindB = stats.chains % 2 == 1;
            for (std::size_t k = i; k < end; ++k) {
                Group& g = groups[k];
                g.chain = stats.chains;
                g.chainPos = k == i ? 0 : k + 1 == end ? 2 : 1;
                g.notes.front().type = (kindB ? kChainBStart : kChainAStart) + g.chainPos;
            }
            stats.dragNotes += static_cast<int>(end - i);
            ++stats.chains;
        }
        i = end;
    }
}

// --- Lanes ---------------------------------------------------------------------------------------
//
// The lanes of the whole melody are chosen at once, as the cheapest path through (note, lane) pairs: a
// greedy choice walks into an edge and then has to pile notes up there, where looking ahead would have
// left room. What each choice costs says what a player should see:

// Never: a repeated key in another lane, a higher key left of the one before it (or a lower one right) but
// where a long run starts again (below), a chord's lower note off the field, a slide of more than one lane
// inside a chain.
constexpr int kCostForbidden = 1000000;
// A different key in the same lane hides a step of the melody; each further one in a row costs this much
// more again, so where the field is too narrow for a long scale the stalls spread over it.
constexpr int kCostStall = 30;
constexpr int kStallRunsCounted = 3;
// Inside a chain a finger that stops has nothing to slide over; turning back is the lesser evil there.
constexpr int kCostChainStall = 60;
constexpr int kCostChainTurn = 40;
// A run too long for the field (this many steps a lane or more, all one way and none of them a leap) may
// start again from the other side, at this cost: a jump back at least all but two lanes wide, which the eye
// reads as the run sweeping on, where stalls would stack its steps in one lane.
constexpr int kLongRunStepsPerLane = 2;
constexpr int kCostRunReset = 45;
// Each lane a move is longer or shorter than the interval (one lane a step, two a leap).
constexpr int kCostStepMismatch = 10;
// Each lane away from where the key lies in the melody's local range: keeps the chart spread over the field.
constexpr int kCostOffRange = 1;

int sign(int v) {
    return (v > 0) - (v < 0);
}

// Where each onset's top key lies in the range the melody spans around it, as a lane.
std::vector<int> rangeTargets(const std::vector<Group>& groups, const Timing& t, int lanes) {
    std::vector<int> targets(groups.size());
    const int window = kContourWindowBars * t.pulsesPerBar;
    std::size_t first = 0, last = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        while (groups[first].on < groups[i].on - window)
            ++first;
        while (last + 1 < groups.size() && groups[last + 1].on <= groups[i].on + window)
            ++last;
        int lo = groups[i].notes.front().key, hi = lo;
        for (std::size_t k = first; k <= last; ++k) {
            lo = std::min(lo, groups[k].notes.front().key);
            hi = std::max(hi, groups[k].notes.front().key);
        }
        const int key = groups[i].notes.front().key;
        targets[i] = hi == lo ? (lanes - 1) / 2
                              : static_cast<int>(std::lround(double(key - lo) * (lanes - 1) / (hi - lo)));
    }
    return targets;
}

// Which steps (onset i-1 to onset i) belong to a long run; a repeated key, which keeps its lane, does not
// break one.
std::vector<bool> longRunSteps(const std::vector<Group>& groups, int lanes) {
    auto step = [&](std::size_t i) { return groups[i].notes.front().key - groups[i - 1].notes.front().key; };
    std::vector<bool> inLongRun(groups.size(), false);
    for (std::size_t i = 1; i < groups.size();) {
        const int direction = sign(step(i));
        std::size_t end = i, steps = 0;
        for (; direction != 0 && end < groups.size(); ++end) {
            if (step(end) == 0) continue;
            if (sign(step(end)) != direction || std::abs(step(end)) >= kLeapSemitones) break;
            ++steps;
        }
        if (steps >= static_cast<std::size_t>(kLongRunStepsPerLane * lanes))
            std::fill(inLongRun.begin() + static_cast<long>(i), inLongRun.begin() + static_cast<long>(end),
                      true);
        i = std::max(end, i + 1);
    }
    return inLongRun;
}

// The cost of putting onset i in lane after onset i-1 went into lane before, and whether that stalls:
// a different key in the same lane.
struct Move {
    int cost;
    bool stall;
};

Move moveCost(const std::vector<Group>& groups, std::size_t i, int before, int lane, bool longRun,
              int lanes) {
    const int previousKey = groups[i - 1].notes.front().key, key = groups[i].notes.front().key;
    const int direction = sign(key - previousKey), moved = lane - before;
    const bool inChain = groups[i].chain >= 0 && groups[i].chainPos > 0;
    if (direction == 0) return {moved == 0 ? 0 : kCostForbidden, false};
    if (inChain && std::abs(moved) > 1) return {kCostForbidden, false};
    if (moved == 0) return {inChain ? kCostChainStall : kCostStall, true};
    if (sign(moved) != direction) {
        if (inChain) return {kCostChainTurn, false};
        return {longRun && std::abs(moved) >= lanes - 2 ? kCostRunReset : kCostForbidden, false};
    }
    const int wanted = inChain ? 1 : std::abs(key - previousKey) >= kLeapSemitones ? 2 : 1;
    return {kCostStepMismatch * std::abs(std::abs(moved) - wanted), false};
}

int placeCost(const Group& g, int target, int lane) {
    if (g.notes.size() == 2 && lane == 0) return kCostForbidden; // the lower note goes to the left neighbour
    return kCostOffRange * std::abs(lane - target);
}

// The cheapest lanes, found over states (lane, stalls in a row up to kStallRunsCounted).
std::vector<int> cheapestLanes(const std::vector<Group>& groups, const Timing& t, int lanes) {
    const std::vector<int> targets = rangeTargets(groups, t, lanes);
    const std::vector<bool> longRun = longRunSteps(groups, lanes);
    const std::size_t n = groups.size();
    const int runs = kStallRunsCounted + 1;
    const std::size_t states = static_cast<std::size_t>(lanes * runs);
    auto state = [&](int lane, int run) { return static_cast<std::size_t>(lane * runs + run); };
    constexpr long kUnreached = -1;
    std::vector<std::vector<long>> cost(n, std::vector<long>(states, kUnreached));
    std::vector<std::vector<std::size_t>> cameFrom(n, std::vector<std::size_t>(states, 0));
    for (int l = 0; l < lanes; ++l)
        cost[0][state(l, 0)] = placeCost(groups[0], targets[0], l);
    for (std::size_t i = 1; i < n; ++i) {
        for (int p = 0; p < lanes; ++p) {
            for (int run = 0; run < runs; ++run) {
                const long here = cost[i - 1][state(p, run)];
                if (here == kUnreached) continue;
                for (int l = 0; l < lanes; ++l) {
                    const Move m = moveCost(groups, i, p, l, longRun[i], lanes);
                    const int nextRun = m.stall ? std::min(run + 1, kStallRunsCounted) : 0;
                    const long c = here + static_cast<long>(m.cost) * (m.stall ? nextRun : 1) +
                                   placeCost(groups[i], targets[i], l);
                    long& best = cost[i][state(l, nextRun)];
                    if (best == kUnreached || c < best) {
                        best = c;
                        cameFrom[i][state(l, nextRun)] = state(p, run);
                    }
                }
            }
        }
    }
    std::size_t end = 0;
    for (std::size_t k = 0; k < states; ++k)
        if (cost[n - 1][k] != kUnreached &&
            (cost[n - 1][end] == kUnreached || cost[n - 1][k] < cost[n - 1][end]))
            end = k;
    std::vector<int> path(n);
    for (std::size_t i = n; i-- > 0;) {
        path[i] = static_cast<int>(end) / runs;
        if (i > 0) end = cameFrom[i][end];
    }
    return path;
}

// The free lane nearest to lane, looking first in the direction the melody moves.
int freeLaneNear(int lane, int direction, const std::vector<int>& busy, int lanes) {
    auto isFree = [&](int l) {
        return l >= 0 && l < lanes && std::find(busy.begin(), busy.end(), l) == busy.end();
    };
    if (isFree(lane)) return lane;
    const int first = direction >= 0 ? 1 : -1;
    for (int distance = 1; distance < lanes; ++distance) {
        if (isFree(lane + first * distance)) return lane + first * distance;
        if (isFree(lane - first * distance)) return lane - first * distance;
    }
    return lane;
}

// Higher notes right, a repeated key in its lane, a chord's lower note on the left neighbour, and no note
// in a lane a long note still holds (the melody's own overlapping notes move aside for it).
void assignLanes(std::vector<Group>& groups, const Timing& t, int lanes) {
    if (groups.empty()) return;
    const std::vector<int> path = cheapestLanes(groups, t, lanes);
    struct Hold {
        int lane, end;
    };
    std::vector<Hold> holds;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        Group& g = groups[i];
        std::erase_if(holds, [&](const Hold& h) { return h.end <= g.tick; });
        std::vector<int> busy;
        for (const Hold& h : holds)
            busy.push_back(h.lane);
        const int direction = i == 0 ? 0 : sign(g.notes.front().key - groups[i - 1].notes.front().key);
        for (std::size_t k = 0; k < g.notes.size(); ++k) {
            Placed& n = g.notes[k];
            n.lane = freeLaneNear(path[i] - static_cast<int>(k), direction, busy, lanes);
            busy.push_back(n.lane);
            if (n.length > 1) holds.push_back({n.lane, g.tick + n.length});
        }
    }
}

} // namespace

int resolveMelodyTrack(const MidiSong& song, const MelodyChoice& choice) {
    return melodyTrackIndex(song, choice, "the song");
}

int placedPulses(const MidiEvent& event, const CompiledSong& compiled) {
    if (isMeta(event) && event.pulses == 0) return 0;
    const int delay = isNoteOff(event) ? 0 : compiled.onsetDelay;
    return std::max(0, event.pulses - delay) + compiled.leadInPulses;
}

CompiledSong compileSong(const MidiSong& song, const CompileOptions& options) {
    const std::string& name = options.listName;
    requirePlainName(name, "song name");
    if (options.lanes < kMinLanes || options.lanes > kMaxLanes)
        fail("%s: %d lanes asked for; a chart has %d to %d", name.c_str(), options.lanes, kMinLanes,
             kMaxLanes);
    const Timing t = songTiming(song, name);

    CompiledSong out;
    out.onsetDelay = options.onsetDelay;
    out.melodyTrack = melodyTrackIndex(song, options.melody, name);
    const MidiTrack& track = song.tracks[out.melodyTrack];

    std::vector<Placed> notes;
    int first = -1;
    for (std::size_t i = 0; i < track.notes.size(); ++i) {
        const MidiNote& n = track.notes[i];
        if (options.melody.channel >= 0 && n.channel != options.melody.channel) continue;
        const int on = std::max(0, n.on - options.onsetDelay);
        if (first < 0 || on < first) first = on;
        notes.push_back(Placed{static_cast<int>(i), n.key, on, std::max(on, n.off), 0, 0, kTap});
    }
    const int leadInTarget = static_cast<int>(std::ceil(kLeadInSeconds * 1e6 / t.usPerQuarter * t.ppqn));
    const int leadInBars =
        first >= leadInTarget ? 0 : (leadInTarget - first + t.pulsesPerBar - 1) / t.pulsesPerBar;
    out.leadInPulses = leadInBars * t.pulsesPerBar;
    for (Placed& n : notes) {
        n.on += out.leadInPulses;
        n.off += out.leadInPulses;
    }
    for (const MidiTrack& tr : song.tracks)
        for (const MidiEvent& e : tr.events)
            out.endPulses = std::max(out.endPulses, placedPulses(e, out));

    std::vector<Group> groups = groupOnsets(std::move(notes), out.stats);
    for (const Group& g : groups)
        for (const Placed& n : g.notes)
            if (n.key > kHighestKey)
                fail("%s: the note at %s has key %d, above the piano's highest key %d (B9)", name.c_str(),
                     t.where(n.on, out.leadInPulses).c_str(), n.key, kHighestKey);

    leaveUnplayableToTheMusic(groups, t, out.stats);
    if (groups.empty()) fail("%s: no note of the melody can be played", name.c_str());
    const int grid = gridPulses(t, groups, out.leadInPulses, name);
    ChartHeader header;
    const double exactBpm = 60e6 / t.usPerQuarter * t.ppqn / t.pulsesPerBeat;
    header.bpm = static_cast<int>(std::lround(exactBpm));
    if (header.bpm < 1) fail("%s: the tempo %.3f beats a minute is slower than one", name.c_str(), exactBpm);
    header.meter = t.meter;
    header.beat = t.pulsesPerBar / grid;
    header.line = options.lanes;
    for (Group& g : groups)
        g.tick = g.on / grid;

    for (const Group& g : groups) {
        const float gameMs = gameEventMs(header, g.tick / header.beat, g.tick % header.beat);
        const double error = gameMs - t.ms(g.on);
        if (std::fabs(error) > kMaxTimingErrorMs)
            fail("%s: at a whole %d beats a minute (the file has %.4f) the note at %s would play %.2f ms off "
                 "the music; a record holds whole beats a minute only",
                 name.c_str(), header.bpm, exactBpm, t.where(g.on, out.leadInPulses).c_str(), error);
    }

    assignHolds(groups, t, grid, out.stats);
    assignChains(groups, t, out.stats);
    assignLanes(groups, t, options.lanes);

    Chart chart;
    chart.name = options.chartName.empty() ? defaultChartName(options.listName) : options.chartName;
    chart.music = options.musicFile.empty() ? defaultMusicFile(options.listName) : options.musicFile;
    requirePlainName(chart.name, "chart name");
    requirePlainName(chart.music, "music file name");
    for (const Group& g : groups) {
        std::vector<Placed> byLane = g.notes;
        std::sort(byLane.begin(), byLane.end(),
                  [](const Placed& a, const Placed& b) { return a.lane < b.lane; });
        for (const Placed& n : byLane) {
            chart.events.push_back(ChartEvent{g.tick / header.beat, g.tick % header.beat, n.lane,
                                              soundCodeForKey(n.key), n.length, n.type});
            out.chartedNotes.push_back(n.note);
        }
    }
    std::sort(out.chartedNotes.begin(), out.chartedNotes.end());
    header.nodeMaxCnt = static_cast<int>(chart.events.size());
    header.beatMaxCnt = chart.events.empty() ? 0 : chart.events.back().bar + 1;
    header.meterPerBeat = meterPerBeatFor(header.beat, gameMsPerTick(header.bpm, header.meter, header.beat));
    chart.header = header;

    out.stats.taps = static_cast<int>(chart.events.size()) - out.stats.longNotes - out.stats.dragNotes;
    if (!chart.events.empty()) {
        out.stats.firstMs = gameEventMs(header, chart.events.front().bar, chart.events.front().tick);
        out.stats.lastMs = gameEventMs(header, chart.events.back().bar, chart.events.back().tick);
    }
    out.record.listName = options.listName;
    out.record.charts.push_back(std::move(chart));
    return out;
}

} // namespace vkchart

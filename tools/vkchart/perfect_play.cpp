// The perfect player's model of a play. It runs the frames of the song in the scene's own order —
// input first (moves act at once, touch-begins wait in a queue), then the update (one queued touch is
// judged, notes spawn), then the actions (flights end, holds collect their pieces) — and plans each touch
// for the frame and the point at which the scene's own selection would pick the intended note.
//
// Index: pieces and where they are · what a touch picks · holds · the frame loop · the script.
#include "perfect_play.h"

#include "NeL/PlayRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>

namespace vkchart {
namespace {

using PlayRules::LaneLayout;
using PlayRules::SongTimeline;

constexpr double kInterval = 1.0 / 60.0;
constexpr int kFingers = 10;
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
// A finger this close (either way) to a holding finger drags that hold with it when it moves or lifts.
constexpr float kHoldFingerReach = 30;
// The end of the song waits this long after the last note has left before the result screen.
constexpr float kOverWaitSeconds = 4.0f;
constexpr int kQuitAfterResultFrames = 60;
// A drag note is caught by the chain's finger in the last frames of its flight.
constexpr int kChainCatchFrames = 6;
// A chain's first note is touched this many frames before it arrives, so a busy queue still judges it.
constexpr int kChainStartLead = 2;
// Tap fingers lift this many frames after they went down.
constexpr int kTapFrames = 2;
// A note no point reaches alone on its frame is tried this many frames later (two frames late still
// grades perfect at the fastest level).
constexpr int kLateTries = 2;

// ---- Pieces and where they are ----

struct Piece {
    int event = -1;
    bool segment = false, drag = false, holdHead = false;
    int remaining = 0; // a segment's remaining length; 2 for the last one
    int slot = -1;     // long-note slot, -1 for taps and drag notes
    int64_t spawn = 0, arrival = 0, removed = 0;
    float flightSeconds = 0, exitSeconds = 0;
    vk::Vec2 start, target, exit;
    bool exitGrows = false; // taps and drag notes grow as they leave; long-note pieces do not

    // What the plan does to it.
    int64_t hiddenFrom = kNever; // judged or collected: no longer seen from this frame on
    bool flagged = false;        // a drag note that is judged when it arrives
    bool meant = false;          // some touch is planned for it
};

struct Look {
    vk::Vec2 pos;
    float scale = 0;
};

vk::Vec2 lerp(vk::Vec2 a, vk::Vec2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

struct Hold {
    int finger = -1;
    int slot = -1;
    vk::Rect rect;
    vk::Vec2 fingerPos;
};

struct QueuedDown {
    int finger;
    vk::Vec2 point;
    int meantFor; // piece index
};

struct Chain {
    std::vector<int> notes; // piece indices, in chain order
    size_t next = 0;        // the first note not yet caught
    int finger = -1;
    int64_t downFrame = 0;
    int64_t lastMove = 0;
    bool started = false, done = false;
};

struct Finger {
    int64_t busyUntil = -1; // last frame of its current use
    vk::Vec2 pos;
    int64_t upAt = kNever; // planned lift
};

class Model {
public:
    Model(const PlayChart& chart, int level, vk::Size window)
        : window_(window), travel_(PlayRules::TravelSeconds(level)),
          timeline_(PlayRules::FrameClock{0, kInterval}, 0, travel_, chart.msPerTick),
          lanes_(PlayRules::MakeLaneLayout(chart.lanes, window)), heightScale_(window.height / 768.0f),
          touchScale_(PlayRules::TouchScale(window.width)) {
        build(chart);
    }

    PerfectPlan run();

private:
    void build(const PlayChart& chart);
    Look look(const Piece& p, int64_t frame) const;
    bool live(const Piece& p, int64_t frame) const {
        return frame > p.spawn && frame <= p.removed && frame < p.hiddenFrom;
    }
    bool candidate(const Piece& p, int64_t frame, vk::Vec2 t, Look& l) const;
    // The pieces that may be live on a frame, in array order.
    std::pair<size_t, size_t> liveRange(int64_t frame) const;
    int pickByDown(int64_t frame, vk::Vec2 t) const;
    int pickByMove(int64_t frame, vk::Vec2 t) const;
    bool movesAHold(vk::Vec2 t, int finger) const;
    // Points near a piece's sprite on a frame, the likeliest first, inside the window.
    std::vector<vk::Vec2> pointsAround(const Piece& p, int64_t frame) const;

    int freeFinger(int64_t frame) const;
    void planDowns(int64_t frame);
    void judgeQueued(int64_t frame);
    void startHold(Piece& head, int64_t frame, int finger, vk::Vec2 t);
    void collect(Piece& segment, int64_t frame);
    void moveChains(int64_t frame);
    void arrive(int64_t frame);
    void lift(int64_t frame);
    void emit(int64_t frame, PerfectTouch::Kind kind, int finger, vk::Vec2 t) {
        plan_.touches.push_back({frame, kind, finger, t});
    }
    void warn(const Piece& p, const std::string& what) {
        plan_.warnings.push_back("event " + std::to_string(p.event) + ": " + what);
    }

    vk::Size window_;
    float travel_;
    SongTimeline timeline_;
    LaneLayout lanes_;
    float heightScale_;
    int touchScale_;
    std::vector<Piece> pieces_; // in the scene's array order
    int64_t maxLife_ = 0;
    // Planned touch-begins by frame: (frame, piece) in frame order; notes tried again a frame later.
    std::vector<std::pair<int64_t, int>> downs_;
    size_t nextDown_ = 0;
    std::vector<std::pair<int, int>> retries_; // (piece, tries so far) for the next frame
    std::vector<Chain> chains_;
    std::vector<int> chainOf_;              // piece → chain index, -1
    std::vector<int64_t> lastPieceArrival_; // by long-note slot
    std::deque<QueuedDown> queue_;
    std::vector<Hold> holds_;
    Finger fingers_[kFingers];
    PerfectPlan plan_;
};

void Model::build(const PlayChart& chart) {
    struct Order {
        int64_t spawn;
        int phase; // growth runs before spawning within a frame
        int rank;  // slot for segments, event index for events
        Piece piece;
    };
    std::vector<Order> order;
    const float dt = static_cast<float>(kInterval);
    const int exitFrames = PlayRules::ActionFrames(travel_ * PlayRules::kExitShare, dt);
    const int count = static_cast<int>(chart.events.size());
    int slots = 0;
    for (int i = 0; i < count; ++i) {
        const ChartEvent& e = chart.events[static_cast<size_t>(i)];
        const float ms = PlayRules::EventMs(chart.msPerTick, chart.ticksPerBar, e.bar, e.tick);
        Piece p;
        p.event = i;
        p.drag = PlayRules::IsDragType(e.type) && !e.isLong();
        p.spawn = timeline_.SpawnFrame(ms);
        p.arrival = timeline_.ArrivalFrameOf(p.spawn);
        p.removed = p.arrival + exitFrames;
        p.flightSeconds = PlayRules::FlightSeconds(travel_, dt);
        p.exitSeconds = travel_ * PlayRules::kExitShare;
        p.start = lanes_.Start(e.lane);
        p.target = lanes_.Target(e.lane);
        p.exit = lanes_.ExitPoint(e.lane);
        p.exitGrows = !e.isLong();
        if (e.isLong()) {
            p.slot = slots++;
            p.holdHead = e.length > 2; // a note of two ticks is hit like a tap
            for (int k = 1; k <= PlayRules::BodySegments(e.length); ++k) {
                Piece s = p;
                s.segment = true;
                s.holdHead = false;
                s.remaining = e.length - k + 1;
                s.spawn = timeline_.SegmentSpawnFrame(p.spawn, k);
                s.arrival = timeline_.SegmentArrivalFrame(p.spawn, k);
                s.removed = s.arrival + exitFrames;
                s.flightSeconds = travel_;
                order.push_back({s.spawn, 0, p.slot, s});
            }
        }
        order.push_back({p.spawn, 1, i, p});
    }
    std::stable_sort(order.begin(), order.end(), [](const Order& a, const Order& b) {
        return a.spawn != b.spawn   ? a.spawn < b.spawn
               : a.phase != b.phase ? a.phase < b.phase
                                    : a.rank < b.rank;
    });
    lastPieceArrival_.assign(static_cast<size_t>(slots), 0);
    for (Order& o : order) {
        maxLife_ = std::max(maxLife_, o.piece.removed - o.piece.spawn);
        if (o.piece.slot >= 0) {
            int64_t& last = lastPieceArrival_[static_cast<size_t>(o.piece.slot)];
            last = std::max(last, o.piece.arrival);
        }
        pieces_.push_back(o.piece);
    }

    chainOf_.assign(pieces_.size(), -1);
    std::vector<int> pieceOfEvent(static_cast<size_t>(count), -1);
    for (size_t i = 0; i < pieces_.size(); ++i)
        if (!pieces_[i].segment) pieceOfEvent[static_cast<size_t>(pieces_[i].event)] = static_cast<int>(i);
    // Chains are runs of consecutive drag events of one family; an end type (or the next event leaving the
    // family) closes a run.
    for (int i = 0; i < count; ++i) {
        const int piece = pieceOfEvent[static_cast<size_t>(i)];
        const Piece& p = pieces_[static_cast<size_t>(piece)];
        const int type = chart.events[static_cast<size_t>(i)].type;
        if (!p.drag) {
            downs_.push_back({p.arrival, piece});
            continue;
        }
        const int family = type / 10;
        const bool continues = !chains_.empty() && !chains_.back().done &&
                               chart.events[static_cast<size_t>(i - 1)].type / 10 == family &&
                               pieces_[static_cast<size_t>(pieceOfEvent[static_cast<size_t>(i - 1)])].drag;
        if (!continues) {
            chains_.push_back({});
            downs_.push_back({std::max<int64_t>(1, p.arrival - kChainStartLead), piece});
        }
        chains_.back().notes.push_back(piece);
        chainOf_[static_cast<size_t>(piece)] = static_cast<int>(chains_.size() - 1);
        if (PlayRules::IsChainEnd(type)) chains_.back().done = true;
    }
    for (Chain& c : chains_)
        c.done = false;
    std::stable_sort(downs_.begin(), downs_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& d : downs_)
        pieces_[static_cast<size_t>(d.second)].meant = true;
    for (const Chain& c : chains_)
        for (int n : c.notes)
            pieces_[static_cast<size_t>(n)].meant = true;
}

Look Model::look(const Piece& p, int64_t frame) const {
    // What an input handler or the update of `frame` sees: the actions of the frames before it have run.
    const float dt = static_cast<float>(kInterval);
    const float startScale = PlayRules::StartScale() * heightScale_;
    const int64_t steps = frame - 1 - p.spawn;
    const int flightFrames = static_cast<int>(p.arrival - p.spawn);
    if (steps < flightFrames) {
        const float t = static_cast<float>(static_cast<double>(steps) * dt / p.flightSeconds);
        return {PlayRules::FlightPoint(p.start, p.target, t), PlayRules::FlightScale(startScale, t)};
    }
    const float endScale = PlayRules::FlightScale(startScale, 1);
    const int64_t exitSteps = frame - 1 - p.arrival;
    if (exitSteps <= 0) return {p.target, endScale};
    const float t = std::min(1.0f, static_cast<float>(static_cast<double>(exitSteps) * dt / p.exitSeconds));
    const float grow = p.exitGrows ? heightScale_ * 1.5f : 1.0f;
    return {lerp(p.target, p.exit, t), endScale * (1 + (grow - 1) * t)};
}

// ---- What a touch picks ----

bool Model::candidate(const Piece& p, int64_t frame, vk::Vec2 t, Look& l) const {
    if (!live(p, frame) || t.y > PlayRules::kTouchReach * p.target.y) return false;
    l = look(p, frame);
    return PlayRules::TouchBox(l.pos, l.scale, touchScale_).contains(t) && l.pos.y > 0;
}

std::pair<size_t, size_t> Model::liveRange(int64_t frame) const {
    const auto first = std::lower_bound(pieces_.begin(), pieces_.end(), frame - maxLife_ - 1,
                                        [](const Piece& p, int64_t f) { return p.spawn < f; });
    const auto last =
        std::lower_bound(first, pieces_.end(), frame, [](const Piece& p, int64_t f) { return p.spawn < f; });
    return {static_cast<size_t>(first - pieces_.begin()), static_cast<size_t>(last - pieces_.begin())};
}

int Model::pickByDown(int64_t frame, vk::Vec2 t) const {
    // The lowest notes under the touch, then the nearest of them across; pieces of long notes only
    // lower the bar.
    const auto [from, to] = liveRange(frame);
    float minY = 1000;
    std::vector<std::pair<int, float>> low;
    for (size_t i = from; i < to; ++i) {
        Look l;
        if (!candidate(pieces_[i], frame, t, l) || l.pos.y > minY) continue;
        minY = l.pos.y;
        if (!pieces_[i].segment) low.push_back({static_cast<int>(i), l.pos.x});
    }
    float minDx = 1000;
    int chosen = -1;
    for (const auto& [i, x] : low) {
        if (std::fabs(x - t.x) < minDx) {
            minDx = std::fabs(x - t.x);
            chosen = i;
        }
    }
    return chosen;
}

int Model::pickByMove(int64_t frame, vk::Vec2 t) const {
    const auto [from, to] = liveRange(frame);
    float best = 1000;
    int chosen = -1;
    for (size_t i = from; i < to; ++i) {
        Look l;
        if (!candidate(pieces_[i], frame, t, l)) continue;
        if (std::fabs(l.pos.y - t.y) < best) {
            best = std::fabs(l.pos.y - t.y);
            chosen = static_cast<int>(i);
        }
    }
    return chosen;
}

std::vector<vk::Vec2> Model::pointsAround(const Piece& p, int64_t frame) const {
    const Look l = look(p, frame);
    const float side = 100 * l.scale * static_cast<float>(touchScale_);
    std::vector<vk::Vec2> points = {l.pos, p.target};
    for (float fy : {0.0f, -0.2f, 0.2f, -0.4f, 0.4f, 0.48f})
        for (float fx : {0.0f, 0.15f, -0.15f, 0.3f, -0.3f, 0.45f, -0.45f})
            points.push_back({l.pos.x + fx * side, l.pos.y + fy * side});
    std::vector<vk::Vec2> inside;
    for (vk::Vec2 q : points)
        if (q.x >= 0 && q.x < window_.width && q.y > 0 && q.y <= window_.height) inside.push_back(q);
    return inside;
}

// ---- Holds ----

bool Model::movesAHold(vk::Vec2 t, int finger) const {
    for (const Hold& h : holds_)
        if (h.finger != finger && std::fabs(h.fingerPos.x - t.x) <= kHoldFingerReach &&
            std::fabs(h.fingerPos.y - t.y) <= kHoldFingerReach)
            return true;
    return false;
}

void Model::startHold(Piece& head, int64_t frame, int finger, vk::Vec2 t) {
    const Look l = look(head, frame);
    Hold h{finger, head.slot, PlayRules::TouchBox(l.pos, l.scale, touchScale_), t};
    if (!h.rect.contains(head.target)) warn(head, "the hold's box misses its lane on the line");
    holds_.push_back(h);
    // Pieces of the note already at or below the line are collected at once.
    const auto [from, to] = liveRange(frame);
    for (size_t i = from; i < to; ++i) {
        Piece& s = pieces_[i];
        if (s.segment && s.slot == head.slot && live(s, frame) &&
            look(s, frame).pos.y < s.target.y + window_.height / 50)
            collect(s, frame + 1);
    }
}

void Model::collect(Piece& segment, int64_t hiddenFrom) {
    segment.hiddenFrom = hiddenFrom;
    if (segment.remaining > 2) return;
    holds_.erase(
        std::remove_if(holds_.begin(), holds_.end(), [&](const Hold& h) { return h.slot == segment.slot; }),
        holds_.end());
}

// ---- The frame loop ----

int Model::freeFinger(int64_t frame) const {
    for (int f = 0; f < kFingers; ++f)
        if (fingers_[f].busyUntil < frame) return f;
    return -1;
}

void Model::planDowns(int64_t frame) {
    std::vector<std::pair<int, int>> due;
    due.swap(retries_);
    while (nextDown_ < downs_.size() && downs_[nextDown_].first <= frame)
        due.push_back({downs_[nextDown_++].second, 0});
    for (const auto& [meant, tries] : due) {
        Piece& p = pieces_[static_cast<size_t>(meant)];
        const int finger = freeFinger(frame);
        if (finger < 0) {
            warn(p, "no free finger");
            continue;
        }
        // Judged once the touches queued before it have had their frames.
        const int64_t judged = frame + static_cast<int64_t>(queue_.size());
        vk::Vec2 point = look(p, judged).pos;
        bool found = false;
        for (vk::Vec2 q : pointsAround(p, judged)) {
            if (pickByDown(judged, q) == meant) {
                point = q;
                found = true;
                break;
            }
        }
        const int chain = chainOf_[static_cast<size_t>(meant)];
        if (!found && chain >= 0) {
            // A chain's finger must still go down; where it picks nothing, the chain's moves catch it.
            for (vk::Vec2 q : pointsAround(p, judged)) {
                if (pickByDown(judged, q) < 0) {
                    point = q;
                    found = true;
                    break;
                }
            }
        }
        if (!found && chain < 0 && tries < kLateTries) {
            retries_.push_back({meant, tries + 1});
            continue;
        }
        if (!found) warn(p, "no touch point picks it alone");
        // Judged (and hidden) on its frame, so the touches queued behind it look past it.
        if (found && !p.drag && pickByDown(judged, point) == meant) p.hiddenFrom = judged + 1;
        Finger& f = fingers_[finger];
        f.pos = point;
        emit(frame, PerfectTouch::Kind::Down, finger, point);
        queue_.push_back({finger, point, meant});
        if (chain >= 0) {
            Chain& c = chains_[static_cast<size_t>(chain)];
            c.finger = finger;
            c.downFrame = c.lastMove = frame;
            c.started = true;
            f.busyUntil = kNever - 1; // until the chain's last note
            f.upAt = kNever;
        } else if (p.holdHead) {
            // Held until its last piece has reached the line.
            f.upAt = std::max(p.arrival, lastPieceArrival_[static_cast<size_t>(p.slot)]) + 1;
            f.busyUntil = f.upAt;
        } else {
            f.upAt = frame + kTapFrames;
            f.busyUntil = f.upAt;
        }
    }
}

void Model::judgeQueued(int64_t frame) {
    if (queue_.empty()) return;
    const QueuedDown d = queue_.front();
    queue_.pop_front();
    const int picked = pickByDown(frame, d.point);
    Piece& meant = pieces_[static_cast<size_t>(d.meantFor)];
    if (picked < 0) {
        // A chain's finger put down where it picks nothing; anything else lost its note.
        if (!meant.drag) meant.hiddenFrom = kNever;
        return;
    }
    Piece& p = pieces_[static_cast<size_t>(picked)];
    if (picked != d.meantFor) {
        warn(meant, "its touch picks event " + std::to_string(p.event) + " instead");
        if (!meant.drag) meant.hiddenFrom = kNever;
    }
    if (p.drag) {
        p.flagged = true;
        const int chain = chainOf_[static_cast<size_t>(picked)];
        if (chain >= 0) {
            Chain& c = chains_[static_cast<size_t>(chain)];
            while (c.next < c.notes.size() && pieces_[static_cast<size_t>(c.notes[c.next])].flagged)
                ++c.next;
        }
        return;
    }
    p.hiddenFrom = frame + 1;
    if (p.holdHead) startHold(p, frame, d.finger, d.point);
}

void Model::moveChains(int64_t frame) {
    for (Chain& c : chains_) {
        if (!c.started || c.done) continue;
        while (c.next < c.notes.size() && pieces_[static_cast<size_t>(c.notes[c.next])].flagged)
            ++c.next;
        if (c.next >= c.notes.size()) continue;
        const int meant = c.notes[c.next];
        Piece& p = pieces_[static_cast<size_t>(meant)];
        if (frame <= c.lastMove || frame < p.arrival - kChainCatchFrames || frame > p.arrival) continue;
        for (vk::Vec2 q : pointsAround(p, frame)) {
            if (pickByMove(frame, q) == meant && !movesAHold(q, c.finger)) {
                emit(frame, PerfectTouch::Kind::Move, c.finger, q);
                fingers_[c.finger].pos = q;
                c.lastMove = frame;
                p.flagged = true;
                ++c.next;
                break;
            }
        }
        if (!p.flagged && frame == p.arrival) {
            warn(p, "the chain's finger cannot catch it");
            ++c.next;
        }
    }
}

void Model::arrive(int64_t frame) {
    const auto [from, to] = liveRange(frame);
    for (size_t i = from; i < to; ++i) {
        Piece& p = pieces_[i];
        if (p.arrival == frame && live(p, frame)) {
            if (p.drag && p.flagged) p.hiddenFrom = frame + 1;
            if (p.segment) {
                for (const Hold& h : holds_) {
                    if (h.slot == p.slot && h.rect.contains(p.target)) {
                        collect(p, frame + 1);
                        break;
                    }
                }
            }
        }
        // A tap, drag note or long head that leaves the screen unhit is a miss; a long note's last
        // pieces grade by whether its head was held.
        if (p.removed == frame && live(p, frame) && !p.segment)
            warn(p, p.meant ? "left the screen unhit" : "no touch was planned for it");
    }
    for (Chain& c : chains_) {
        if (!c.started || c.done || c.next < c.notes.size()) continue;
        const Piece& last = pieces_[static_cast<size_t>(c.notes.back())];
        if (frame < last.arrival) continue;
        c.done = true;
        Finger& f = fingers_[c.finger];
        f.upAt = std::max(frame, c.lastMove) + 1;
        f.busyUntil = f.upAt;
    }
}

void Model::lift(int64_t frame) {
    for (int i = 0; i < kFingers; ++i) {
        Finger& f = fingers_[i];
        if (f.upAt != frame) continue;
        // A lift near another finger's hold would end that hold: this finger stays down a frame longer.
        bool releasesOther = false;
        for (const Hold& h : holds_)
            if (h.finger != i && h.rect.contains(f.pos) &&
                std::fabs(h.fingerPos.x - f.pos.x) <= kHoldFingerReach &&
                std::fabs(h.fingerPos.y - f.pos.y) <= kHoldFingerReach)
                releasesOther = true;
        if (releasesOther) {
            f.upAt = f.busyUntil = frame + 1;
            continue;
        }
        emit(frame, PerfectTouch::Kind::Up, i, f.pos);
        holds_.erase(
            std::remove_if(holds_.begin(), holds_.end(), [&](const Hold& h) { return h.finger == i; }),
            holds_.end());
        f.upAt = kNever;
    }
}

PerfectPlan Model::run() {
    int64_t lastFrame = 0;
    for (const Piece& p : pieces_)
        lastFrame = std::max(lastFrame, p.removed);
    for (int64_t frame = 1;
         frame <= lastFrame + 2 || nextDown_ < downs_.size() || !retries_.empty() || !queue_.empty();
         ++frame) {
        // Input: touch-begins queue, moves act at once, lifts.
        planDowns(frame);
        moveChains(frame);
        lift(frame);
        // Update: one queued touch is judged.
        judgeQueued(frame);
        // Actions: flights end, holds collect.
        arrive(frame);
        if (frame > lastFrame + 600) break; // a stuck plan ends; its warnings say why
    }
    for (int i = 0; i < kFingers; ++i)
        if (fingers_[i].upAt != kNever) emit(fingers_[i].upAt, PerfectTouch::Kind::Up, i, fingers_[i].pos);
    std::stable_sort(plan_.touches.begin(), plan_.touches.end(),
                     [](const PerfectTouch& a, const PerfectTouch& b) { return a.frame < b.frame; });

    // The end of the song is the exit of the note spawned last.
    int64_t lastEventExit = 0;
    int lastEvent = -1;
    for (const Piece& p : pieces_)
        if (!p.segment && p.event > lastEvent) lastEvent = p.event, lastEventExit = p.removed;
    plan_.lastExitFrame = lastEventExit;
    plan_.resultFrame =
        lastEventExit + PlayRules::ActionFrames(kOverWaitSeconds, static_cast<float>(kInterval));
    return plan_;
}

} // namespace

PerfectPlan planPerfectPlay(const PlayChart& chart, int level, vk::Size window) {
    return Model(chart, level, window).run();
}

// ---- The script ----

std::string perfectScript(const PerfectPlan& plan, vk::Size window, const std::string& title) {
    std::string out = std::string(PlayRules::kSongTimesHeader) + "\n# " + title + "\n";
    char line[96];
    auto at = [](int64_t frame) { return (static_cast<double>(frame) - 0.5) * kInterval; };
    for (const PerfectTouch& t : plan.touches) {
        const char* kind = t.kind == PerfectTouch::Kind::Down   ? "down"
                           : t.kind == PerfectTouch::Kind::Move ? "move"
                                                                : "up";
        std::snprintf(line, sizeof line, "%.4f %s %d %.2f %.2f\n", at(t.frame), kind, t.finger,
                      static_cast<double>(t.gl.x), static_cast<double>(window.height - t.gl.y));
        out += line;
    }
    std::snprintf(line, sizeof line, "# the result screen from %.4f\n%.4f quit\n",
                  at(plan.resultFrame) + 0.5 * kInterval, at(plan.resultFrame + kQuitAfterResultFrames));
    return out + line;
}

} // namespace vkchart

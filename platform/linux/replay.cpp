// Replay files (a strict reader and its writer), the recorder every run carries, and the player of
// --replay. Index: reading · writing · recording · playing back.
#include "platform/linux/replay.h"

#include "platform/linux/desktop_settings.h"
#include "engine/backend/common/script_values.h"
#include "engine/core/director.h"
#include "engine/base/files.h"
#include "engine/base/log.h"

#include "NeL/PlayRules.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>

namespace vk {
namespace {

using Kind = InputEvent::Kind;

// Coordinates of a touch: far outside any window still reads, a value beyond this is no coordinate.
constexpr float kMaxCoordinate = 1.0e6f;

// ---- reading ----

template <class T> bool whole(std::string_view text, T& value, T least, T most) {
    // The number is read into a local, so a caller's value keeps what it held whenever the text is
    // refused.
    T v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text has to be the number: from_chars stops at the first character it can't use,
    // so "12x" parses as 12 but leaves end short of the text's end and is refused. A number too
    // large for T comes back as an error in ec, and both bounds are inclusive.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < least || v > most)
        return false;
    value = v;
    return true;
}

bool coordinate(std::string_view text, float& value) {
    float v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars accepts "inf" and "nan" for a float. NaN would slip through the size comparison,
    // which is false for it, so isfinite has to be asked first.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) ||
        std::fabs(v) > kMaxCoordinate)
        return false;
    value = v;
    return true;
}

// Used both for reading a file and for deciding whether a play is recorded. The name becomes one
// word of a replay line and part of a file name, so spaces, dots and slashes are refused, as is an
// empty name.
bool songName(std::string_view text) {
    if (text.empty() || text.size() > kMaxReplaySongName) return false;
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

// Parallel to kTouchEvents: the same index gives the word and its kind. eventLine also finds the
// word by the kind's distance from TouchDown, so the order here must follow that of the enum.
constexpr const char* kTouchKinds[] = {"down", "move", "up", "cancel"};
constexpr Kind kTouchEvents[] = {Kind::TouchDown, Kind::TouchMove, Kind::TouchUp, Kind::TouchCancel};

// The lines of a file, one at a time, with their numbers.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}
    // The next line that is not blank; false at the end.
    bool next(std::vector<std::string_view>& w) {
        // The position may equal the size once: text ending in a line break then yields one last
        // empty line, which is counted and skipped. For "a\n" the second call therefore returns
        // false with number() at 2.
        while (pos_ <= text_.size()) {
            const size_t end = std::min(text_.find('\n', pos_), text_.size());
            const std::string_view line = text_.substr(pos_, end - pos_);
            pos_ = end + 1;
            // Blank lines count too, so the number in a message matches what an editor shows.
            ++number_;
            w = splitWords(line);
            if (!w.empty()) return true;
        }
        return false;
    }
    int number() const { return number_; }

private:
    std::string_view text_;
    size_t pos_ = 0;
    int number_ = 0;
};

// The caller has already matched w[0] as "e"; the number of words then picks the form: "e back"
// has 2, "e key down 30" has 4, "e touch move 0 12.5 80" has 6. On false, e may be partly filled
// and must be dropped.
bool parseEvent(const std::vector<std::string_view>& w, InputEvent& e) {
    if (w.size() == 2 && (w[1] == "back" || w[1] == "suspend" || w[1] == "resume")) {
        e.kind = w[1] == "back" ? Kind::Back : w[1] == "suspend" ? Kind::Suspend : Kind::Resume;
        return true;
    }
    if (w.size() == 4 && w[1] == "key" && (w[2] == "down" || w[2] == "up")) {
        e.kind = w[2] == "down" ? Kind::KeyDown : Kind::KeyUp;
        return whole<int32_t>(w[3], e.key, 1, INT32_MAX);
    }
    if (w.size() == 6 && w[1] == "touch") {
        for (size_t k = 0; k < std::size(kTouchKinds); ++k) {
            if (w[2] != kTouchKinds[k]) continue;
            e.kind = kTouchEvents[k];
            return whole<int>(w[3], e.touchId, 0, kMaxTouches - 1) && coordinate(w[4], e.window.x) &&
                   coordinate(w[5], e.window.y);
        }
    }
    return false;
}

// w includes the tag word, so a count of 4 needs 5 words. A count of 0 means a list of free
// length, from one code up to kMaxKeyLanes. The keys are replaced only when every code was good.
bool parseKeys(const std::vector<std::string_view>& w, size_t count, std::vector<KeyCode>& keys) {
    if (w.size() < 2 || (count != 0 && w.size() != count + 1) || w.size() > kMaxKeyLanes + 1) return false;
    std::vector<KeyCode> out;
    for (size_t i = 1; i < w.size(); ++i) {
        KeyCode k = 0;
        if (!whole<int32_t>(w[i], k, 1, INT32_MAX)) return false;
        out.push_back(k);
    }
    keys = std::move(out);
    return true;
}

bool parseResult(const std::vector<std::string_view>& w, PlayResult& r) {
    static constexpr const char* kNames[] = {"score", "perfect", "great", "good", "bad", "miss", "combo"};
    // 17 words: the tag, seven pairs of name and number, and the rank pair. Pair i has its name at
    // 1 + 2i and its number at 2 + 2i, so combo (i = 6) sits at 13 and 14, and the rank at 15 and
    // 16.
    if (w.size() != 1 + 2 * (std::size(kNames) + 1) || w[0] != "result") return false;
    int* fields[] = {&r.score, &r.perfect, &r.great, &r.good, &r.bad, &r.miss, &r.maxCombo};
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (w[1 + 2 * i] != kNames[i] || !whole<int>(w[2 + 2 * i], *fields[i], 0, INT32_MAX)) return false;
    const std::string_view rank = w[w.size() - 1];
    if (w[w.size() - 2] != "rank" || rank.size() != 1 || !std::isupper(static_cast<unsigned char>(rank[0])))
        return false;
    r.rank = std::string(rank);
    return true;
}

// ---- writing ----

std::string number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", double(v)); // enough digits to read back the same float
    return buffer;
}

std::string keyCodes(const std::vector<KeyCode>& keys) {
    std::string out;
    for (KeyCode k : keys)
        out += " " + std::to_string(k);
    return out;
}

// The inverse of parseEvent, so a change to the form of a line has to be made in both. The text
// carries no line break; formatReplay adds it.
std::string eventLine(const InputEvent& e) {
    switch (e.kind) {
    case Kind::TouchDown:
    case Kind::TouchMove:
    case Kind::TouchUp:
    case Kind::TouchCancel: {
        const size_t k = size_t(e.kind) - size_t(Kind::TouchDown);
        return std::string("e touch ") + kTouchKinds[k] + " " + std::to_string(e.touchId) + " " +
               number(e.window.x) + " " + number(e.window.y);
    }
    case Kind::KeyDown:
    case Kind::KeyUp:
        return std::string("e key ") + (e.kind == Kind::KeyDown ? "down " : "up ") + std::to_string(e.key);
    case Kind::Back:
        return "e back";
    case Kind::Suspend:
        return "e suspend";
    case Kind::Resume:
        return "e resume";
    default:
        return {};
    }
}

// Closing the window is no part of a play and has no line form. The recorder and the writer both
// ask this, so a Quit neither counts towards a frame's event limit nor leaves a blank line in the
// file.
bool recordable(const InputEvent& e) {
    return e.kind != Kind::Quit;
}

} // namespace

// Reads the lines in one fixed order, the one formatReplay writes. Everything is gathered in a
// local replay and moved to out after the last check, so on false out is untouched and error says
// what was wrong.
bool parseReplay(std::string_view text, Replay& out, std::string& error) {
    if (text.size() > kMaxReplayBytes) {
        error = "larger than " + std::to_string(kMaxReplayBytes >> 20) + " MiB, not a replay";
        return false;
    }
    Lines lines(text);
    std::vector<std::string_view> w;
    // Returns false so that a check can report and leave in one statement; the number is that of
    // the line read last.
    const auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lines.number()) + ": " + what;
        return false;
    };
    // The count leaves out the name itself: expect("window", 2) wants three words. After true, the
    // values are w[1] onwards, until the next line is read.
    const auto expect = [&](const char* name, size_t count) {
        if (!lines.next(w)) return fail(std::string("the file ends before '") + name + "'");
        if (w[0] != name || w.size() != count + 1)
            return fail(std::string("expected '") + name + "' and " + std::to_string(count) + " value" +
                        (count == 1 ? "" : "s") + ", found '" + forLog(w[0]) + "'");
        return true;
    };
    Replay r;
    if (!lines.next(w) || w.size() != 2 || w[0] != "vinylkeys-replay")
        return fail("not a replay of vinylkeys");
    int version = 0;
    // Only the exact version is read; an older file is refused as well as a newer one.
    if (!whole<int>(w[1], version, 1, INT32_MAX) || version != kReplayVersion)
        return fail("version '" + forLog(w[1]) + "', this program reads version " +
                    std::to_string(kReplayVersion));
    if (!expect("song", 1)) return false;
    if (!songName(w[1])) return fail("bad song name '" + forLog(w[1]) + "'");
    r.song = std::string(w[1]);
    if (!expect("level", 1)) return false;
    if (!whole<int>(w[1], r.level, PlayRules::kLowestShownLevel, PlayRules::kHighestShownLevel))
        return fail("bad level '" + forLog(w[1]) + "' (1, 2 or 3)");
    if (!expect("window", 2)) return false;
    if (!whole<int>(w[1], r.width, 1, kMaxWindowSideSetting) ||
        !whole<int>(w[2], r.height, 1, kMaxWindowSideSetting))
        return fail("bad window size");
    if (!expect("offset", 1)) return false;
    if (!whole<int>(w[1], r.offsetMs, -kMaxOffsetMs, kMaxOffsetMs)) return fail("bad offset");
    for (int lanes = kMinKeyLanes; lanes <= kMaxKeyLanes; ++lanes) {
        const std::string name = "keys" + std::to_string(lanes);
        if (!expect(name.c_str(), size_t(lanes))) return false;
        if (!parseKeys(w, size_t(lanes), r.keys.lanes[size_t(lanes - kMinKeyLanes)]))
            return fail("bad key codes for " + name);
    }
    if (!lines.next(w) || w[0] != "fever" || !parseKeys(w, 0, r.keys.fever))
        return fail("expected 'fever' and key codes");
    if (!expect("start", 1)) return false;
    // A quarter of the range for the start and for each frame time keeps their sum, which the
    // player forms on every frame, within half of the range, so it can't overflow.
    if (!whole<int64_t>(w[1], r.startMicros, 0, INT64_MAX / 4)) return fail("bad start");
    if (!expect("frames", 1)) return false;
    size_t frames = 0;
    if (!whole<size_t>(w[1], frames, 1, kMaxReplayFrames))
        return fail("bad frame count (1 to " + std::to_string(kMaxReplayFrames) + ")");
    // The count was checked against kMaxReplayFrames first, so a wrong number in the file can't
    // ask for unbounded memory here.
    r.frames.reserve(frames);
    while (true) {
        if (!lines.next(w)) return fail("the file ends before 'result'");
        if (w[0] == "f") {
            if (r.frames.size() == frames) return fail("more frames than 'frames' says");
            ReplayFrame f;
            // Times count from the start of the play and may repeat but never go back: after
            // 16000, another 16000 is good and 15999 is not.
            const int64_t least = r.frames.empty() ? 0 : r.frames.back().micros;
            if (w.size() != 2 || !whole<int64_t>(w[1], f.micros, least, INT64_MAX / 4) ||
                (r.frames.empty() && f.micros != 0))
                return fail("bad frame time (the first is 0, each at least the one before)");
            r.frames.push_back(std::move(f));
        } else if (w[0] == "e") {
            if (r.frames.empty()) return fail("an event before the first frame");
            if (r.frames.back().events.size() == kMaxReplayEventsPerFrame)
                return fail("more than " + std::to_string(kMaxReplayEventsPerFrame) + " events in one frame");
            InputEvent e;
            if (!parseEvent(w, e)) return fail("bad event");
            r.frames.back().events.push_back(e);
        } else if (w[0] == "result") {
            // With the check for too many frames above, this makes the count exact. As it is at
            // least 1, a replay that parses has a frame 0, which the player uses without asking.
            if (r.frames.size() != frames) return fail("fewer frames than 'frames' says");
            if (!parseResult(w, r.result)) return fail("bad result");
            break;
        } else {
            return fail("unexpected '" + forLog(w[0]) + "'");
        }
    }
    if (!lines.next(w) || w.size() != 1 || w[0] != "end") return fail("expected 'end'");
    // Blank lines after 'end' are fine, because next skips them.
    if (lines.next(w)) return fail("more after 'end'");
    out = std::move(r);
    return true;
}

std::string formatReplay(const Replay& r) {
    std::string out = "vinylkeys-replay " + std::to_string(kReplayVersion) + "\n";
    out += "song " + r.song + "\nlevel " + std::to_string(r.level) + "\n";
    out += "window " + std::to_string(r.width) + " " + std::to_string(r.height) + "\n";
    out += "offset " + std::to_string(r.offsetMs) + "\n";
    for (int lanes = kMinKeyLanes; lanes <= kMaxKeyLanes; ++lanes)
        out += "keys" + std::to_string(lanes) + keyCodes(r.keys.lanesFor(lanes)) + "\n";
    out += "fever" + keyCodes(r.keys.fever) + "\n";
    out += "start " + std::to_string(r.startMicros) + "\n";
    out += "frames " + std::to_string(r.frames.size()) + "\n";
    for (const ReplayFrame& f : r.frames) {
        out += "f " + std::to_string(f.micros) + "\n";
        for (const InputEvent& e : f.events)
            if (recordable(e)) out += eventLine(e) + "\n";
    }
    const PlayResult& s = r.result;
    // The reader insists on a rank of exactly one capital letter, so an empty one is written as F
    // to keep the file readable.
    out += "result score " + std::to_string(s.score) + " perfect " + std::to_string(s.perfect) + " great " +
           std::to_string(s.great) + " good " + std::to_string(s.good) + " bad " + std::to_string(s.bad) +
           " miss " + std::to_string(s.miss) + " combo " + std::to_string(s.maxCombo) + " rank " +
           (s.rank.empty() ? std::string("F") : s.rank) + "\n";
    out += "end\n";
    return out;
}

std::string describeResult(const PlayResult& r) {
    return "score " + std::to_string(r.score) + ", " + std::to_string(r.perfect) + " perfect, " +
           std::to_string(r.great) + " great, " + std::to_string(r.good) + " good, " + std::to_string(r.bad) +
           " bad, " + std::to_string(r.miss) + " miss, combo " + std::to_string(r.maxCombo) + ", rank " +
           (r.rank.empty() ? "?" : r.rank);
}

std::string writeReplayFile(const std::string& dir, const Replay& replay) {
    std::error_code ec;
    // With the error code this call doesn't throw, and a folder that already exists is no error.
    // The write below decides whether the replay was saved.
    std::filesystem::create_directories(dir, ec);
    // Named by the song, its level and the moment (UTC) the play began; a second one that second gets -2,
    // and so on.
    const std::time_t seconds = std::time_t(replay.startMicros / 1'000'000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    // A play of level 2 that began at 90,500,000 microseconds is cut to 90 seconds and gets a name
    // ending in "-2-19700101-000130".
    const std::string base = dir + "/" + replay.song + "-" + std::to_string(replay.level) + "-" + stamp;
    const std::string path = Files::writeNew(
        [&](int n) { return base + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".txt"; },
        kMaxReplaysOfOneName, formatReplay(replay));
    if (!path.empty()) log("replay: %s", path.c_str());
    return path;
}

// ---- recording ----

ReplayRecorder::ReplayRecorder(std::string dir) : dir_(std::move(dir)) {}

// Adds one frame to the play being recorded and changes neither argument. Outside a play it does
// nothing.
void ReplayRecorder::frame(int64_t& micros, std::vector<InputEvent>& events) {
    if (!recording_) return;
    if (replay_.frames.size() == kMaxReplayFrames) {
        if (!fullLogged_)
            log("replay: the play is longer than %zu frames; it is not recorded", kMaxReplayFrames);
        fullLogged_ = true;
        // Giving up drops the whole play, since playEnded writes nothing once recording has
        // stopped. The limit is the one parseReplay enforces, so a longer file couldn't be read
        // back.
        recording_ = false;
        return;
    }
    // Stored relative to the start, which the player adds again: a start of 1,000,000 and a frame
    // at 1,016,667 is kept as 16,667.
    replay_.frames.push_back({micros - replay_.startMicros, {}});
    std::vector<InputEvent>& recorded = replay_.frames.back().events;
    for (const InputEvent& e : events) {
        if (!recordable(e)) continue;
        if (recorded.size() == kMaxReplayEventsPerFrame) {
            log("replay: more than %zu events in one frame; the play is not recorded",
                kMaxReplayEventsPerFrame);
            recording_ = false;
            return;
        }
        recorded.push_back(e);
    }
}

void ReplayRecorder::playBegan(const PlayInfo& info) {
    // Decided afresh for each play, so a retry in the middle of a recording throws away the
    // unfinished one.
    recording_ = !info.autoPlay && songName(info.song);
    if (!recording_) return;
    replay_ = Replay();
    replay_.song = info.song;
    replay_.level = info.level;
    const Size w = Director::shared().winSize();
    replay_.width = int(w.width), replay_.height = int(w.height);
    replay_.offsetMs = info.audioOffsetMs;
    replay_.keys = keyBindings();
    replay_.startMicros = Director::shared().nowMicros();
    // The frame that asked for the play: its input came before the play and is not the play's.
    replay_.frames.push_back({0, {}});
}

void ReplayRecorder::playEnded(const PlayResult& result) {
    if (!recording_) return;
    // Cleared before writing, so a second end without a new beginning can't write the play twice.
    recording_ = false;
    replay_.result = result;
    if (std::string path = writeReplayFile(dir_, replay_); !path.empty()) written_.push_back(path);
}

// ---- playing back ----

ReplayPlayer::ReplayPlayer(Replay replay, bool realTime) : replay_(std::move(replay)), realTime_(realTime) {}

double ReplayPlayer::pace(double intervalSeconds) {
    return paced() ? 0 : intervalSeconds; // 0: the window's own upkeep (sound), without its pacing
}

// Until the matching play begins, this only removes input and leaves the time alone. From then on
// each call moves one recorded frame ahead and replaces both time and input; once there is a
// verdict it asks the application to quit.
void ReplayPlayer::frame(int64_t& micros, std::vector<InputEvent>& events) {
    // The player's own input plays no part, but closing the window still ends the run.
    std::erase_if(events, [](const InputEvent& e) { return e.kind != Kind::Quit; });
    if (playing_) {
        if (frame_ + 1 >= replay_.frames.size()) {
            // The recording has no more frames and no result came: the play went another way.
            if (verdict_ == Verdict::Pending) verdict_ = Verdict::Incomplete;
        } else {
            ++frame_;
            // A window waits for the recorded frame's time to come (pace asked the backend for no wait).
            const int64_t wait = realStart_ + replay_.frames[frame_].micros - micros;
            // micros still holds the time passed in. With a real start of 5,000,000, a recorded
            // 40,000 and a present time of 5,025,000, it sleeps 15,000. A late frame doesn't wait,
            // and one call sleeps at most a second.
            if (realTime_ && wait > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(std::min<int64_t>(wait, 1'000'000)));
        }
        // The application sees the recorded clock, however fast the frames really run. When the
        // frames have run out, the time stays at the last one.
        micros = replay_.startMicros + replay_.frames[frame_].micros;
    }
    // The verdict is asked again because it may have been set just above; without that, the last
    // frame's events would be delivered a second time.
    if (playing_ && verdict_ == Verdict::Pending)
        events.insert(events.end(), replay_.frames[frame_].events.begin(),
                      replay_.frames[frame_].events.end());
    // Sent a single time, on the first frame after the verdict, whether that came from a result, a
    // wrong song or running out of frames.
    if (verdict_ != Verdict::Pending && !quitSent_) {
        events.push_back({Kind::Quit, 0, {}});
        quitSent_ = true;
    }
}

void ReplayPlayer::playBegan(const PlayInfo& info) {
    if (playing_ || verdict_ != Verdict::Pending) return; // a later play (a retry) is not the replay's
    if (info.song != replay_.song || info.level != replay_.level) {
        log("replay: the play began with %s at level %d, not %s at level %d", info.song.c_str(), info.level,
            replay_.song.c_str(), replay_.level);
        verdict_ = Verdict::Incomplete;
        return;
    }
    const Backend* backend = Director::shared().backend();
    // Taken from the backend and not from the Director, whose time is about to be replaced by the
    // recorded one; the waits in frame() are measured from here.
    realStart_ = backend ? backend->nowMicros() : 0;
    playing_ = true;
    frame_ = 0;
    // Frame 0 is the one already under way, so its time is set directly, and the next call of
    // frame() goes on to index 1. Without this the play would begin on this run's clock and then
    // jump to the recorded one.
    Director::shared().retime(replay_.startMicros + replay_.frames[frame_].micros);
}

void ReplayPlayer::playEnded(const PlayResult& result) {
    // Ignores an end before the replay's own play has begun, and keeps the first verdict.
    if (!playing_ || verdict_ != Verdict::Pending) return;
    replayed_ = result;
    verdict_ = result == replay_.result ? Verdict::Match : Verdict::Differs;
}

} // namespace vk

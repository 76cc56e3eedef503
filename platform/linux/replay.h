// Replays: every manual play is written to replays/ in the data folder, and `vinylkeys --replay FILE`
// plays one again, driving the clock with the recorded frame times and delivering the recorded input on
// the frames it came in, then checks that the play reaches the recorded result.
//
// The file is text, one item a line:
//   vinylkeys-replay 1                    the format and its version
//   song NAME / level N / window W H / offset MS
//   keys4 C C C C / keys5 ... / keys6 ... / fever C ...   the key bindings, as key codes
//   start MICROS                          the clock when the play was asked for
//   frames N                              how many frame lines follow
//   f MICROS                              a frame: its clock, from start
//   e touch down|move|up|cancel ID X Y    an input event of the frame above (window pixels)
//   e key down|up CODE / e back / e suspend / e resume
//   result score S perfect P great G good D bad B miss M combo C rank R
//   end
// A file that breaks any rule is refused whole, with the line that breaks it.
#pragma once

#include "app/PlayObserver.h"

#include "engine/core/backend.h"
#include "engine/core/frame_hook.h"
#include "engine/core/keys.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

inline constexpr int kReplayVersion = 1;
// An hour of frames at 60 a second: longer than any song, far less than memory allows.
inline constexpr size_t kMaxReplayFrames = 216'000;
// More than a hand of fingers and keys can make in one frame.
inline constexpr size_t kMaxReplayEventsPerFrame = 64;
// A replay file is at most a few megabytes; a larger one is not one.
inline constexpr size_t kMaxReplayBytes = 64u << 20;
inline constexpr size_t kMaxReplaySongName = 64;
// Replays of one song and level whose plays began in the same second: far more than a player makes,
// but the headless clock starts every run at the same second. Past this a play is not recorded.
inline constexpr int kMaxReplaysOfOneName = 100'000;

struct ReplayFrame {
    int64_t micros = 0; // the frame's clock, from the replay's start
    std::vector<InputEvent> events;
};

struct Replay {
    std::string song;
    int level = 1;
    int width = 1024, height = 768;
    int offsetMs = 0;
    KeyBindings keys = KeyBindings::defaults();
    int64_t startMicros = 0;
    std::vector<ReplayFrame> frames;
    PlayResult result;
};

// Parses a whole file. False, with error = "line N: what", and out untouched, for anything but a replay
// this version writes. Safe on any bytes.
bool parseReplay(std::string_view text, Replay& out, std::string& error);
std::string formatReplay(const Replay& replay);
// Writes the replay into dir (made when needed) as a file of its own, named by its song, its level and
// the UTC second its play began, with -2, -3 ... when that is taken; it never replaces a file. The path
// written, or empty when it could not be (one line logged).
std::string writeReplayFile(const std::string& dir, const Replay& replay);
// "score 25200, 210 perfect, 0 great, 0 good, 0 bad, 0 miss, combo 210, rank S".
std::string describeResult(const PlayResult& result);

// Records the plays of a run: sees each frame's time and input as the director's last frame hook (the
// clock reads the frame's time for the whole frame, so a play is a function of its frame times and
// input) and watches the plays; each manual play that reaches its result is written to dir (created
// when needed).
class ReplayRecorder : public FrameHook, public PlayObserver {
public:
    explicit ReplayRecorder(std::string dir);

    // The files written so far.
    const std::vector<std::string>& written() const { return written_; }

    void frame(int64_t& micros, std::vector<InputEvent>& events) override;

    void playBegan(const PlayInfo& info) override;
    void playEnded(const PlayResult& result) override;

private:
    std::string dir_;
    bool recording_ = false;
    bool fullLogged_ = false;
    Replay replay_;
    std::vector<std::string> written_;
};

// Plays a replay as a frame hook: until the play begins the frames keep the backend's clock and no input
// but a quit; from then on each frame's time is the recorded one and its input the recorded events.
// When the play's result comes, it is compared with the recorded one and the program ends.
class ReplayPlayer : public FrameHook, public PlayObserver {
public:
    // realTime: wait for each recorded frame's time to come (a window); else go as fast as frames step.
    ReplayPlayer(Replay replay, bool realTime);

    enum class Verdict { Pending, Match, Differs, Incomplete };
    Verdict verdict() const { return verdict_; }
    const PlayResult& replayed() const { return replayed_; }
    const Replay& replay() const { return replay_; }

    double pace(double intervalSeconds) override;
    void frame(int64_t& micros, std::vector<InputEvent>& events) override;

    void playBegan(const PlayInfo& info) override;
    void playEnded(const PlayResult& result) override;

private:
    bool paced() const { return playing_ && realTime_ && frame_ + 1 < replay_.frames.size(); }

    Replay replay_;
    bool realTime_ = false;
    bool playing_ = false;
    bool quitSent_ = false;
    size_t frame_ = 0;
    int64_t realStart_ = 0; // the backend's clock when the play began (realTime)
    Verdict verdict_ = Verdict::Pending;
    PlayResult replayed_;
};

} // namespace vk
